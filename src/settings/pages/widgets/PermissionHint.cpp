/*
 * Builds a one-line hint: a lock-symbol label in orange that takes the spare width, and a button.
 * Pressing the button passes the stored URL to the `open` callback, but only when the text parses
 * strictly, has a scheme, and a callback was given. Otherwise the press does nothing.
 */
#include "settings/pages/widgets/PermissionHint.h"

#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/SymbolLabel.h"
#include "widgets/tiles/StandardColor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>

namespace orvik {

PermissionHint::PermissionHint(const QString& text, const QString& button, const QString& url,
                               std::function<void(const QString&)> open, QWidget* parent)
    : QWidget(parent)
    , m_url(url)
    , m_open(std::move(open))
{
    setObjectName(QStringLiteral("PermissionHint"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(
        new SymbolLabel(QStringLiteral("lock.fill"), text, 11, standardColor(StandardColor::orange), this),
        1);
    m_button = new QPushButton(button, this);
    m_button->setObjectName(QStringLiteral("PermissionHint.button"));
    m_button->setFont(SettingsStyle::font(11));
    row->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, [this] {
        // Strict parsing rejects malformed text. A string with no scheme is also dropped silently,
        // so the callback never sees an unusable value.
        const QUrl parsed(m_url, QUrl::StrictMode);
        if (parsed.isValid() && !parsed.scheme().isEmpty() && m_open)
            m_open(m_url);
    });
}

} // namespace orvik
