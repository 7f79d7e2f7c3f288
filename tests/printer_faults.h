// The printer settings that make a printout fail, each with the words the lessons' line about it
// ends with (the typing lesson's F5 and the screen copy say them alike).
#pragma once

namespace zeb::test {

struct PrinterFault {
    const char* printer;
    const char* said;
};

inline constexpr PrinterFault printerFaults[] = {
    {"none", "(Device Unavailable): is it connected?"},
    {"fault:timeout", "(Device Timeout): is it on and ON LINE?"},
    {"fault:fault", "(Device Fault): check it and its cable."},
    {"fault:paper", "(Out of paper): put paper in it."},
    {"fault:unavailable", "(Device Unavailable): is it connected?"},
};

} // namespace zeb::test
