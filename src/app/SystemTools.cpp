#include "app/SystemTools.h"

#include "platform/files/Defaults.h"
#include "system/DesktopScriptRunner.h"

#include <charconv>
#include <cmath>

namespace orvik {
namespace {

const QString& dockDefaultsDomain()
{
    return DesktopScriptRunner::systemDockDomain;
}

} // namespace

SystemTools::SystemTools(platform::Defaults& defaults)
    : m_defaults(defaults)
{}

SystemTools& SystemTools::shared()
{
    static auto* tools = new SystemTools(platform::Defaults::shared());
    return *tools;
}

QString SystemTools::delayText(double seconds)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (std::isfinite(seconds) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

int SystemTools::run(const QString& executable, const QStringList& arguments)
{
    if (executable == killallTool) {
        if (arguments != QStringList{QStringLiteral("Dock")})
            return -1;
        ++m_restarts;
        return 0;
    }
    if (executable != defaultsTool || arguments.size() < 3 || arguments[1] != dockDefaultsDomain())
        return -1;

    const QString& verb = arguments[0];
    const QString& key = arguments[2];
    if (verb == QLatin1String("delete") && arguments.size() == 3 && key == QLatin1String("autohide-delay")) {
        if (!m_defaults.contains(key, dockDefaultsDomain()))
            return 1;
        m_defaults.remove(key, dockDefaultsDomain());
        return 0;
    }
    if (verb != QLatin1String("write") || arguments.size() != 5)
        return -1;
    const QString& type = arguments[3];
    const QString& value = arguments[4];
    if (key == QLatin1String("autohide") && type == QLatin1String("-bool")) {
        if (value != QLatin1String("true") && value != QLatin1String("false"))
            return 1;
        m_defaults.set(key, value == QLatin1String("true"), dockDefaultsDomain());
        return 0;
    }
    if (key == QLatin1String("autohide-delay") && type == QLatin1String("-float")) {
        bool ok = false;
        const double seconds = value.toDouble(&ok); // always the C locale
        if (!ok || !std::isfinite(seconds))
            return 1;
        m_defaults.set(key, seconds, dockDefaultsDomain());
        return 0;
    }
    return -1;
}

} // namespace orvik
