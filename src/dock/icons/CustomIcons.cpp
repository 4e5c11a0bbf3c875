#include "dock/icons/CustomIcons.h"

#include "model/DockStore.h"
#include "platform/FilePanels.h"
#include "platform/files/StoredFile.h"
#include "platform/linux/themes/ImageFile.h"

namespace orvik {

QStringList CustomIcons::nameFilters()
{
    return platform::FilePanels::imageFilters(platform::ImageFile::drawableSuffixes());
}

bool CustomIcons::isAcceptable(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    const platform::StoredFile file =
        platform::StoredFile::read(url.toLocalFile(), platform::ImageFile::largestFile);
    return file.state == platform::StoredFile::State::read &&
           platform::ImageFile::isDrawable(url.toLocalFile(), file.bytes);
}

bool CustomIcons::take(DockStore& store, const QString& key, const QUrl& image)
{
    if (!isAcceptable(image)) {
        store.beep();
        return false;
    }
    store.setCustomIcon(key, image);
    return true;
}

} // namespace orvik
