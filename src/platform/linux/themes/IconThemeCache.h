#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace orvik::platform {

// A theme folder's icon-theme.cache, as gtk-update-icon-cache writes it: which of the theme's
// folders hold an icon and in which formats, answered without looking at the folders. The file
// is mapped, not read; every offset in it is checked before it is followed.
class IconThemeCache {
public:
    enum Format : quint16 { Xpm = 1, Svg = 2, Png = 4 };
    struct Entry {
        QString directory; // relative to the theme folder
        quint16 formats = 0;
    };

    // The cache of `themeFolder`, when it exists and is no older than the folder and each of
    // `directories` in it (a folder changed since the cache was written is not described by it).
    static std::unique_ptr<IconThemeCache> open(const QString& themeFolder, const QStringList& directories);

    // The folders that hold `name`, or nothing when the cache does not know it.
    QList<Entry> find(const QString& name) const;

private:
    IconThemeCache() = default;
    std::optional<quint32> word(quint64 offset) const;
    std::optional<quint16> half(quint64 offset) const;
    // The NUL-ended string at `offset`; empty when it does not end inside the file.
    QByteArrayView string(quint64 offset) const;

    QFile m_file;
    const uchar* m_data = nullptr;
    quint32 m_size = 0;
};

} // namespace orvik::platform
