// The course compiler on any source text. What it builds from a source it accepts must be read
// back by the course's own readers: the compiler never writes a file the program refuses.
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/scratch_file.h"
#include "platform/course_files.h"
#include "tools/course_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zeb;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> errors;
    std::vector<SetSource> sources(1);
    if (!parseCourseSource("fuzz.txt", text, sources[0], errors)) {
        if (errors.empty()) std::abort();
        return 0;
    }
    const std::vector<OutputFile> files = buildCourseFiles(sources, errors);
    if (!errors.empty()) return 0;
    for (const OutputFile& file : files) {
        fuzz::writeScratch(file.bytes.data(), file.bytes.size());
        std::string reason;
        bool ok = true;
        if (file.name.find("PGTBL") != std::string::npos) {
            std::vector<int16_t> room(maxPages * pageWords);
            ok = readTableFile(fuzz::scratchPath(), TableKind::pageTable, room, reason);
        } else if (file.name.find("DUTBL") != std::string::npos) {
            std::vector<int16_t> room(maxUnits * unitWords);
            ok = readTableFile(fuzz::scratchPath(), TableKind::unitTable, room, reason);
        } else if (file.name == "SCOREADU.CIM") {
            std::vector<std::optional<TextSet>> sets;
            ok = readTextLibrary(fuzz::scratchPath(), sets, reason);
        } else {
            std::array<uint8_t, 256> map{};
            ok = readDrawingModule(fuzz::scratchPath(), map, reason);
        }
        if (!ok) {
            std::fprintf(
                stderr, "the compiler wrote %s, which is refused: %s\n", file.name.c_str(), reason.c_str());
            std::abort();
        }
    }
    return 0;
}
