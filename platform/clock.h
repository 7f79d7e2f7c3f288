// The tick clock and the machine's calendar. The calendar is an offset over the host's clock
// (or the start value given to the headless host); the host's own clock is never set.
#pragma once

#include <string>
#include <string_view>

#include "machine.h"

namespace zeb {

constexpr double secondsPerTick = 0.0549254;
constexpr uint32_t ticksPerDay = 1573039;

// (midnight flag x 1,573,039 + tick count) x 0.0549254, as a single-precision value.
float clockSeconds(Machine& m);
std::string dateText(Machine& m); // MM-DD-YYYY
std::string timeText(Machine& m); // HH:MM:SS, hundredths of 50 or more rounded up
void setDate(Machine& m, std::string_view text);
void setTime(Machine& m, std::string_view text);

// Sets the calendar to a civil time now (seconds since 1970-01-01, local).
void startCalendar(Machine& m, int64_t civilSecondsAtStart);
// Machine time (nanoseconds since start) of the next tick boundary after now.
int64_t nextTickNanos(const Machine& m);
// Refreshes the BIOS tick count and midnight flag from the machine's time of day.
void updateTicks(Machine& m);
// Machine civil time in nanoseconds since 1970-01-01 (local).
int64_t civilNanos(const Machine& m);
// Seconds since 1970-01-01 of a civil date and time (proleptic Gregorian).
int64_t civilSeconds(int year, int month, int day, int hour, int minute, int second);
// Parses "YYYY-MM-DD HH:MM:SS"; false when malformed.
bool parseClockOption(std::string_view text, int64_t& civilSecondsOut);
// The host's local time now, as civil seconds.
int64_t hostCivilSecondsNow();

} // namespace zeb
