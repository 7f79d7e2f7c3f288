// The tick clock and the calendar. Civil time = the start value + machine time + the offset the
// DATE and TIME practice sets; ticks follow the time of day at 1193180 / 65536 per second.
#include "clock.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "errors.h"

namespace zeb {

namespace {

constexpr int64_t nanosPerSecond = 1'000'000'000;
constexpr int64_t nanosPerDay = 86400 * nanosPerSecond;

int64_t floorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t year, int month, int day)
{
    year -= month <= 2;
    const int64_t era = floorDiv(year, 400);
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(int64_t days, int& year, int& month, int& day)
{
    days += 719468;
    const int64_t era = floorDiv(days, 146097);
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
}

bool isLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

// Reads 1 or 2 digits (or exactly `digits` when given) at `at`.
bool readDigits(std::string_view text, size_t& at, int minDigits, int maxDigits, int& value)
{
    int count = 0;
    value = 0;
    while (at < text.size() && count < maxDigits && std::isdigit(static_cast<unsigned char>(text[at]))) {
        value = value * 10 + (text[at++] - '0');
        ++count;
    }
    return count >= minDigits;
}

void moveCivilTo(Machine& m, int64_t newCivilNanos)
{
    m.calendar.offsetNanos += newCivilNanos - civilNanos(m);
    m.calendar.lastReadDay = floorDiv(newCivilNanos, nanosPerDay);
    m.nextTickAtNanos = 0; // the tick boundaries have moved with the calendar
    updateTicks(m);
    markChanged(m);
}

// A read of the time service: the midnight flag is cleared.
int64_t readTimeService(Machine& m)
{
    m.clockRead = true;
    pollHost(m);
    const int64_t now = civilNanos(m);
    m.calendar.lastReadDay = floorDiv(now, nanosPerDay);
    updateTicks(m);
    return now;
}

} // namespace

int64_t civilSeconds(int year, int month, int day, int hour, int minute, int second)
{
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

void startCalendar(Machine& m, int64_t civilSecondsAtStart)
{
    m.calendar.startCivilSeconds = civilSecondsAtStart;
    m.calendar.offsetNanos = -machineNanos(m); // the given time is the time now
    m.calendar.lastReadDay = floorDiv(civilSecondsAtStart, 86400);
    m.nextTickAtNanos = 0;
    updateTicks(m);
}

int64_t nextTickNanos(const Machine& m)
{
    const int64_t now = civilNanos(m);
    const int64_t dayStart = floorDiv(now, nanosPerDay) * nanosPerDay;
    const int64_t ofDay = now - dayStart;
    const __int128 scale = static_cast<__int128>(65536) * nanosPerSecond;
    const auto tick = static_cast<int64_t>((static_cast<__int128>(ofDay) * 1193180) / scale);
    int64_t boundary = static_cast<int64_t>(((tick + 1) * scale + 1193180 - 1) / 1193180);
    if (tick + 1 > ticksPerDay) boundary = nanosPerDay;
    return dayStart + boundary - (now - machineNanos(m));
}

int64_t civilNanos(const Machine& m)
{
    return m.calendar.startCivilSeconds * nanosPerSecond + machineNanos(m) + m.calendar.offsetNanos;
}

void updateTicks(Machine& m)
{
    const int64_t now = civilNanos(m);
    const int64_t day = floorDiv(now, nanosPerDay);
    const int64_t ofDay = now - day * nanosPerDay;
    auto ticks = static_cast<int64_t>(
        (static_cast<__int128>(ofDay) * 1193180) / (static_cast<__int128>(65536) * nanosPerSecond));
    if (ticks > ticksPerDay) ticks = ticksPerDay;
    m.bios.tickCount = static_cast<uint32_t>(ticks) & 0xFFFFFF;
    m.bios.midnightFlag = day > m.calendar.lastReadDay ? 1 : 0;
}

float clockSeconds(Machine& m)
{
    m.clockRead = true;
    pollHost(m);
    updateTicks(m);
    const double ticks = static_cast<double>(m.bios.midnightFlag) * ticksPerDay + m.bios.tickCount;
    return static_cast<float>(ticks * secondsPerTick);
}

std::string dateText(Machine& m)
{
    const int64_t now = readTimeService(m);
    int year = 0, month = 0, day = 0;
    civilFromDays(floorDiv(now, nanosPerDay), year, month, day);
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", month, day, year);
    return text;
}

std::string timeText(Machine& m)
{
    const int64_t now = readTimeService(m);
    const int64_t ofDay = now - floorDiv(now, nanosPerDay) * nanosPerDay;
    int64_t seconds = ofDay / nanosPerSecond;
    const int64_t hundredths = (ofDay % nanosPerSecond) / 10'000'000;
    if (hundredths >= 50) seconds = (seconds + 1) % 86400;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
        static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

void setDate(Machine& m, std::string_view text)
{
    size_t at = 0;
    int month = 0, day = 0, year = 0;
    const auto isSeparator = [&](size_t i) { return i < text.size() && (text[i] == '-' || text[i] == '/'); };
    if (!readDigits(text, at, 1, 2, month) || !isSeparator(at)) raiseError(illegalFunctionCall);
    ++at;
    if (!readDigits(text, at, 1, 2, day) || !isSeparator(at)) raiseError(illegalFunctionCall);
    ++at;
    const size_t yearStart = at;
    if (!readDigits(text, at, 2, 4, year) || at != text.size()) raiseError(illegalFunctionCall);
    const size_t yearDigits = at - yearStart;
    if (yearDigits == 2) {
        year += 1900;
    } else if (yearDigits != 4) {
        raiseError(illegalFunctionCall);
    }
    if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) {
        raiseError(illegalFunctionCall);
    }
    const int64_t now = readTimeService(m);
    const int64_t ofDay = now - floorDiv(now, nanosPerDay) * nanosPerDay;
    moveCivilTo(m, daysFromCivil(year, month, day) * nanosPerDay + ofDay);
    char shown[32];
    std::snprintf(shown, sizeof shown, "%02d-%02d-%04d", month, day, year);
    traceEvent(m, "date", shown);
}

void setTime(Machine& m, std::string_view text)
{
    size_t at = 0;
    int fields[3] = {0, 0, 0};
    if (!readDigits(text, at, 1, 2, fields[0])) raiseError(illegalFunctionCall);
    for (int i = 1; i < 3 && at < text.size(); ++i) {
        if (text[at] != ':' && text[at] != '.') raiseError(illegalFunctionCall);
        ++at;
        if (!readDigits(text, at, 1, 2, fields[i])) raiseError(illegalFunctionCall);
    }
    if (at != text.size() || fields[0] > 23 || fields[1] > 59 || fields[2] > 59) {
        raiseError(illegalFunctionCall);
    }
    const int64_t now = readTimeService(m);
    const int64_t dayStart = floorDiv(now, nanosPerDay) * nanosPerDay;
    moveCivilTo(m, dayStart + (fields[0] * 3600LL + fields[1] * 60 + fields[2]) * nanosPerSecond);
    char shown[32];
    std::snprintf(shown, sizeof shown, "%02d:%02d:%02d", fields[0], fields[1], fields[2]);
    traceEvent(m, "time", shown);
}

bool parseClockOption(std::string_view text, int64_t& civilSecondsOut)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const std::string copy(text);
    char tail = 0;
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second,
            &tail) != 6) {
        return false;
    }
    if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0) {
        return false;
    }
    civilSecondsOut = civilSeconds(year, month, day, hour, minute, second);
    return true;
}

int64_t hostCivilSecondsNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return civilSeconds(
        local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

} // namespace zeb
