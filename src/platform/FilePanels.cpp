#include "platform/FilePanels.h"

namespace orvik::platform {

namespace {

class CancellingFilePanels final : public FilePanels {
public:
    QList<QUrl> open(const OpenRequest&) override { return {}; }
    std::optional<QUrl> save(const SaveRequest&) override { return std::nullopt; }
};

FilePanels*& installedPanels() {
    static FilePanels* panels = nullptr;
    return panels;
}

} // namespace

FilePanels& FilePanels::shared() {
    static CancellingFilePanels fallback;
    FilePanels* panels = installedPanels();
    return panels ? *panels : fallback;
}

void FilePanels::setShared(FilePanels* panels) {
    installedPanels() = panels;
}

} // namespace orvik::platform
