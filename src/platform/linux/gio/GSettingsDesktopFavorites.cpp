/*
 * Reads a list of desktop IDs from a GSettings string-list key, with the schema looked up either
 * in the system's schemas or in a given directory of compiled schemas. lookUpSchema finds the
 * schema, isStringListKey checks the key's type before any value is read, and desktopIds trims
 * each value and drops the empty ones. A missing schema, a missing key or a key of another type
 * gives an empty list.
 */
#include "platform/linux/gio/GSettingsDesktopFavorites.h"

#include "platform/linux/gio/GLibIncludes.h"

#include <QFile>

namespace orvik::platform {

namespace {

// The schema `id` from the system's schemas or from the compiled ones in `directory`; null
// when it is not there.
GSettingsSchema* lookUpSchema(const QString& directory, const QString& id)
{
    GSettingsSchemaSource* source = nullptr;
    if (directory.isEmpty()) {
        // The default source is not owned by the caller, so it is referenced here to match the
        // unref after the lookup.
        source = g_settings_schema_source_get_default();
        if (source)
            g_settings_schema_source_ref(source);
    } else {
        GError* error = nullptr;
        source = g_settings_schema_source_new_from_directory(QFile::encodeName(directory).constData(),
                                                             nullptr, FALSE, &error);
        // When the directory cannot be read, source stays null and the error is dropped, so the
        // lookup returns null.
        if (error)
            g_error_free(error);
    }
    if (!source)
        return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, id.toUtf8().constData(), TRUE);
    g_settings_schema_source_unref(source);
    return schema;
}

bool isStringListKey(GSettingsSchema* schema, const QByteArray& key)
{
    // Checked first because asking g_settings_schema_get_key for a key the schema lacks is a
    // programmer error in GLib.
    if (!g_settings_schema_has_key(schema, key.constData()))
        return false;
    GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(schema, key.constData());
    const bool strings =
        g_variant_type_equal(g_settings_schema_key_get_value_type(schemaKey), G_VARIANT_TYPE_STRING_ARRAY);
    g_settings_schema_key_unref(schemaKey);
    return strings;
}

} // namespace

GSettingsDesktopFavorites::GSettingsDesktopFavorites(QString schemaDirectory)
    : m_schemaDirectory(std::move(schemaDirectory))
{}

QStringList GSettingsDesktopFavorites::desktopIds()
{
    GSettingsSchema* schema = lookUpSchema(m_schemaDirectory, schemaId);
    if (!schema)
        return {};
    QStringList ids;
    const QByteArray keyName = key.toUtf8();
    if (isStringListKey(schema, keyName)) {
        // Building the settings from the looked-up schema lets a schema from a custom directory be
        // read without installing it.
        GObjectPtr<GSettings> settings(g_settings_new_full(schema, nullptr, nullptr));
        gchar** values = g_settings_get_strv(settings.get(), keyName.constData());
        for (gchar** value = values; value && *value; ++value) {
            // Surrounding whitespace is trimmed, so " app.desktop " becomes "app.desktop", and a
            // blank entry is skipped.
            const QString id = QString::fromUtf8(*value).trimmed();
            if (!id.isEmpty())
                ids.append(id);
        }
        g_strfreev(values);
    }
    g_settings_schema_unref(schema);
    return ids;
}

} // namespace orvik::platform
