/*
 * Tells whether the desktop looks dark, first by a blocking Read call to the desktop portal
 * bounded by the caller's deadline, then from the GNOME GSettings key. Writes and watches go to
 * the GSettings key only. The schema is looked up afresh on every read, write or watch, and only a
 * watch keeps its settings object past the call. The portal half is split into a question and an
 * answer, so a caller can send the message itself without blocking and still parse the reply here.
 */
#include "platform/linux/dbus/ColorSchemeSetting.h"

#include "platform/linux/gio/GLibIncludes.h"
#include "platform/linux/dbus/DBusValues.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

#include <algorithm>
#include <memory>

namespace orvik::platform {
namespace {

// Destination of the Read call; portalPath and portalSettings come from DBusValues.h.
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");

// The portal's "color-scheme" values.
constexpr uint portalPrefersDark = 1;
// Any other value, 0 included, counts as no preference in portalScheme.
constexpr uint portalPrefersLight = 2;

// The lookup hands over a schema reference, which SchemaPtr gives back through
// g_settings_schema_unref when it goes out of scope.
struct SchemaDeleter {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
using SchemaPtr = std::unique_ptr<GSettingsSchema, SchemaDeleter>;

// The installed schema, when it has the key; looked up on each use, as schemas can be
// installed while the dock runs.
SchemaPtr installedSchema() {
    // Null here means no schema source at all, so there is no setting to read.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) {
        return nullptr;
    }
    // TRUE makes the lookup recursive, so parent sources are searched too.
    SchemaPtr schema(
        g_settings_schema_source_lookup(source, ColorSchemeSetting::schemaId.toUtf8().constData(), TRUE));
    // Every later get, set and signal uses the key, so a schema without it counts as not
    // installed.
    if (!schema || !g_settings_schema_has_key(schema.get(), ColorSchemeSetting::key.toUtf8().constData())) {
        return nullptr;
    }
    return schema;
}

// Null backend and path give the default backend and the schema's own path.
GObjectPtr<GSettings> openSettings() {
    SchemaPtr schema = installedSchema();
    if (!schema) {
        return nullptr;
    }
    return GObjectPtr<GSettings>(g_settings_new_full(schema.get(), nullptr, nullptr));
}

} // namespace

// Only the portal read uses the bus; the setting functions are static and need no instance.
ColorSchemeSetting::ColorSchemeSetting(QDBusConnection bus)
    : m_bus(std::move(bus)) {}

// Only a missing portal answer falls through to the setting: a portal reply of 0 gives false, and
// the setting is not read.
std::optional<bool> ColorSchemeSetting::isDark(QDeadlineTimer deadline) const {
    if (const auto dark = portalIsDark(deadline)) {
        return dark;
    }
    return settingIsDark();
}

std::optional<bool> ColorSchemeSetting::portalIsDark(QDeadlineTimer deadline) const {
    // An expired deadline means no call is made at all.
    if (deadline.hasExpired() || !m_bus.isConnected()) {
        return std::nullopt;
    }
    // A forever deadline becomes -1, the bus's default timeout. The clamp keeps the timeout
    // positive if the deadline runs out between the check above and this line.
    const int timeout = deadline.isForever() ? -1 : int(std::max<qint64>(1, deadline.remainingTime()));
    return portalAnswer(m_bus.call(portalQuestion(), QDBus::Block, timeout));
}

QDBusMessage ColorSchemeSetting::portalQuestion()
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(portalService, portalPath, portalSettings, QStringLiteral("Read"));
    message.setArguments({appearanceNamespace, key});
    // A portal that is not running is not started for this: the setting answers instead.
    message.setAutoStartService(false);
    return message;
}

std::optional<bool> ColorSchemeSetting::portalAnswer(const QDBusMessage& reply)
{
    const std::optional<Scheme> scheme = portalScheme(reply);
    if (!scheme) {
        return std::nullopt;
    }
    return *scheme == Scheme::dark;
}

std::optional<ColorSchemeSetting::Scheme> ColorSchemeSetting::portalScheme(const QDBusMessage& reply)
{
    // Error replies and replies without arguments give nothing.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    const QVariant value = unwrappedDBusValue(reply.arguments().constFirst());
    // Only a uint is understood; anything else gives nothing, so isDark falls back to the setting.
    if (value.metaType() != QMetaType::fromType<uint>()) {
        return std::nullopt;
    }
    switch (value.toUInt()) {
    case portalPrefersDark:
        return Scheme::dark;
    case portalPrefersLight:
        return Scheme::light;
    default:
        return Scheme::noPreference;
    }
}

std::optional<bool> ColorSchemeSetting::settingIsDark() {
    const std::optional<Scheme> scheme = settingScheme();
    if (!scheme) {
        return std::nullopt;
    }
    return *scheme == Scheme::dark;
}

std::optional<ColorSchemeSetting::Scheme> ColorSchemeSetting::settingScheme() {
    const GObjectPtr<GSettings> settings = openSettings();
    if (!settings) {
        return std::nullopt;
    }
    // g_settings_get_string returns a newly allocated string, freed below; g_strcmp0 also copes
    // with null.
    gchar* value = g_settings_get_string(settings.get(), key.toUtf8().constData());
    const Scheme scheme = g_strcmp0(value, "prefer-dark") == 0    ? Scheme::dark
                          : g_strcmp0(value, "prefer-light") == 0 ? Scheme::light
                                                                  : Scheme::noPreference;
    g_free(value);
    return scheme;
}

// Light is written as "default", not "prefer-light".
bool ColorSchemeSetting::setDark(bool dark) {
    const GObjectPtr<GSettings> settings = openSettings();
    const QByteArray keyName = key.toUtf8();
    // A key that is not writable is reported as false before any write is tried.
    if (!settings || !g_settings_is_writable(settings.get(), keyName.constData())) {
        return false;
    }
    return g_settings_set_string(settings.get(), keyName.constData(), dark ? "prefer-dark" : "default");
}

bool ColorSchemeSetting::hasSetting() {
    return installedSchema() != nullptr;
}

std::shared_ptr<void> ColorSchemeSetting::watch(std::function<void()> changed) {
    // The watch owns its settings object, so the handler's instance outlives the handler, and the
    // destructor disconnects it so the callback never reaches a freed Watch.
    struct Watch {
        GObjectPtr<GSettings> settings;
        std::function<void()> changed;
        gulong handler = 0;
        ~Watch() {
            if (handler) {
                g_signal_handler_disconnect(settings.get(), handler);
            }
        }
    };
    GObjectPtr<GSettings> settings = openSettings();
    if (!settings) {
        return nullptr;
    }
    // The caller gets this shared_ptr as an untyped handle; dropping its last copy runs ~Watch.
    auto watch = std::make_shared<Watch>();
    watch->settings = std::move(settings);
    watch->changed = std::move(changed);
    const QByteArray detailedSignal = QByteArrayLiteral("changed::") + key.toUtf8();
    // The "changed::color-scheme" detail limits the signal to this key. The swapped connection
    // passes the Watch pointer as the lambda's only argument, and the unary plus turns the lambda
    // into a plain function pointer.
    watch->handler = g_signal_connect_swapped(watch->settings.get(), detailedSignal.constData(),
                                              G_CALLBACK(+[](Watch* self) { self->changed(); }), watch.get());
    // Some back ends announce changes only of keys that were read once.
    g_free(g_settings_get_string(watch->settings.get(), key.toUtf8().constData()));
    return watch;
}

} // namespace orvik::platform
