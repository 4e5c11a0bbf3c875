#include "platform/linux/gio/GioAppOpener.h"

#include "platform/Background.h"
#include "platform/LogCategories.h"
#include "platform/linux/gio/GLibIncludes.h"
#include "platform/linux/gio/GioAppCatalog.h"
#include "platform/linux/gio/GioLaunch.h"

#include <QCoreApplication>
#include <QPointer>

namespace orvik::platform {

namespace {

// Says why a launch failed in GIO's words (a missing program, a broken Exec line, no handler).
void reportFailure(const QString& what, const QString& reason)
{
    qCWarning(lcPlatform).noquote() << QStringLiteral("Cannot open %1: %2").arg(what, reason);
}

QString refusalReason(LauncherTrust trust)
{
    switch (trust) {
    case LauncherTrust::notExecutable:
        return QStringLiteral("it lies outside the applications folders and is not marked executable");
    case LauncherTrust::othersMayWrite:
        return QStringLiteral("it lies outside the applications folders and others may write to it");
    case LauncherTrust::notUsersOwn:
        return QStringLiteral("it lies outside the applications folders and is another user's");
    case LauncherTrust::notALauncher:
        return QStringLiteral("it is not a launcher file");
    case LauncherTrust::trusted:
        break;
    }
    return {};
}

// Starts the app `info` describes (null: none) and reports to `finished`.
void launchApp(GObjectPtr<GDesktopAppInfo> info, const QString& appPath, const QList<QUrl>& urls,
               std::function<void(LaunchOutcome)> finished)
{
    if (!info) {
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("Cannot open %1: it is not a valid app entry.").arg(appPath);
        if (finished)
            finished({});
        return;
    }
    QList<QByteArray> encoded;
    for (const QUrl& url : urls) {
        if (url.isValid() && !url.isEmpty())
            encoded.append(url.toEncoded());
    }
    launchAppInfo(G_APP_INFO(info.get()), encoded,
                  [appPath, finished = std::move(finished)](const std::optional<QString>& failure) {
                      if (failure)
                          reportFailure(appPath, *failure);
                      if (finished)
                          finished({!failure});
                  });
}

struct PendingOpen {
    QByteArray uri;
    QString shown;
};

void defaultHandlerFound(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<PendingOpen> pending(static_cast<PendingOpen*>(data));
    GError* error = nullptr;
    GObjectPtr<GAppInfo> handler(g_file_query_default_handler_finish(G_FILE(source), result, &error));
    if (!handler) {
        reportFailure(pending->shown,
                      error ? QString::fromUtf8(error->message) : QStringLiteral("no handler"));
        if (error)
            g_error_free(error);
        return;
    }
    launchAppInfo(handler.get(), {pending->uri},
                  [shown = pending->shown](const std::optional<QString>& failure) {
                      if (failure)
                          reportFailure(shown, *failure);
                  });
}

} // namespace

GioAppOpener::GioAppOpener(AppCatalog& catalog)
    : m_catalog(catalog)
{}

void GioAppOpener::openApp(const QString& appPath, const QList<QUrl>& urls,
                           std::function<void(LaunchOutcome)> finished)
{
    // Whether the file may be started, and what it says, are read off the GUI thread: the
    // launcher may lie on a mount that stops answering.
    QPointer<AppCatalog> catalog(&m_catalog);
    runInBackground(
        &m_catalog,
        [appPath, folders = m_catalog.applicationFolders()] { return launcherTrust(appPath, folders); },
        [catalog, appPath, urls, finished = std::move(finished)](LauncherTrust trust) mutable {
            if (trust != LauncherTrust::trusted) {
                qCWarning(lcPlatform).noquote()
                    << QStringLiteral("Not starting %1: %2.").arg(appPath, refusalReason(trust));
                if (finished)
                    finished({false, trust});
                return;
            }
            auto launch = [appPath, urls, finished = std::move(finished)](GDesktopAppInfo* read) mutable {
                launchApp(GObjectPtr<GDesktopAppInfo>(read), appPath, urls, std::move(finished));
            };
            if (auto* gioCatalog = qobject_cast<GioAppCatalog*>(catalog.data())) {
                gioCatalog->readAppInfo(appPath, std::move(launch));
                return;
            }
            runInBackground(
                catalog.data(), [appPath] { return GioAppCatalog::readAppInfoFile(appPath); },
                [launch = std::move(launch)](GDesktopAppInfo* read) mutable { launch(read); });
        });
}

void GioAppOpener::openUrl(const QUrl& url)
{
    if (!url.isValid() || url.isEmpty())
        return;
    // The handler is found the way GIO's own default open finds it (a handler of the scheme,
    // else of the file's type, learnt off the GUI thread), and started as every app is.
    auto* pending = new PendingOpen{url.toEncoded(), url.toDisplayString()};
    GFile* file = g_file_new_for_uri(pending->uri.constData());
    g_file_query_default_handler_async(file, G_PRIORITY_DEFAULT, nullptr, &defaultHandlerFound, pending);
    g_object_unref(file);
}

} // namespace orvik::platform
