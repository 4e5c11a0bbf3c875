/*
 * Reads battery, memory, disk, network and CPU counters from kernel files under configurable
 * roots. Every file goes through read(), which refills the one shared m_buffer, so any string_view
 * taken from it is valid only until the next read(). The parsers work on those views with small
 * helpers that trim, split on blanks, convert whole fields and walk lines. When data is missing or
 * malformed, the result is nullopt or an empty list rather than zero.
 */
#include "platform/linux/kernel/ProcSystemSensors.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace orvik::platform {
namespace {

// Enough for one-line sysfs attributes and the first line of /proc/stat; anything longer is cut
// here.
constexpr std::size_t firstLineLimit = 4096;

std::string_view trimmed(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The next whitespace-separated field of `text`, removed from it.
std::string_view nextField(std::string_view& text)
{
    // Leading spaces and tabs are skipped, but a newline is not: the field ends before it and the
    // newline stays in `text`. For example, "  12 kB" gives "12" and leaves " kB".
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    std::size_t end = start;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n')
        ++end;
    const std::string_view field = text.substr(start, end - start);
    text.remove_prefix(end);
    return field;
}

// The whole view must be the number. "12kB" fails because `end` stops short, an empty view fails,
// and for unsigned types a leading '-' fails.
template <typename T> std::optional<T> number(std::string_view text)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Calls `line` for each line of `text`; stops when it returns false.
template <typename F> void forEachLine(std::string_view text, F&& line)
{
    // Without a final newline, `end` is npos, so the rest is passed as the last line and the loop
    // returns. With a trailing newline, `text` ends up empty.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (!line(text.substr(0, end)) || end == std::string_view::npos)
            return;
        text.remove_prefix(end + 1);
    }
}

} // namespace

ProcSystemSensors::ProcSystemSensors()
    : ProcSystemSensors(Roots())
{}

ProcSystemSensors::ProcSystemSensors(Roots roots)
    : m_powerSupplyDir(QFile::encodeName(roots.sys + QStringLiteral("/class/power_supply")))
    , m_meminfoPath(QFile::encodeName(roots.proc + QStringLiteral("/meminfo")))
    , m_netDevPath(QFile::encodeName(roots.proc + QStringLiteral("/net/dev")))
    , m_statPath(QFile::encodeName(roots.proc + QStringLiteral("/stat")))
    , m_diskPath(QFile::encodeName(roots.disk))
{
    m_buffer.reserve(16 * 1024);
}

bool ProcSystemSensors::read(const QByteArray& path, std::size_t limit)
{
    m_buffer.clear();
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    std::array<char, 4096> chunk;
    bool ok = true;
    // Reaching `limit` cuts the content silently and still reports success. EINTR retries the
    // read, and any other error reports failure.
    while (m_buffer.size() < limit) {
        const ssize_t n = ::read(fd, chunk.data(), std::min(chunk.size(), limit - m_buffer.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        m_buffer.append(chunk.data(), std::size_t(n));
    }
    ::close(fd);
    return ok;
}

QList<PowerSource> ProcSystemSensors::powerSources()
{
    QList<PowerSource> sources;
    DIR* dir = ::opendir(m_powerSupplyDir.constData());
    if (!dir)
        return sources;
    // Names are gathered first and sorted, so sources come in name order whatever readdir returns.
    // Skipping names that start with '.' drops "." and "..".
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        const QByteArray base = m_powerSupplyDir + '/' + QByteArray::fromStdString(name) + '/';
        const auto text = [&](const char* attribute) -> std::optional<std::string> {
            if (!read(base + attribute, firstLineLimit))
                return std::nullopt;
            return std::string(trimmed(m_buffer));
        };
        const auto value = [&](const char* attribute) -> std::optional<qint64> {
            const std::optional<std::string> content = text(attribute);
            return content ? number<qint64>(*content) : std::nullopt;
        };
        // These compare optionals. An unreadable type counts as "not Battery" and is skipped. An
        // unreadable scope or present file keeps the supply.
        if (text("type") != "Battery" || text("scope") == "Device" || text("present") == "0")
            continue;
        PowerSource source;
        const std::pair<const char*, const char*> pairs[] = {{"energy_now", "energy_full"},
                                                             {"charge_now", "charge_full"}};
        // Each pass overwrites both fields, so an incomplete energy pair is replaced by the charge
        // pair.
        for (const auto& [now, full] : pairs) {
            source.currentCapacity = value(now);
            source.maxCapacity = value(full);
            if (source.currentCapacity && source.maxCapacity)
                break;
        }
        // If neither pair is complete, the percentage is used over a maximum of 100. For example,
        // capacity "57" gives 57/100.
        if (!source.currentCapacity || !source.maxCapacity) {
            source.currentCapacity = value("capacity");
            source.maxCapacity = source.currentCapacity ? std::optional<qint64>(100) : std::nullopt;
        }
        // A missing status file counts as not charging.
        source.isCharging = text("status") == "Charging";
        sources.append(source);
    }
    return sources;
}

std::optional<MemoryBytes> ProcSystemSensors::memory()
{
    if (!read(m_meminfoPath, 64 * 1024))
        return std::nullopt;
    std::optional<quint64> totalKiB;
    std::optional<quint64> availableKiB;
    forEachLine(m_buffer, [&](std::string_view line) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return true;
        const std::string_view key = line.substr(0, colon);
        std::string_view rest = line.substr(colon + 1);
        if (key == "MemTotal")
            totalKiB = number<quint64>(nextField(rest));
        else if (key == "MemAvailable")
            availableKiB = number<quint64>(nextField(rest));
        // Returning false stops the line walk once both keys are found.
        return !(totalKiB && availableKiB);
    });
    if (!totalKiB || !availableKiB)
        return std::nullopt;
    // Clamped to 0 when MemAvailable exceeds MemTotal. For example, 8000000 total and 3000000
    // available give 5000000 KiB used, which is 5.12e9 bytes.
    const quint64 usedKiB = *availableKiB > *totalKiB ? 0 : *totalKiB - *availableKiB;
    return MemoryBytes{double(usedKiB) * 1024.0, *totalKiB * 1024};
}

