#pragma once

#include "model/JsonCodec.h"
#include "platform/files/Defaults.h"

#include <QJsonValue>
#include <QString>

namespace orvik::test {

// What a later start would read for `key`: flushes `defaults` and reads the JSON value back
// from its file on disk with a second, independent reader.
inline QJsonValue jsonOnDisk(platform::Defaults& defaults, const QString& key)
{
    defaults.flush();
    const platform::Defaults reader(defaults.directory());
    return parseJson(reader.data(key)).valueOr(QJsonValue());
}

// The same for a plain (non-JSON) value.
inline QVariant valueOnDisk(platform::Defaults& defaults, const QString& key)
{
    defaults.flush();
    const platform::Defaults reader(defaults.directory());
    return reader.object(key);
}

} // namespace orvik::test
