#pragma once

#include "platform/files/Defaults.h"

#include "StoreServices.h"
#include "XTestClient.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvik::test {

// .desktop files for real X programs in $XDG_DATA_HOME/applications, with the system's own
// applications folders switched off so that only these fixtures are installed. GIO reads the
// folders once per process, so this runs before any test touches GIO.
class RealAppsFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static QTemporaryDir emptySystemData;
        qputenv("XDG_DATA_DIRS", QFile::encodeName(emptySystemData.path()));
        qunsetenv("XDG_CURRENT_DESKTOP");
        write("orvik-test-xlogo.desktop", "Name=Logo\nExec=xlogo\nStartupWMClass=XLogo\n");
        write("xeyes.desktop", "Name=Eyes\nExec=xeyes\n");
        write("orvik-test-xterm.desktop", "Name=Terminal\nExec=xterm\nStartupWMClass=XTerm\n");
    }

    static QString applications()
    {
        return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    }
    static QString write(const QString& id, const QByteArray& keys)
    {
        QDir().mkpath(applications());
        const QString path = applications() + QLatin1Char('/') + id;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write("[Desktop Entry]\nType=Application\n" + keys);
        return path;
    }
    static QString xlogo() { return applications() + QStringLiteral("/orvik-test-xlogo.desktop"); }
    static QString xeyes() { return applications() + QStringLiteral("/xeyes.desktop"); }
    static QString xterm() { return applications() + QStringLiteral("/orvik-test-xterm.desktop"); }

    void SetUp() override
    {
        ASSERT_TRUE(m_client.isConnected());
        ASSERT_TRUE(m_client.waitForWindowManager());
        for (const char* program : {"xlogo", "xeyes", "xterm"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                GTEST_SKIP() << program << " is not installed";
        }
    }
    void TearDown() override
    {
        for (auto& process : m_processes) {
            process->kill();
            process->waitForFinished(2000);
        }
    }

    // Starts a program directly (argument vector, no shell).
    QProcess& start(const QString& program, const QStringList& arguments = {})
    {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess& process = *m_processes.back();
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForStarted(5000)) << program.toStdString();
        return process;
    }

    // For a store of the real apps' tiles: defaults in a folder of their own, fakes for the rest.
    DockStore::Services storeServices() { return storeFakes.over(defaults, config.path()); }

    QTemporaryDir config;
    platform::Defaults defaults{config.path()};
    StoreServices storeFakes;

private:
    XTestClient m_client;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace orvik::test
