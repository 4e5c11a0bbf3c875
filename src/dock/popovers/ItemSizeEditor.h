#pragma once

#include "model/SettingsRanges.h"

#include <QUuid>
#include <QWidget>

class QCheckBox;
class QPushButton;

namespace orvik {

class DockStore;
class SliderRow;

namespace platform {
class Defaults;
}

// Edits how much wider and taller than a normal tile one dock item is drawn: a width and a
// height slider over 0.5…2.5, a lock that keeps the two in proportion, and a reset. The scales
// are read from the store on every change (so another editor of the same item shows at once) and
// written through DockStore::setItemSize at every slider step. The lock is one remembered choice
// in the app's defaults, shared by every editor alive and followed by each of them live.
class ItemSizeEditor : public QWidget {
    Q_OBJECT
public:
    static inline const QString keepProportionsKey = QStringLiteral("sizeEditor.keepProportions");
    static constexpr double minimumScale = SettingsRanges::itemScale.minimum;
    static constexpr double maximumScale = SettingsRanges::itemScale.maximum;

    ItemSizeEditor(DockStore& store, platform::Defaults& defaults, QUuid itemID, QWidget* parent = nullptr);

    QUuid itemID() const { return m_itemID; }

    // The lock as remembered (on when never chosen).
    static bool keepProportions(const platform::Defaults& defaults);
    static void setKeepProportions(platform::Defaults& defaults, bool keep);

    struct Scales {
        double width = 1.0;
        double height = 1.0;
        friend bool operator==(const Scales&, const Scales&) = default;
    };
    // The scales to store when one slider moves from `current` to `moved` (the other follows in
    // proportion when `keepProportions`, clamped to the sliders' range, so the ratio is lost at
    // the limits).
    static Scales widthMoved(Scales current, double width, bool keepProportions);
    static Scales heightMoved(Scales current, double height, bool keepProportions);

    // The item's scales as stored (1.0 for a missing scale or a missing item), and whether it
    // has any scale of its own.
    Scales scales() const;
    bool isCustomized() const;

    SliderRow* widthRow() const { return m_widthRow; }
    SliderRow* heightRow() const { return m_heightRow; }
    QCheckBox* proportionsBox() const { return m_proportionsBox; }
    QPushButton* resetButton() const { return m_resetButton; }

private:
    void refresh();
    void refreshLock();
    void write(Scales scales);
    void reset();

    DockStore& m_store;
    platform::Defaults& m_defaults;
    QUuid m_itemID;
    SliderRow* m_widthRow = nullptr;
    SliderRow* m_heightRow = nullptr;
    QCheckBox* m_proportionsBox = nullptr;
    QPushButton* m_resetButton = nullptr;
};

} // namespace orvik