std::optional<DiskSpace> ProcSystemSensors::disk()
{
    struct statvfs info {};
    if (::statvfs(m_diskPath.constData(), &info) != 0)
        return std::nullopt;
    // Both counts are in f_frsize units. f_bavail leaves out blocks reserved for root.
    return DiskSpace{quint64(info.f_blocks) * info.f_frsize, quint64(info.f_bavail) * info.f_frsize};
}

bool ProcSystemSensors::isLeftOut(std::string_view name)
{
    static constexpr std::string_view prefixes[] = {"lo",  "docker", "veth", "virbr", "vnet", "br-",
                                                    "tun", "tap",    "wg",   "ifb",   "dummy"};
    // Matching is by prefix, so "wg0" and "docker0" are left out and "wlan0" is kept. A name
    // shorter than a prefix never matches it.
    return std::any_of(std::begin(prefixes), std::end(prefixes),
                       [name](std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; });
}

std::optional<NetworkBytes> ProcSystemSensors::networkBytes()
{
    if (!read(m_netDevPath))
        return std::nullopt;
    NetworkBytes totals;
    bool any = false;
    forEachLine(m_buffer, [&](std::string_view line) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return true; // the two heading lines
        // Set for every interface line, including left-out ones. A machine with only loopback
        // therefore gives zero totals, not nullopt.
        any = true;
        const std::string_view name = trimmed(line.substr(0, colon));
        if (isLeftOut(name))
            return true;
        std::string_view fields = line.substr(colon + 1);
        // After the colon, receive bytes comes first. Seven more receive counters follow, and then
        // transmit bytes.
        const std::optional<quint64> rx = number<quint64>(nextField(fields));
        for (int skipped = 0; skipped < 7; ++skipped)
            nextField(fields);
        const std::optional<quint64> tx = number<quint64>(nextField(fields));
        // A line with either counter unparsable adds nothing to the totals.
        if (rx && tx) {
            totals.rx += *rx;
            totals.tx += *tx;
        }
        return true;
    });
    if (!any)
        return std::nullopt;
    return totals;
}

std::optional<CpuTicks> ProcSystemSensors::cpuTicks()
{
    if (!read(m_statPath, firstLineLimit))
        return std::nullopt;
    std::string_view line = m_buffer;
    line = line.substr(0, line.find('\n'));
    if (nextField(line) != "cpu")
        return std::nullopt;
    // user nice system idle iowait irq softirq steal
    std::array<quint64, 8> ticks{};
    // The first four values are required. From the fifth on, an early end leaves the remaining
    // ticks at zero.
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const std::string_view field = nextField(line);
        if (field.empty() && i >= 4)
            break; // old kernels end the line early
        const std::optional<quint64> value = number<quint64>(field);
        if (!value)
            return std::nullopt;
        ticks[i] = *value;
    }
    // For example, user 100, nice 0, system 50, idle 800, iowait 20, irq 5, softirq 5 and steal 0
    // give busy 160 and total 980.
    const quint64 used = ticks[0] + ticks[1] + ticks[2] + ticks[5] + ticks[6] + ticks[7];
    return CpuTicks{used, used + ticks[3] + ticks[4]};
}

} // namespace orvik::platform
