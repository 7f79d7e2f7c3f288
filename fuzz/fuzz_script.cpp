// The headless host's script parser on any text: it accepts or refuses with a reason, never
// more.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<zeb::ScriptStep> steps;
    std::string error;
    if (!zeb::parseScript(text, steps, error) && error.empty()) std::abort();
    return 0;
}
