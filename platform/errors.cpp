// Texts of the run-time error numbers.
#include "errors.h"

namespace zeb {

std::string errorText(int number)
{
    switch (number) {
    case illegalFunctionCall: return "Illegal function call";
    case deviceTimeout: return "Device Timeout";
    case deviceFault: return "Device Fault";
    case outOfPaper: return "Out of Paper";
    case fileNotFound: return "File not found";
    case deviceUnavailable: return "Device Unavailable";
    default: return "Error " + std::to_string(number);
    }
}

void raiseError(int number)
{
    throw ZebError{number};
}

} // namespace zeb
