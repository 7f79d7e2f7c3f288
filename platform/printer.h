// The first parallel printer. Where its output goes is a host setting (PrinterSettings).
#pragma once

#include <string>
#include <string_view>

#include "machine.h"

namespace zeb {

// Sends text, then carriage return and line feed. Errors 24, 25, 27, 68 on failure. The print
// queue takes its job at a form feed (or endPrintout): what goes wrong then is that call's error
// (and a notice).
void printerLine(Machine& m, std::string_view text);
// A printout without a form feed is done: the print queue takes what it collected as one job
// now, with the errors of a form feed (24, 25, 68). Other printers have written every line.
void endPrintout(Machine& m);
void setPrinterTimeout(Machine& m, int count);
// Parses a --printer value: file:PATH, lp[:DEST], none, fault:timeout|fault|paper|unavailable.
bool parsePrinterSetting(std::string_view text, PrinterSettings& settings);
// Hands any collected print-queue job to the queue at the end of the run; a failure is a notice.
void flushPrinter(Machine& m);

} // namespace zeb
