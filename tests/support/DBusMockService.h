#pragma once

#include "ChildProcess.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace orvik::test {

// A D-Bus service on the session bus played by python-dbusmock in a process of its own, shaped
// through its org.freedesktop.DBus.Mock interface (AddProperties, AddMethod, …).
class DBusMockService {
public:
    // Starts the mock owning `name` with one object at `path` implementing `interface`; false
    // when python-dbusmock is not there or the name never appears.
    bool start(const QString& name, const QString& path, const QString& interface);
    // Starts one of python-dbusmock's ready-made services (`notification_daemon`, ...) and waits
    // until it owns `name`, whose object is then at `path`.
    bool startTemplate(const QString& templateName, const QString& name, const QString& path);
    // Calls a method of the Mock interface; true when it answered without an error.
    bool call(const QString& method, const QVariantList& arguments) const;
    // How many times the mocked object's method `method` was called; -1 when the mock does not say.
    int callCount(const QString& method) const;
    void stop();

private:
    bool startMock(const QStringList& arguments);

    ChildProcess m_process;
    QString m_name;
    QString m_path;
};

// Whether a program owns `name` on the session bus.
bool sessionNameHasOwner(const QString& name);

} // namespace orvik::test
