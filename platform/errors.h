// Run-time errors of the platform operations, carried as numbers as the machine's BASIC did.
// Only the callers that expect a failure catch ZebError; an uncaught one ends the run.
#pragma once

#include <string>

namespace zeb {

enum ErrorNumber : int {
    illegalFunctionCall = 5,
    deviceTimeout = 24,
    deviceFault = 25,
    outOfPaper = 27,
    fileNotFound = 53,
    deviceUnavailable = 68,
};

struct ZebError {
    int number = illegalFunctionCall;
};

// "Illegal function call", "Device Timeout", ...; "Error N" for numbers without a text.
std::string errorText(int number);

[[noreturn]] void raiseError(int number);

// Thrown by a host to end the run (script finished, window closed, quit key).
struct RunEnded {
    int exitStatus = 0;
};

} // namespace zeb
