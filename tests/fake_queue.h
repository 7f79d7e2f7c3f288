// A fake `lp` client in a folder of its own, for the tests of the print queue: a shell body
// that may keep what it was given, refuse, fail or hang. The test's PATH holds that folder only
// (aloneOnPath), so that a print client installed on the machine is never the one found; the
// body finds its own tools through a PATH of its own. And the system's real client, in the same
// way alone on PATH, pointed at a print server that is not there.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "golden.h"
#include "system_helpers.h"

namespace zeb::test {

// A body that keeps each job it is given in a file of its own (received.1, received.2, ...).
// Clients run at the same time: each takes its number by making the file, which fails where
// another has made it already (noclobber), and then writes into the file it made (>|).
inline const char* const keepEachJob =
    "n=1; while ! (set -C; : > \"$OUT.$n\") 2>/dev/null; do n=$((n+1)); done; cat >| \"$OUT.$n\"";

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
        std::ofstream(lp) << "#!/bin/sh\nPATH=/usr/bin:/bin\nOUT='" << received.string() << "'\n"
                          << body << "\n";
        chmod(lp.c_str(), 0755);
    }
    FakeQueue(const FakeQueue&) = delete;
    FakeQueue& operator=(const FakeQueue&) = delete;
    ~FakeQueue() { std::filesystem::remove_all(folder); }

    // PATH holding this folder only, for the scope of what it returns.
    EnvironmentValue aloneOnPath() const { return EnvironmentValue("PATH", folder.string()); }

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

// Where the system's own `lp` is installed; empty where it is not.
inline std::filesystem::path systemClient()
{
    for (const char* folder : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        const std::filesystem::path lp = std::filesystem::path(folder) / "lp";
        if (access(lp.c_str(), X_OK) == 0) return lp;
    }
    return {};
}

// The system's `lp` alone on PATH (through a link in a folder of its own), and the print server
// it asks for a socket in that folder where none listens: nothing is printed, even on a machine
// that runs a print server. The real client then fails as it does wherever no server runs.
struct SystemQueueWithoutServer {
    FakeQueue queue{""}; // its folder, with no fake client in it
    EnvironmentValue path = queue.aloneOnPath();
    EnvironmentValue server{"CUPS_SERVER", (queue.folder / "no-server.sock").string()};
    explicit SystemQueueWithoutServer(const std::filesystem::path& client)
    {
        std::filesystem::create_symlink(client, queue.folder / "lp");
    }
};

} // namespace zeb::test
