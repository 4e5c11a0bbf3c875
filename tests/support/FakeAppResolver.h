#pragma once

#include "model/AppResolver.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace orvik::test {

// Scripted answers: the default app of each type and the installed desktop ids; records the
// questions asked.
class FakeAppResolver final : public AppResolver {
public:
    QString defaultAppForType(const QString& mimeType) override {
        asked << mimeType;
        return defaultApps.value(mimeType);
    }
    QString installedApp(const QString& desktopId) override {
        asked << desktopId;
        return installed.value(desktopId);
    }

    QHash<QString, QString> defaultApps; // MIME type -> app path
    QHash<QString, QString> installed;   // desktop id -> app path
    QStringList asked;
};

} // namespace orvik::test
