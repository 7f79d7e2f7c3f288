// The readers take a path: each input is written to one private file of the process first.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace zeb::fuzz {

inline const std::string& scratchPath()
{
    static const std::string path = [] {
        char pattern[] = "/tmp/zeb-fuzz-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0) std::abort();
        close(fd);
        return std::string(pattern);
    }();
    return path;
}

inline void writeScratch(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(scratchPath().c_str(), "wb");
    if (!file) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

} // namespace zeb::fuzz
