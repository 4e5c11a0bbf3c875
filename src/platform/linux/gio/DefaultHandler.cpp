/*
 * Looks up the default application for a URI, by content type or by scheme, through GIO and
 * launches it with the URI, running `otherwise` when no application is found or the launch reports
 * a failure.
 */
#include "platform/linux/gio/DefaultHandler.h"

#include "platform/LogCategories.h"
#include "platform/linux/gio/GLibIncludes.h"
#include "platform/linux/gio/GioLaunch.h"

#include <QUrl>

namespace orvik::platform {

void launchDefaultHandler(const QString& uri, const char* contentType, std::function<void()> otherwise)
{
    // The owning pointer releases the application reference when this returns; a null result means
    // there is no handler.
    GObjectPtr<GAppInfo> app(
        contentType ? g_app_info_get_default_for_type(contentType, FALSE)
                    : g_app_info_get_default_for_uri_scheme(QUrl(uri).scheme().toUtf8().constData()));
    if (!app) {
        if (otherwise)
            otherwise();
        return;
    }
    launchAppInfo(app.get(), {uri.toUtf8()},
                  [uri, otherwise = std::move(otherwise)](const std::optional<QString>& failure) {
                      // A launch without failure ends here, so the warning and `otherwise` come
                      // only on failure.
                      if (!failure)
                          return;
                      qCWarning(lcPlatform).noquote()
                          << QStringLiteral("Cannot open %1: %2").arg(uri, *failure);
                      if (otherwise)
                          otherwise();
                  });
}

} // namespace orvik::platform
