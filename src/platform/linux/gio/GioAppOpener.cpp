#include "platform/linux/gio/GioAppOpener.h"

#include "platform/Background.h"
#include "platform/folders/FileWork.h"
#include "platform/LogCategories.h"
#include "platform/linux/gio/DefaultHandler.h"
#include "platform/linux/gio/GLibIncludes.h"
#include "platform/linux/gio/GioAppCatalog.h"
#include "platform/linux/gio/GioLaunch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <utility>

namespace orvik::platform {

namespace {

// Says why a launch failed in GIO's words (a missing program, a broken Exec line, no handler).
void reportFailure(const QString& what, const QString& reason)
{
    qCWarning(lcPlatform).noquote() << QStringLiteral("Cannot open %1: %2").arg(what, reason);
}

QString noAnswer()
{
    return QStringLiteral("its file system gave no answer within %1 s").arg(GioAppOpener::fileWaitMs / 1000);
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
    // Whether the file may be started, and what it says, are read through FileWork: the launcher
    // may lie on a mount that stops answering, whose file worker alone looks at it. A start that
    // has not begun within fileWaitMs is given up: one that came once the mount answers again
    // would come as a surprise.
    struct Start {
        std::function<void(LaunchOutcome)> finished;
        // Ended, or begun.
        bool settled = false;
        void settle(LaunchOutcome outcome)
        {
            settled = true;
            if (finished)
                finished(outcome);
        }
    };
    auto start = std::make_shared<Start>(Start{std::move(finished)});
    QTimer::singleShot(fileWaitMs, &m_catalog, [start, appPath] {
        if (start->settled)
            return;
        reportFailure(appPath, noAnswer());
        start->settle({});
    });
    QPointer<AppCatalog> catalog(&m_catalog);
    FileWork::shared().readLaunchers(
        {appPath}, m_catalog.applicationFolders(), &m_catalog,
        [catalog, start, appPath, urls](const QHash<QString, LauncherFile>& read) {
            const LauncherFile launcher = read.value(appPath);
            if (start->settled)
                return;
            if (launcher.trust != LauncherTrust::trusted) {
                qCWarning(lcPlatform).noquote()
                    << QStringLiteral("Not starting %1: %2.").arg(appPath, refusalReason(launcher.trust));
                start->settle({false, launcher.trust});
                return;
            }
            auto launch = [start, appPath, urls](GDesktopAppInfo* read) {
                GObjectPtr<GDesktopAppInfo> info(read);
                if (start->settled)
                    return;
                start->settled = true;
                launchApp(std::move(info), appPath, urls, std::move(start->finished));
            };
            // The catalog reads it as it reads every launcher it knows; another from the text
            // just judged.
            if (auto* gioCatalog = qobject_cast<GioAppCatalog*>(catalog.data())) {
                gioCatalog->readAppInfo(appPath, std::move(launch));
                return;
            }
            runInBackground(
                QCoreApplication::instance(),
                [text = launcher.text] { return GioAppCatalog::appInfoFromText(text); }, std::move(launch));
        });
}

void GioAppOpener::openUrl(const QUrl& url)
{
    if (!url.isValid() || url.isEmpty())
        return;
    if (url.isLocalFile()) {
        openFile(url);
        return;
    }
    // The handler is found the way GIO's own default open finds it (a handler of the scheme,
    // else of the file's type, learnt off the GUI thread), and started as every app is.
    auto* pending = new PendingOpen{url.toEncoded(), url.toDisplayString()};
    GFile* file = g_file_new_for_uri(pending->uri.constData());
    g_file_query_default_handler_async(file, G_PRIORITY_DEFAULT, nullptr, &defaultHandlerFound, pending);
    g_object_unref(file);
}

void GioAppOpener::openFile(const QUrl& url)
{
    // What the file is, which chooses its handler, is asked of FileWork: GIO would look at it on
    // a thread of the dock, which a mount that stops answering holds for good.
    const QString path = url.toLocalFile();
    const QString shown = url.toDisplayString(QUrl::PreferLocalFile);
    FileWork::gather<FileKind>(
        {path}, fileWaitMs, &m_catalog,
        [path, context = &m_catalog](auto answered) {
            FileWork::shared().probe({path}, context, std::move(answered));
        },
        [path, shown, uri = QString::fromUtf8(url.toEncoded())](const QHash<QString, FileKind>& kinds) {
            const auto kind = kinds.constFind(path);
            if (kind == kinds.cend()) {
                reportFailure(shown, noAnswer());
                return;
            }
            if (!kind->exists) {
                reportFailure(shown, QStringLiteral("there is no such file"));
                return;
            }
            const QByteArray type = kind->mimeType.toUtf8();
            launchDefaultHandler(uri, type.constData(), [shown, type] {
                reportFailure(shown,
                              QStringLiteral("no app opens files of type %1").arg(QString::fromUtf8(type)));
            });
        });
}

} // namespace orvik::platform
