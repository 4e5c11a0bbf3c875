#include "dock/icons/AppIconWidget.h"

#include "dock/icons/AppIconView.h"
#include "dock/icons/IconCache.h"

#include <QPainter>

namespace orvik {

AppIconWidget::AppIconWidget(const QString& path, QSize size, IconCache& cache, QWidget* parent)
    : QWidget(parent)
    , m_path(path)
    , m_size(size)
    , m_cache(cache)
{
    setFixedSize(size);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&cache, &IconCache::changed, this, qOverload<>(&QWidget::update));
}

void AppIconWidget::setPath(const QString& path)
{
    if (path != m_path) {
        m_path = path;
        update();
    }
}

void AppIconWidget::setSettings(const DockSettings& settings)
{
    if (settings.customIconShape != m_settings.customIconShape ||
        settings.iconCornerFraction != m_settings.iconCornerFraction) {
        m_settings = settings;
        update();
    }
}

void AppIconWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    AppIconView::paint(painter, QRectF(rect()), m_path, m_settings, m_cache);
}

} // namespace orvik
