#include "widgets/BluetoothMonitor.h"

#include "model/DockStore.h"
#include "platform/linux/dbus/BluezBluetoothReport.h"

#include <QPointer>

#include <algorithm>

namespace orvik {
namespace {

// The first rule that holds gives the symbol.
struct SymbolRule {
    enum class Field { kind, name } field;
    const char* contains;
    const char* symbol;
};
constexpr SymbolRule symbolRules[] = {
    {SymbolRule::Field::kind, "keyboard", "keyboard"},
    {SymbolRule::Field::kind, "mouse", "computermouse"},
    {SymbolRule::Field::kind, "trackpad", "rectangle.and.hand.point.up.left"},
    {SymbolRule::Field::name, "airpods max", "airpodsmax"},
    {SymbolRule::Field::name, "airpods pro", "airpodspro"},
    {SymbolRule::Field::name, "airpods", "airpods"},
};
const QString fallbackSymbol = QStringLiteral("headphones");

} // namespace

BluetoothMonitor::BluetoothMonitor(platform::Clock& clock, platform::BluetoothReport& report,
                                   std::function<bool()> hasBluetoothWidget, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_report(report)
    , m_hasBluetoothWidget(std::move(hasBluetoothWidget))
    , m_poll(clock, refreshIntervalMs, [this] { refresh(); })
{
    refresh();
}

BluetoothMonitor::~BluetoothMonitor() = default;

namespace {
BluetoothMonitor* madeBluetoothMonitor = nullptr;
} // namespace

BluetoothMonitor& BluetoothMonitor::shared()
{
    static auto* report = new platform::BluezBluetoothReport();
    static auto* monitor = new BluetoothMonitor(platform::Clock::system(), *report, [] {
        return DockStore::shared().hasWidget(WidgetKind::bluetooth);
    });
    madeBluetoothMonitor = monitor;
    return *monitor;
}

BluetoothMonitor* BluetoothMonitor::sharedIfMade()
{
    return madeBluetoothMonitor;
}

void BluetoothMonitor::refresh()
{
    if (!m_poll.keep(m_hasBluetoothWidget && m_hasBluetoothWidget()) || m_isLoading)
        return;
    m_isLoading = true;
    m_report.fetch(
        [monitor = QPointer<BluetoothMonitor>(this)](QList<platform::BluetoothReportDevice> report) {
            if (monitor)
                monitor->apply(report);
        });
}

void BluetoothMonitor::apply(const QList<platform::BluetoothReportDevice>& report)
{
    m_isLoading = false;
    QList<BluetoothDevice> devices = devicesFromReport(report);
    if (devices == m_devices)
        return;
    m_devices = std::move(devices);
    emit devicesChanged(m_devices);
}

QList<BluetoothDevice>
BluetoothMonitor::devicesFromReport(const QList<platform::BluetoothReportDevice>& report)
{
    QList<BluetoothDevice> devices;
    for (const platform::BluetoothReportDevice& entry : report) {
        const std::optional<qint64> level = levelOf(entry);
        if (!level)
            continue;
        devices.append(
            BluetoothDevice{entry.address, entry.name, *level, symbolFor(entry.minorType, entry.name)});
    }
    // Plain code-point order, upper case before lower case, whatever the locale: UTF-8 bytes
    // compare in that order, where UTF-16 units would not beyond the basic plane.
    std::vector<std::pair<QByteArray, BluetoothDevice>> keyed;
    keyed.reserve(devices.size());
    for (BluetoothDevice& device : devices)
        keyed.emplace_back(device.name.toUtf8(), std::move(device));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    devices.clear();
    for (auto& [key, device] : keyed)
        devices.append(std::move(device));
    return devices;
}

std::optional<qint64> BluetoothMonitor::parsePercent(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString();
    text.remove(u'%');
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    const QStringView digits = QStringView(text).mid(from, to - from);
    if (digits.isEmpty())
        return std::nullopt;
    const qsizetype first = (digits.front() == u'+' || digits.front() == u'-') ? 1 : 0;
    if (first == digits.size())
        return std::nullopt;
    for (qsizetype i = first; i < digits.size(); ++i) {
        if (digits[i] < u'0' || digits[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 percent = digits.toLongLong(&ok);
    return ok ? std::optional<qint64>(percent) : std::nullopt;
}

std::optional<qint64> BluetoothMonitor::levelOf(const platform::BluetoothReportDevice& device)
{
    if (const std::optional<qint64> main = parsePercent(device.batteryLevelMain))
        return main;
    const std::optional<qint64> left = parsePercent(device.batteryLevelLeft);
    const std::optional<qint64> right = parsePercent(device.batteryLevelRight);
    if (left && right)
        return std::min(*left, *right);
    if (left || right)
        return left ? left : right;
    return parsePercent(device.batteryLevelCase);
}

QString BluetoothMonitor::symbolFor(const QJsonValue& minorType, const QString& name)
{
    const QString kind = minorType.isString() ? minorType.toString().toLower() : QString();
    const QString lowerName = name.toLower();
    for (const SymbolRule& rule : symbolRules) {
        const QString& subject = rule.field == SymbolRule::Field::kind ? kind : lowerName;
        if (subject.contains(QLatin1String(rule.contains)))
            return QLatin1String(rule.symbol);
    }
    return fallbackSymbol;
}

} // namespace orvik
