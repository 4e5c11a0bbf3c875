#include "dock/icons/CustomIcons.h"

#include "model/DockStore.h"
#include "platform/FilePanels.h"
#include "platform/linux/themes/ImageFile.h"
#include "platform/linux/themes/PictureFiles.h"

namespace orvik {

// A custom icon is read as the icons are: a file the dock would not read for drawing is refused.
static_assert(DockStore::largestCustomIcon == platform::PictureFiles::largestFile);

QStringList CustomIcons::nameFilters()
{
    return platform::FilePanels::imageFilters(platform::ImageFile::drawableSuffixes());
}

bool CustomIcons::isAcceptable(const QString& path, const QByteArray& bytes)
{
    return platform::ImageFile::isDrawable(path, bytes);
}

void CustomIcons::take(DockStore& store, const QString& key, const QUrl& image)
{
    if (!image.isLocalFile()) {
        store.beep();
        return;
    }
    store.setCustomIcon(key, image, &CustomIcons::isAcceptable);
}

} // namespace orvik
