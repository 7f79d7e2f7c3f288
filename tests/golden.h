// Golden files: expected screens and traces kept under tests/golden. A mismatch prints a
// unified diff; ZEB_UPDATE_GOLDEN=1 rewrites the files for an intended change, to be reviewed
// by reading the diff before committing.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "app/session.h"
#include "platform/clock.h"
#include "read_file.h"

namespace zeb::test {

// A path in the test's temporary folder that no other test process uses: CTest runs tests
// in parallel, each in a process of its own.
inline std::string privateTempPath(const std::string& name)
{
    return ::testing::TempDir() + "/" + name + "-" + std::to_string(getpid());
}

inline void expectGolden(const std::string& name, const std::string& actual)
{
    const std::string path = std::string(ZEB_TEST_DIR) + "/golden/" + name;
    const char* update = std::getenv("ZEB_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    const std::string expected = readFile(path);
    if (expected == actual) return;
    const std::string actualPath = ::testing::TempDir() + "/" + name + ".actual";
    std::ofstream(actualPath, std::ios::binary) << actual;
    std::string diff;
    const std::string command = "diff -u '" + path + "' '" + actualPath + "' | head -80";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) diff += buffer;
        pclose(pipe);
    }
    ADD_FAILURE() << "golden file " << name << " differs (ZEB_UPDATE_GOLDEN=1 to accept):\n" << diff;
}

// Options of a headless test run: fixed clock, the build's data, no printer unless given.
inline Options headlessOptions()
{
    Options options;
    options.host = HostKind::headless;
    options.dataDirectory = ZEB_BUILD_DATA_DIR;
    options.clockGiven = true;
    options.clockCivilSeconds = civilSeconds(1985, 3, 14, 10, 0, 0);
    options.printer = "none";
    return options;
}

// A headless test run that starts on a page of a section, as --start does.
inline Options pageOptions(int section, int page, DisplayKind display = DisplayKind::colour80)
{
    Options options = headlessOptions();
    options.startSection = section;
    options.startPage = page;
    options.display = display;
    return options;
}

// A run's screens and trace against the golden files `name`.screens and `name`.trace.
inline void expectGoldenRun(const std::string& name, const HeadlessResult& run)
{
    expectGolden(name + ".screens", run.screens);
    expectGolden(name + ".trace", run.trace);
}

// A headless run that must end well, its screens and trace kept as the golden files `name`.screens
// and `name`.trace.
inline HeadlessResult runAndKeep(const std::string& name, const Options& options, const std::string& script)
{
    const HeadlessResult run = runHeadlessScript(options, script);
    EXPECT_EQ(run.status, 0) << run.errors << run.screens;
    expectGoldenRun(name, run);
    return run;
}

} // namespace zeb::test
