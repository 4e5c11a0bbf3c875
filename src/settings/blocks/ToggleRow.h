#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace orvik {

class ToggleSwitch;

// A labelled switch: a symbol, a title (and optional subtitle), and a small switch at the
// right end. Bound like every settings control: the row reads the value through `get`,
// writes a flip through `set`, and refresh() brings it back in step with the model without
// writing anything back.
class ToggleRow : public QWidget {
    Q_OBJECT
public:
    using Getter = std::function<bool()>;
    using Setter = std::function<void(bool)>;

    ToggleRow(const QString& title, const QString& subtitle, const QString& symbol, Getter get, Setter set,
              QWidget* parent = nullptr);

    void refresh();

    QString title() const { return m_title; }
    bool isOn() const;
    ToggleSwitch* toggle() const { return m_switch; }
    // Null without a subtitle.
    QLabel* subtitleLabel() const { return m_subtitle; }

private:
    QString m_title;
    Getter m_get;
    Setter m_set;
    ToggleSwitch* m_switch = nullptr;
    QLabel* m_subtitle = nullptr;
};

} // namespace orvik
