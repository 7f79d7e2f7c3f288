// Port writes and their effects, and the printer settings with their errors.
#include <gtest/gtest.h>

#include <filesystem>

#include "fake_host.h"
#include "golden.h"
#include "platform/errors.h"
#include "platform/ports.h"
#include "platform/printer.h"

namespace zeb {
namespace {

TEST(Ports, BlinkAndLockLights)
{
    Machine m;
    test::FakeHost host;
    test::attachFakeHost(m, host);
    outPort(m, 0x3D8, 0x09); // mode control without the blink bit
    EXPECT_FALSE(m.video.blinkEnabled);
    outPort(m, 0x3D8, 0x29);
    EXPECT_TRUE(m.video.blinkEnabled);
    inPort(m, 0x3DA); // resets the attribute controller's toggle
    outPort(m, 0x3C0, 0x30);
    outPort(m, 0x3C1, 0x00);
    EXPECT_FALSE(m.video.blinkEnabled);
    inPort(m, 0x3DA);
    outPort(m, 0x3C0, 0x30);
    outPort(m, 0x3C1, 0x08);
    EXPECT_TRUE(m.video.blinkEnabled);
    outPort(m, 0x60, 0xED);
    outPort(m, 0x60, 0x07);
    EXPECT_EQ(m.ports.lockLights, 7);
    outPort(m, 0x60, 0x02); // not after 0xED: no effect
    EXPECT_EQ(m.ports.lockLights, 7);
    EXPECT_EQ(host.trace.back(), "port 0x060 0x02");
    EXPECT_NE(std::find(host.trace.begin(), host.trace.end(), "lights 7"), host.trace.end());
}

TEST(Printer, DevicesAndFaults)
{
    struct Case {
        const char* setting;
        int error;
    };
    const Case cases[] = {
        {"none", deviceUnavailable},
        {"fault:timeout", deviceTimeout},
        {"fault:fault", deviceFault},
        {"fault:paper", outOfPaper},
        {"fault:unavailable", deviceUnavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        Machine m;
        test::FakeHost host;
        test::attachFakeHost(m, host);
        ASSERT_TRUE(parsePrinterSetting(c.setting, m.printer));
        try {
            printerLine(m, "x");
            ADD_FAILURE() << "no error";
        } catch (const ZebError& e) {
            EXPECT_EQ(e.number, c.error);
        }
    }
}

TEST(Printer, FileGetsUtf8LinesAndFormFeedsAndItsPathIsShownOnce)
{
    const std::string path = test::privateTempPath("zeb-printer-test.txt");
    std::filesystem::remove(path);
    Machine m;
    test::FakeHost host;
    test::attachFakeHost(m, host);
    ASSERT_TRUE(parsePrinterSetting("file:" + path, m.printer));
    printerLine(m, "10 PRINT \"\xC9\xCD\xBB\"");
    printerLine(m, "\f");
    EXPECT_EQ(test::readFile(path), "10 PRINT \"╔═╗\"\r\n\f\r\n");
    EXPECT_EQ(host.notices, std::vector<std::string>{"Printer output: " + path});
    m.printer.encoding = PrinterEncoding::cp437;
    printerLine(m, "\xC9");
    EXPECT_EQ(test::readFile(path).substr(test::readFile(path).size() - 3), "\xC9\r\n");
    ASSERT_TRUE(parsePrinterSetting("file:/nonexistent-folder/x.txt", m.printer));
    EXPECT_THROW(printerLine(m, "x"), ZebError);
}

// The host's own printer gets each printout whole: at its form feed, at its end, and at the end
// of the run; a host without one is Device Unavailable.
TEST(Printer, HostPrinterGetsWholePrintouts)
{
    Machine m;
    test::FakeHost host;
    test::attachFakeHost(m, host);
    static std::vector<std::string> printouts;
    printouts.clear();
    m.host.printout = [](void*, std::string_view text) { printouts.emplace_back(text); };
    m.printer.kind = PrinterKind::host;
    printerLine(m, "10 PRINT \"\xC9\"");
    printerLine(m, "20 END");
    EXPECT_TRUE(printouts.empty());
    endPrintout(m);
    printerLine(m, "page");
    printerLine(m, "\f");
    printerLine(m, "left over");
    flushPrinter(m);
    EXPECT_EQ(printouts,
        (std::vector<std::string>{"10 PRINT \"╔\"\r\n20 END\r\n", "page\r\n\f\r\n", "left over\r\n"}));
    m.host.printout = nullptr;
    try {
        printerLine(m, "x");
        ADD_FAILURE() << "no error";
    } catch (const ZebError& e) {
        EXPECT_EQ(e.number, deviceUnavailable);
    }
}

} // namespace
} // namespace zeb
