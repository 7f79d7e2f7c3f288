// The printer's silence said on the screen, in the learner's terms: each error with what to look
// at on the printer.
#include "printer_trouble.h"

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/printer.h"

namespace zeb {

std::string printerTroubleText(int error)
{
    switch (error) {
    case deviceTimeout: return "The printer did not answer (Device Timeout): is it on and ON LINE?";
    case outOfPaper: return "The printer did not answer (Out of paper): put paper in it.";
    case deviceFault: return "The printer did not answer (Device Fault): check it and its cable.";
    case deviceUnavailable: return "The printer did not answer (Device Unavailable): is it connected?";
    default: return "The printer did not answer: is it on, with paper, and ON LINE?";
    }
}

int watchLatestPrintout(const Machine& m, PrintoutWatch& watch)
{
    const PrintoutStatus status = printoutStatus(m);
    watch.number = 0;
    if (status.fate == PrintoutFate::failed) return status.error;
    if (status.fate == PrintoutFate::underway) watch.number = status.number;
    return 0;
}

int watchedPrintoutFailure(const Machine& m, PrintoutWatch& watch)
{
    if (watch.number == 0) return 0;
    const PrintoutStatus status = printoutStatus(m);
    if (status.number != watch.number) {
        watch.number = 0; // a later printout has its own watch
        return 0;
    }
    if (status.fate == PrintoutFate::underway) return 0;
    watch.number = 0;
    return status.fate == PrintoutFate::failed ? status.error : 0;
}

void writeLineAside(Course& c, int row, int column, std::string_view text, int foreground, int background)
{
    Machine& m = c.machine;
    const int keptForeground = m.console.foreground;
    const int keptBackground = m.console.background;
    const int keptRow = cursorRow(m);
    const int keptColumn = cursorColumn(m);
    const bool keptVisible = m.video.cursorVisible;
    setColor(m, foreground, background);
    locate(m, row, column, 0);
    printText(m, text);
    setColor(m, keptForeground, keptBackground);
    locate(m, keptRow, keptColumn, keptVisible ? 1 : 0);
}

} // namespace zeb
