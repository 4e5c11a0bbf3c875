// The Bluetooth monitor's own rules over report entries (levels, symbols, order) and its
// refresh discipline, with a report the test answers by hand.
#include "widgets/BluetoothMonitor.h"
#include "FakeBluetoothReport.h"
#include "FakeClock.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace orvik::test {
namespace {

using platform::BluetoothReportDevice;

// Builds a report entry in field order. The level fields left out stay null JSON values, which the
// level rules read as no level.
BluetoothReportDevice reportDevice(const QString& address, const QString& name, QJsonValue minorType,
                                   QJsonValue main, QJsonValue left = {}, QJsonValue right = {},
                                   QJsonValue caseLevel = {})
{
    return BluetoothReportDevice{address, name, minorType, main, left, right, caseLevel};
}

// Per these cases, whitespace around the text and every percent sign are dropped and a leading
// sign is kept, so '%4%2%' reads 42 and '-5%' reads -5, with no clamp to 0..100. A space between
// digits, a decimal point, a leading newline, a value past qint64, nothing left after stripping,
// or any JSON value that is not a string gives no percent.
TEST(BluetoothRules, PercentTextsParseAsTheReportWritesThem)
{
    const struct {
        QJsonValue value;
        std::optional<qint64> percent;
    } cases[] = {
        {QStringLiteral("70%"), 70},
        {QStringLiteral("55 %"), 55},
        {QStringLiteral("\t 8%\t"), 8},
        {QStringLiteral("%4%2%"), 42},
        {QStringLiteral("120%"), 120},
        {QStringLiteral("-5%"), -5},
        {QStringLiteral("+7"), 7},
        {QStringLiteral("%"), std::nullopt},
        {QStringLiteral(" "), std::nullopt},
        {QStringLiteral("7 0%"), std::nullopt},
        {QStringLiteral("70.5%"), std::nullopt},
        {QStringLiteral("-"), std::nullopt},
        {QStringLiteral("99999999999999999999%"), std::nullopt},
        {QStringLiteral("\n70%"), std::nullopt},
        {70, std::nullopt},
        {QJsonValue(QJsonValue::Null), std::nullopt},
        {QJsonValue(QJsonValue::Undefined), std::nullopt},
        {QJsonArray{QStringLiteral("70%")}, std::nullopt},
    };
    for (const auto& c : cases) {
        // QJsonDocument writes only arrays and objects, so each value is wrapped in a one-element
        // array to print it, string or not, when a case fails.
        SCOPED_TRACE(QJsonDocument(QJsonArray{c.value}).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_EQ(BluetoothMonitor::parsePercent(c.value), c.percent);
    }
}

// Main is taken whenever it reads, even above both earbuds (70 over 10 and 20). Failing that, the
// lower earbud wins (80 and 60 give 60), then a lone earbud, then the case. A main of 'n/a' falls
// through to the left earbud.
TEST(BluetoothRules, TheLevelIsMainElseTheLowerEarbudElseTheCase)
{
    const QJsonValue none;
    const struct {
        const char* name;
        BluetoothReportDevice device;
        std::optional<qint64> level;
    } cases[] = {
        {"main wins over the earbuds",
         reportDevice({}, {}, {}, QStringLiteral("70%"), QStringLiteral("10%"), QStringLiteral("20%")), 70},
        {"the lower earbud", reportDevice({}, {}, {}, none, QStringLiteral("80%"), QStringLiteral("60%")),
         60},
        {"one earbud, a space before the sign", reportDevice({}, {}, {}, none, none, QStringLiteral("55 %")),
         55},
        {"the case alone", reportDevice({}, {}, {}, none, none, none, QStringLiteral("35%")), 35},
        {"an unreadable main falls through",
         reportDevice({}, {}, {}, QStringLiteral("n/a"), QStringLiteral("40%")), 40},
        {"a number is not read", reportDevice({}, {}, {}, 70), std::nullopt},
        {"no level at all", reportDevice({}, {}, {}, none), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BluetoothMonitor::levelOf(c.device), c.level);
    }
}

// Keyboard, mouse and trackpad kinds win over the name: Mouse with 'AirPods Pro' is a
// computermouse. With a headphone or headset kind, or none, AirPods names pick airpodsmax,
// airpodspro or airpods. A numeric kind or an unknown one like audio-card ends on headphones, even
// for a device named Keyboard.
TEST(BluetoothRules, TheSymbolFollowsTheKindThenTheName)
{
    const struct {
        QJsonValue kind;
        const char* name;
        const char* symbol;
    } cases[] = {
        {QStringLiteral("Keyboard"), "Magic Keyboard", "keyboard"},
        {QStringLiteral("input-keyboard"), "K380", "keyboard"},
        {QStringLiteral("Mouse"), "AirPods Pro", "computermouse"},
        {QStringLiteral("input-mouse"), "MX Master", "computermouse"},
        {QStringLiteral("Trackpad"), "Magic Trackpad", "rectangle.and.hand.point.up.left"},
        {QStringLiteral("Headphones"), "AirPods Max", "airpodsmax"},
        {QStringLiteral("audio-headset"), "Tom's AirPods Pro", "airpodspro"},
        {QJsonValue(), "AirPods", "airpods"},
        {12, "Keyboard", "headphones"},
        {QStringLiteral("audio-card"), "Speaker", "headphones"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BluetoothMonitor::symbolFor(c.kind, QString::fromUtf8(c.name)), QLatin1String(c.symbol));
    }
}

TEST(BluetoothRules, DevicesAreListedInCodePointOrderAndSameNamesStayTwoDevices)
{
    const QList<BluetoothReportDevice> report{
        reportDevice(QStringLiteral("00:00:00:00:00:01"), QStringLiteral("mouse"), QStringLiteral("Mouse"),
                     QStringLiteral("50%")),
        reportDevice(QStringLiteral("00:00:00:00:00:02"), QStringLiteral("Keyboard K380"),
                     QStringLiteral("Keyboard"), QStringLiteral("80%")),
        reportDevice(QStringLiteral("00:00:00:00:00:03"), QStringLiteral("Keyboard K380"),
                     QStringLiteral("Keyboard"), QStringLiteral("30%")),
        reportDevice(QStringLiteral("00:00:00:00:00:04"), QStringLiteral("Speaker"), {}, {}),
        // U+1F3A7 (beyond the basic plane) sorts after U+FF21, though its UTF-16 units do not.
        reportDevice(QStringLiteral("00:00:00:00:00:05"), QString::fromUtf8("\xF0\x9F\x8E\xA7"), {},
                     QStringLiteral("9%")),
        reportDevice(QStringLiteral("00:00:00:00:00:06"), QString::fromUtf8("\xEF\xBC\xA1"), {},
                     QStringLiteral("8%")),
    };
    // Five of six survive, since Speaker has no level. Names compare by code point without case
    // folding, so 'Keyboard K380' (K is 0x4B) precedes 'mouse' (m is 0x6D), and the full-width A
    // precedes the emoji. The two equal names stay separate, with 02 ahead of 03.
    const QList<BluetoothDevice> devices = BluetoothMonitor::devicesFromReport(report);
    ASSERT_EQ(devices.size(), 5);
    EXPECT_EQ(devices[0], (BluetoothDevice{QStringLiteral("00:00:00:00:00:02"),
                                           QStringLiteral("Keyboard K380"), 80, QStringLiteral("keyboard")}));
    EXPECT_EQ(devices[1].id, QStringLiteral("00:00:00:00:00:03"));
    EXPECT_EQ(devices[1].level, 30);
    EXPECT_EQ(devices[2].name, QStringLiteral("mouse"));
    EXPECT_EQ(devices[2].symbol, QStringLiteral("computermouse"));
    EXPECT_EQ(devices[3].id, QStringLiteral("00:00:00:00:00:06"));
    EXPECT_EQ(devices[4].id, QStringLiteral("00:00:00:00:00:05"));
}

class BluetoothMonitorTest : public ::testing::Test {
protected:
    std::unique_ptr<BluetoothMonitor> makeMonitor()
    {
        // The widget check reads m_hasWidget on each call, so a test can flip it after the monitor
        // exists.
        return std::make_unique<BluetoothMonitor>(m_clock, m_report, [this] { return m_hasWidget; });
    }

    FakeClock m_clock;
    FakeBluetoothReport m_report;
    bool m_hasWidget = true;
    const QList<BluetoothReportDevice> m_oneKeyboard{reportDevice(
        QStringLiteral("AA"), QStringLiteral("Keyboard"), QStringLiteral("Keyboard"), QStringLiteral("70%"))};
};

TEST_F(BluetoothMonitorTest, ReportsOnlyWhileTheDockHasABluetoothWidget)
{
    m_hasWidget = false;
    auto monitor = makeMonitor();
    EXPECT_EQ(m_clock.activeTimers(), 0) << "nothing to report: no timer wakes the dock";
    // Neither a full interval passing nor an explicit refresh fetches while the widget is absent.
    m_clock.advance(BluetoothMonitor::refreshIntervalMs);
    monitor->refresh();
    EXPECT_EQ(m_report.fetches(), 0);

    // The widget arrives and the dock asks again: a report at once, then every 45 s.
    m_hasWidget = true;
    monitor->refresh();
    EXPECT_EQ(m_report.fetches(), 1);
    EXPECT_EQ(m_clock.activeTimers(), 1);
}

TEST_F(BluetoothMonitorTest, StartsAtCreationAndNeverRunsTwoReportsAtOnce)
{
    auto monitor = makeMonitor();
    QSignalSpy changed(monitor.get(), &BluetoothMonitor::devicesChanged);
    EXPECT_EQ(m_report.fetches(), 1);
    EXPECT_TRUE(monitor->isLoading());

    // While the creation fetch is unanswered, neither a refresh nor a due interval starts another.
    monitor->refresh();
    m_clock.advance(BluetoothMonitor::refreshIntervalMs);
    EXPECT_EQ(m_report.fetches(), 1);

    // The answer ends loading and publishes one device with a single devicesChanged.
    m_report.answer(m_oneKeyboard);
    EXPECT_FALSE(monitor->isLoading());
    ASSERT_EQ(monitor->devices().size(), 1);
    EXPECT_EQ(changed.size(), 1);

    // The same list again notifies nobody; a failed report empties the list.
    monitor->refresh();
    m_report.answer(m_oneKeyboard);
    EXPECT_EQ(changed.size(), 1);
    monitor->refresh();
    m_report.answer({});
    EXPECT_TRUE(monitor->devices().isEmpty());
    EXPECT_EQ(changed.size(), 2);
    // The creation fetch plus the two refreshes made since its answer.
    EXPECT_EQ(m_report.fetches(), 3);
}

TEST_F(BluetoothMonitorTest, RemovingTheWidgetKeepsTheLastList)
{
    auto monitor = makeMonitor();
    m_report.answer(m_oneKeyboard);
    m_hasWidget = false;
    // With the widget gone, the due interval starts no fetch, and the last answered list is kept
    // rather than cleared.
    m_clock.advance(BluetoothMonitor::refreshIntervalMs);
    EXPECT_EQ(m_report.fetches(), 1);
    EXPECT_EQ(monitor->devices().size(), 1);
}

TEST_F(BluetoothMonitorTest, AReportAnsweredAfterTheMonitorIsGoneIsDropped)
{
    auto monitor = makeMonitor();
    monitor.reset();
    // The report's callback now answers a destroyed monitor; the test only needs this to pass
    // without effect.
    m_report.answer(m_oneKeyboard);
    SUCCEED();
}

} // namespace
} // namespace orvik::test
