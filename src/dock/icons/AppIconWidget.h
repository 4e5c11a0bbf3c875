#pragma once

#include "model/DockSettings.h"

#include <QWidget>

namespace orvik {

class IconCache;

// An app's icon as a widget of a fixed size, for lists and headers outside the dock (the
// settings window's item rows, the options popover's header). Follows the cache: when the
// icons are looked up again (custom icon or icon pack changed) it repaints.
class AppIconWidget : public QWidget {
    Q_OBJECT
public:
    AppIconWidget(const QString& path, QSize size, IconCache& cache, QWidget* parent = nullptr);

    void setPath(const QString& path);
    QString path() const { return m_path; }
    void setSettings(const DockSettings& settings);

    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_path;
    QSize m_size;
    IconCache& m_cache;
    DockSettings m_settings;
};

} // namespace orvik
