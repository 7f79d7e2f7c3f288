// Every reader of the course's data files on the same input: the table file as both kinds, the
// text library and the drawing module. A refusal must leave the output empty; an acceptance
// must hold only what the format allows.
#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

#include "fuzz/scratch_file.h"
#include "platform/course_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zeb;
    fuzz::writeScratch(data, size);
    const std::string& path = fuzz::scratchPath();
    std::string reason;
    for (const TableKind kind : {TableKind::pageTable, TableKind::unitTable}) {
        std::vector<int16_t> room(
            kind == TableKind::pageTable ? maxPages * pageWords : maxUnits * unitWords, 7);
        const bool ok = readTableFile(path, kind, room, reason);
        if (!ok && reason.empty()) std::abort();
        for (const int16_t word : room) {
            if (!ok && word != 0) std::abort();
            if (kind == TableKind::pageTable && (word < 0 || word > maxUnits)) std::abort();
        }
    }
    std::vector<std::optional<TextSet>> sets;
    if (readTextLibrary(path, sets, reason)) {
        for (const auto& set : sets) {
            if (!set) continue;
            if (set->size() > maxUnits) std::abort();
            for (const std::string& text : *set)
                if (text.size() > maxTextBytes) std::abort();
        }
    }
    std::array<uint8_t, 256> map{};
    readDrawingModule(path, map, reason);
    return 0;
}
