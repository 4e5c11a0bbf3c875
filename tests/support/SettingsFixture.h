#pragma once

#include "animation/AnimationDriver.h"
#include "dock/icons/IconCache.h"
#include "dock/panel/DockPointer.h"
#include "dock/view/DockView.h"
#include "platform/linux/x11/DesktopPicture.h"
#include "settings/blocks/SettingsContext.h"
#include "settings/blocks/WallpaperPicture.h"

#include "FakeAppCatalog.h"
#include "StoreFixture.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace orvik::test {

// A desktop picture the test chooses (none unless set), counting how often it is read. It answers
// on the next turn of the event loop, or, while `holding`, when the test calls answer().
class FakeDesktopPicture final : public platform::DesktopPicture {
public:
    void read(QSize fitInto, QObject* context, Done done) override
    {
        ++reads;
        asked = fitInto;
        m_context = context;
        m_done = std::move(done);
        if (!holding)
            QMetaObject::invokeMethod(
                context, [this] { answer(); }, Qt::QueuedConnection);
    }
    void answer()
    {
        if (auto done = std::exchange(m_done, {}); done && m_context)
            done(image);
    }
    QImage image;
    bool holding = false;
    int reads = 0;
    QSize asked;

private:
    QPointer<QObject> m_context;
    Done m_done;
};

// A settings context over the test store and defaults, a private icon cache, the fake file
// panels and app catalog, no running apps, and a preview dock on a private pointer and an animation driver on
// the fake clock. The desktop picture is the fake's (none: the gradient).
class SettingsFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        platform::DesktopPicture::setShared(&desktopPicture);
        WallpaperPicture::shared().resetForTesting();
    }

    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::DesktopPicture::setShared(nullptr);
        WallpaperPicture::shared().resetForTesting();
        StoreFixture::TearDown();
    }

    SettingsContext context()
    {
        SettingsContext context;
        context.store = &store();
        context.defaults = &defaults();
        context.icons = &icons;
        context.filePanels = &panels;
        context.running = nullptr;
        context.appCatalog = &appCatalog;
        context.makePreviewDock = [this](QWidget* parent) {
            return new DockView(store(), nullptr, true, pointer, driver, parent);
        };
        return context;
    }

    // Lets every animation on the fake clock finish.
    void settle() { clock.advance(1500); }

    // Writes the widget as a PNG beside the test binary (the build folder), at 2x.
    static void saveScreenshot(QWidget& widget, const QString& name)
    {
        QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        widget.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        painter.end();
        image.save(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name);
    }

    FakeDesktopPicture desktopPicture;
    // The installed apps "Add App" offers (none unless a test adds some).
    FakeAppCatalog appCatalog;
    IconCache icons{IconCache::Sources{}};
    DockPointer pointer;
    AnimationDriver driver{clock};
};

} // namespace orvik::test
