#include "platform/linux/gio/DefaultHandler.h"

#include "platform/linux/gio/GLibIncludes.h"
#include "platform/LogCategories.h"

#include <QUrl>

#include <memory>

namespace orvik::platform {
namespace {

struct PendingHandlerLaunch {
    QByteArray uri;
    std::function<void()> otherwise; // run when the launch fails
};

void handlerLaunchFinished(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<PendingHandlerLaunch> pending(static_cast<PendingHandlerLaunch*>(data));
    GError* error = nullptr;
    if (!g_app_info_launch_uris_finish(G_APP_INFO(source), result, &error)) {
        qCWarning(lcPlatform).noquote() << QStringLiteral("Cannot open %1: %2")
                                               .arg(QString::fromUtf8(pending->uri),
                                                    error ? QString::fromUtf8(error->message) : QString());
        if (pending->otherwise)
            pending->otherwise();
    }
    if (error)
        g_error_free(error);
}

} // namespace

void launchDefaultHandler(const QString& uri, const char* contentType, std::function<void()> otherwise)
{
    GAppInfo* app = contentType
                        ? g_app_info_get_default_for_type(contentType, FALSE)
                        : g_app_info_get_default_for_uri_scheme(QUrl(uri).scheme().toUtf8().constData());
    if (!app) {
        if (otherwise)
            otherwise();
        return;
    }
    auto* pending = new PendingHandlerLaunch{uri.toUtf8(), std::move(otherwise)};
    GList uris = {};
    uris.data = pending->uri.data();
    g_app_info_launch_uris_async(app, &uris, nullptr, nullptr, &handlerLaunchFinished, pending);
    g_object_unref(app);
}

} // namespace orvik::platform
