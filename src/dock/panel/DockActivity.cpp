#include "dock/panel/DockActivity.h"

namespace orvik {

namespace {
int g_openPopoverCount = 0;
bool g_dockDragActive = false;
} // namespace

int DockActivity::openPopoverCount() {
    return g_openPopoverCount;
}

void DockActivity::incrementOpenPopoverCount() {
    ++g_openPopoverCount;
}

void DockActivity::decrementOpenPopoverCount() {
    if (g_openPopoverCount > 0)
        --g_openPopoverCount;
}

bool DockActivity::isDockDragActive() {
    return g_dockDragActive;
}

void DockActivity::setDockDragActive(bool active) {
    g_dockDragActive = active;
}

void DockActivity::reset() {
    g_openPopoverCount = 0;
    g_dockDragActive = false;
}

} // namespace orvik
