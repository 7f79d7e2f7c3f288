// The first parallel printer. Where its output goes is a host setting (PrinterSettings).
#pragma once

#include <string>
#include <string_view>

#include "machine.h"

namespace zeb {

// Sends text, then carriage return and line feed. Errors 24, 25, 27, 68 on failure. The print
// queue takes its job at a form feed (or endPrintout) and its client works beside the course:
// what goes wrong then is a notice (once) and the printout's status, not an error of the call,
// except a client that cannot be started at all (68).
void printerLine(Machine& m, std::string_view text);
// A printout without a form feed is done: the print queue takes what it collected as one job
// now, with the errors of a form feed. Other printers have written every line.
void endPrintout(Machine& m);
void setPrinterTimeout(Machine& m, int count);
// Parses a --printer value: file:PATH, lp[:DEST], none, fault:timeout|fault|paper|unavailable.
bool parsePrinterSetting(std::string_view text, PrinterSettings& settings);
// The end of the run: hands any collected print-queue job to the queue and leaves the clients
// at work to finish on their own, without waiting; a failure is a notice.
void flushPrinter(Machine& m);
// How the latest printout went: its number (a new printout has a new one), underway while the
// print queue's client works on it, then printed or failed with the printer error and the words
// of its notice. Printers other than the queue settle at the printout's end (or its failing line).
// The queue's client is looked at from the course's polls (pollHost), every 5 ms at most.
PrintoutStatus printoutStatus(const Machine& m);

} // namespace zeb
