// A fake `lp` client in a folder of its own, for the tests of the print queue: a shell body
// that may keep what it was given, refuse, fail or hang. PATH must name the folder first.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "golden.h"

namespace zeb::test {

// A body that keeps each job it is given in a file of its own (received.1, received.2, ...).
inline const char* const keepEachJob =
    "n=1; while [ -e \"$OUT.$n\" ]; do n=$((n+1)); done; cat > \"$OUT.$n\"";

struct FakeQueue {
    std::filesystem::path folder;
    std::filesystem::path received; // $OUT in the body
    explicit FakeQueue(const std::string& body)
    {
        folder = privateTempPath("zeb-fake-lp-" + std::to_string(counter()++));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        received = folder / "received";
        if (body.empty()) return; // no client at all
        const std::filesystem::path lp = folder / "lp";
        std::ofstream(lp) << "#!/bin/sh\nOUT='" << received.string() << "'\n" << body << "\n";
        chmod(lp.c_str(), 0755);
    }
    FakeQueue(const FakeQueue&) = delete;
    FakeQueue& operator=(const FakeQueue&) = delete;
    ~FakeQueue() { std::filesystem::remove_all(folder); }

    // The jobs a keepEachJob client was given so far, in order.
    std::vector<std::string> jobs() const
    {
        std::vector<std::string> all;
        for (int n = 1;; ++n) {
            const std::string path = received.string() + "." + std::to_string(n);
            if (!std::filesystem::exists(path)) return all;
            all.push_back(readFile(path));
        }
    }

    static int& counter()
    {
        static int n = 0;
        return n;
    }
};

} // namespace zeb::test
