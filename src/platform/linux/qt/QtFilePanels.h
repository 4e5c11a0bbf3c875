#pragma once

#include "platform/FilePanels.h"

namespace orvik::platform {

// File panels shown with the toolkit's own file dialog, modal to the application.
class QtFilePanels final : public FilePanels {
public:
    QList<QUrl> open(const OpenRequest& request) override;
    std::optional<QUrl> save(const SaveRequest& request) override;
};

} // namespace orvik::platform
