// A whole file as it is on disk, for any test; "" when it cannot be read. Apart from golden.h so
// that the tests of the course compiler, whose names clash with the course's, can have it too.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace zeb::test {

inline std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream all;
    all << file.rdbuf();
    return all.str();
}

} // namespace zeb::test
