/*
 * Sets up and tears down a temporary home and environment for each test, with helpers for test
 * files and for the end of a test program. SetUp records the four variables' current values before
 * pointing them into a new temporary folder, and TearDown restores them before that folder is
 * deleted; ScopedEnvironment does the same for one variable over an object's life. endTests
 * decides whether the program may end normally or must leave at once.
 */
#include "TempHomeTest.h"

#include "platform/Background.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik::test {
namespace {
const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
}

void TempHomeTest::SetUp()
{
    m_home = std::make_unique<QTemporaryDir>();
    // ASSERT_TRUE returns from SetUp on failure, before any variable is saved or changed.
    ASSERT_TRUE(m_home->isValid());
    for (const char* name : kVariables)
        m_savedEnvironment.emplace_back(name, qgetenv(name));
    exportHome(m_home->path());
    QDir().mkpath(configHome());
    QDir().mkpath(dataHome());
    QDir().mkpath(cacheHome());
}

void TempHomeTest::TearDown()
{
    for (const auto& [name, value] : m_savedEnvironment) {
        // A null saved value makes TearDown unset the variable rather than set it.
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
    m_savedEnvironment.clear();
    // The folder is removed only after the variables point away from it again.
    m_home.reset();
}

QString TempHomeTest::homePath() const
{
    return m_home ? m_home->path() : QString();
}

QString TempHomeTest::writeFile(const QString& relativePath, const QByteArray& contents) const
{
    const QString path = homePath() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
    return path;
}

QByteArray TempHomeTest::contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

unsigned TempHomeTest::permissions(const QString& path)
{
    struct stat info {};
    // The setuid, setgid and sticky bits are kept along with the permissions: a file of mode
    // 0100644 gives 0644.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

void exportHome(const QString& path)
{
    const QByteArray home = QFile::encodeName(path);
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
}

ScopedEnvironment::ScopedEnvironment(const char* name, const QByteArray& value)
    : m_name(name)
    , m_previous(qgetenv(name))
    , m_hadValue(qEnvironmentVariableIsSet(name))
{
    qputenv(name, value);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (m_hadValue)
        qputenv(m_name.constData(), m_previous);
    else
        qunsetenv(m_name.constData());
}

int endTests(int result, QTemporaryDir& home)
{
    // When the workers end within the wait, main goes on and returns normally.
    if (platform::Workers::shared().finish(platform::workersEndWait))
        return result;
    // _exit skips static destructors and atexit handlers, so the temporary home is removed and
    // buffered output flushed by hand first.
    home.remove();
    std::fflush(nullptr);
    ::_exit(result);
}

} // namespace orvik::test
