// coursec: compiles the course's table-set sources into the data files of the course.
//
// Usage: coursec OUTDIR SOURCE...   (rows files named by the sources are read beside them)
// Writes C<N>PGTBL.COL/.MON and C<N>DUTBL.COL/.MON for the set of each source, SCOREADU.CIM with
// the texts of every set given and PRTSCNBT.CIM. With any fault in any source, it prints every
// fault as "file:line: message", writes nothing and exits with 1. Each file is written beside its
// final name and then renamed over it, so that a reader never sees half a file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/user_files.h"
#include "tools/course_compiler.h"

namespace {

// A source is a regular file of at most 16 MB (a folder, a FIFO or a device is refused).
bool readSource(const std::string& path, std::string& text, std::string& reason)
{
    std::vector<uint8_t> bytes;
    if (!zeb::readRegularFile(path, 16u << 20, bytes, reason)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::path partial = path;
    partial += ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) return false;
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) std::filesystem::remove(partial, error);
    return !error;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: coursec OUTDIR SOURCE...\n");
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    std::vector<std::string> errors;
    std::vector<zeb::SetSource> sources;
    for (int i = 2; i < argc; ++i) {
        std::string text, reason;
        if (!readSource(argv[i], text, reason)) {
            // As every fault: "file:line: message" (the reason starts with "file: ").
            const std::string path = argv[i];
            errors.push_back(path + ":1: cannot read the source: " + reason.substr(path.size() + 2));
            continue;
        }
        // A source's rows files lie in its own folder.
        const std::filesystem::path folder = std::filesystem::path(argv[i]).parent_path();
        const zeb::RowsFileReader readRows = [&folder](
                                                 const std::string& name) -> std::optional<std::string> {
            std::string rows, reason;
            if (!readSource((folder / name).string(), rows, reason)) return std::nullopt;
            return rows;
        };
        zeb::parseCourseSource(argv[i], text, sources.emplace_back(), errors, readRows);
    }
    std::vector<zeb::OutputFile> files;
    if (errors.empty()) files = zeb::buildCourseFiles(sources, errors);
    if (!errors.empty()) {
        for (const std::string& error : errors) std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    std::error_code error;
    std::filesystem::create_directories(outDir, error);
    for (const zeb::OutputFile& file : files) {
        if (!writeFile(outDir / file.name, file.bytes)) {
            std::fprintf(stderr, "coursec: cannot write %s\n", (outDir / file.name).c_str());
            return 1;
        }
    }
    return 0;
}
