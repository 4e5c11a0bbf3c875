#pragma once

#include "model/AppResolver.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace orvik::test {

// Scripted answers: the default app of each type, the installed desktop ids and the desktop's
// favourites; records the questions asked about apps.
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

    QStringList desktopFavorites() override { return favorites; }

    QHash<QString, QString> defaultApps; // MIME type -> app path
    QStringList favorites;               // the desktop's favourites, as app paths
    QHash<QString, QString> installed;   // desktop id -> app path
    QStringList asked;
};

} // namespace orvik::test
