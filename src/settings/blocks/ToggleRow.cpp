/*
 * Builds a row of an icon, a title with an optional word-wrapped subtitle, and a ToggleSwitch,
 * then binds the switch to the model through the getter and setter. A user flip goes to the
 * setter, and then refresh() reads the getter again. So the switch ends up showing the model's
 * value, even when the setter refuses the change. refresh() sets the switch with its signals
 * blocked, so bringing it back in step never calls the setter again.
 */
#include "settings/blocks/ToggleRow.h"

#include "platform/linux/themes/Symbols.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orvik {

ToggleRow::ToggleRow(const QString& title, const QString& subtitle, const QString& symbol, Getter get,
                     Setter set, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_get(std::move(get))
    , m_set(std::move(set))
{
    setObjectName(QStringLiteral("ToggleRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto* icon = new QLabel(this);
    icon->setFixedWidth(20);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(platform::Symbols::pixmap(symbol, 15, SettingsStyle::secondary(), devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(SettingsStyle::label(title, 13, QFont::Normal, SettingsStyle::primary(), this));
    if (!subtitle.isEmpty()) {
        m_subtitle = SettingsStyle::label(subtitle, 11, QFont::Normal, SettingsStyle::secondary(), this);
        m_subtitle->setWordWrap(true);
        texts->addWidget(m_subtitle);
    }
    // Stretch 1 gives the texts all the spare width, which pushes the switch to the right end.
    row->addLayout(texts, 1);

    m_switch = new ToggleSwitch(this);
    m_switch->setObjectName(QStringLiteral("ToggleRow.switch"));
    // The switch has no visible text of its own, so it takes the row's title as its name for
    // assistive tools.
    m_switch->setAccessibleName(title);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);

    connect(m_switch, &QAbstractButton::toggled, this, [this](bool on) {
        if (m_set)
            m_set(on);
        // Show what the model holds now: the setter may refuse the change.
        refresh();
    });
    refresh();
}

void ToggleRow::refresh()
{
    // Without a getter the row reads as off.
    const bool on = m_get ? m_get() : false;
    // When the switch already matches the model, there is nothing to set or repaint.
    if (m_switch->isChecked() == on)
        return;
    // Blocking toggled() keeps this programmatic change from running the setter again. That
    // matters here because refresh() also runs from inside the toggled() handler.
    const QSignalBlocker blocker(m_switch);
    m_switch->setChecked(on);
    m_switch->update();
}

bool ToggleRow::isOn() const
{
    return m_switch->isChecked();
}

} // namespace orvik
