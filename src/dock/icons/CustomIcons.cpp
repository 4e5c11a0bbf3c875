#include "dock/icons/CustomIcons.h"

#include "model/DockStore.h"
#include "platform/FilePanels.h"
#include "platform/linux/themes/ImageFile.h"

namespace orvik {

QStringList CustomIcons::nameFilters()
{
    return platform::FilePanels::imageFilters(platform::ImageFile::drawableSuffixes());
}

bool CustomIcons::isAcceptable(const QUrl& url)
{
    return url.isLocalFile() && platform::ImageFile::isDrawable(url.toLocalFile());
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
