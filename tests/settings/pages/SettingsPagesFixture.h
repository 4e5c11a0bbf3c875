/*
 * Extends SettingsFixture with live widget services built over fakes in a widgets folder under the
 * test home. pageContext copies context() and wires its widget fields to those services, recording
 * any opened URLs in openedURLs. diskItems and diskSettings flush the store's defaults and read
 * them back through a second Defaults on the same folder. SetUp and TearDown order the services'
 * lifetime inside the base fixture's.
 */
#pragma once

#include "model/DockStore.h"
#include "model/JsonCodec.h"
#include "platform/files/Defaults.h"
#include "settings/blocks/SettingsContext.h"

#include "SettingsFixture.h"
#include "widgets/tiles/WidgetServicesFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QWidget>

#include <memory>

namespace orvik::test {

// A settings context whose widget services are live ones over fakes, and what the test store
// left in its CBOR file.
class SettingsPagesFixture : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The folder must exist before WidgetServicesFixture is constructed over it.
        QDir().mkpath(homePath() + QStringLiteral("/widgets"));
        m_widgetServices =
            std::make_unique<WidgetServicesFixture>(clock, homePath() + QStringLiteral("/widgets"));
    }

    void TearDown() override
    {
        // Widgets queued for deleteLater are destroyed before the services they may still point to
        // are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_widgetServices.reset();
        SettingsFixture::TearDown();
    }

    WidgetServicesFixture& widgetServices() { return *m_widgetServices; }

    SettingsContext pageContext()
    {
        SettingsContext result = context();
        const WidgetTileFactory factory = m_widgetServices->factory();
        result.widgets.makeTile = factory.painterFactory();
        result.widgets.weather = &m_widgetServices->weather;
        result.widgets.calendar = &m_widgetServices->calendar;
        result.widgets.pomodoro = &m_widgetServices->pomodoro;
        result.widgets.shelf = &m_widgetServices->shelf;
        // URLs are recorded instead of opened, so tests can assert on openedURLs.
        result.widgets.openURLString = [this](const QString& url) { openedURLs.append(url); };
        return result;
    }

    // The items and settings as the store's defaults file holds them now.
    QList<DockItem> diskItems()
    {
        // Flushing first ensures the second Defaults reads what the store wrote, not an older
        // file.
        defaults().flush();
        platform::Defaults fromDisk(configHome() + QStringLiteral("/orvik"));
        // Both a parse failure and a decode failure fall back to an empty list.
        return DockItem::listFromJson(parseJson(fromDisk.data(DockStore::itemsKey)).valueOr({})).valueOr({});
    }
    DockSettings diskSettings()
    {
        defaults().flush();
        platform::Defaults fromDisk(configHome() + QStringLiteral("/orvik"));
        return DockSettings::fromJson(parseJson(fromDisk.data(DockStore::settingsKey)).valueOr({}))
            .valueOr({});
    }

    // Shows `widget` as a window of `size`, laid out.
    static void showWindow(QWidget& widget, QSize size)
    {
        widget.resize(size);
        widget.show();
        QApplication::processEvents();
    }

    static void click(QAbstractButton* button)
    {
        // A null or hidden button fails the test, instead of the click silently doing nothing.
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    QStringList openedURLs;

private:
    std::unique_ptr<WidgetServicesFixture> m_widgetServices;
};

} // namespace orvik::test
