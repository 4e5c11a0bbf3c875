#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace orvik::test {

// Gives each test a fresh, empty HOME with XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME
// inside it, and puts the previous values back afterwards.
class TempHomeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString homePath() const;
    QString configHome() const { return homePath() + QStringLiteral("/.config"); }
    QString dataHome() const { return homePath() + QStringLiteral("/.local/share"); }
    QString cacheHome() const { return homePath() + QStringLiteral("/.cache"); }

    // Writes `contents` to `relativePath` below HOME, creating folders; returns the absolute path.
    QString writeFile(const QString& relativePath, const QByteArray& contents = {}) const;

    // What the file at `path` holds (empty when it cannot be read), and its permission bits (0
    // when there is nothing there).
    static QByteArray contents(const QString& path);
    static unsigned permissions(const QString& path);

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::vector<std::pair<QByteArray, QByteArray>> m_savedEnvironment;
};

// Points HOME and the XDG base folders (config, data, cache) at folders inside `path`.
void exportHome(const QString& path);

// The end of a test program's main(): the workers the tests left running are told to stop and end
// before the application and the static objects go; if one is still held (by a file system that
// does not answer), `home` is removed and the process ends here with `result`.
int endTests(int result, QTemporaryDir& home);

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    QByteArray m_name;
    QByteArray m_previous;
    bool m_hadValue;
};

} // namespace orvik::test
