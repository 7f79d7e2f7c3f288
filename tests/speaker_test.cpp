// Music strings as tones (pitch and whole 1/32-tick lengths) and the tone queue's timing.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "platform/errors.h"
#include "platform/music.h"
#include "platform/speaker.h"

namespace zeb {
namespace {

std::string tonesText(const std::vector<MusicStep>& steps)
{
    std::string text;
    for (const MusicStep& s : steps) {
        if (!text.empty()) text += ' ';
        if (s.kind == MusicStep::modeChange) {
            text += s.mode == MusicMode::background ? "MB" : "MF";
        } else {
            text += std::to_string(s.tone.frequencyHz) + "/" + std::to_string(s.tone.thirtySeconds);
        }
    }
    return text;
}

TEST(Music, PitchesAndLengths)
{
    struct Case {
        const char* music;
        const char* tones; // frequency/length in 1/32 ticks
    };
    const Case cases[] = {
        // 139776 / (120 x 4) = 291 thirty-seconds: 7/8 sounding (254), the rest silent (37)
        {"C", "1047/254 32767/37"},
        {"o2 a", "440/254 32767/37"},
        {"O6 B", "7902/254 32767/37"},
        {"O0 C", "65/254 32767/37"},
        {"C#", "1109/254 32767/37"},
        {"L8 C.", "1047/190 32767/28"}, // dotted: 218 = 139776 x 3 / (2 x 960)
        {"T255 L64 C", "1047/7 32767/1"},
        {"P4", "32767/291"},
        {"P8.", "32767/218"},
        {"T60 L1 G", "1568/2037 32767/292"}, // 139776 / 60 = 2329.6: the remainder dropped
        {"MB C ; MF", "MB 1047/254 32767/37 MF"},
        {"c d", "1047/254 32767/37 1175/254 32767/37"},
        {"C8", "1047/126 32767/19"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music);
        MusicDefaults defaults;
        EXPECT_EQ(tonesText(parseMusic(c.music, defaults)), c.tones);
    }
}

TEST(Music, OutOfRangeValuesAreIllegalFunctionCalls)
{
    for (const char* music : {"O7", "L0", "L65", "T31", "T256", "P0", "X", "M", "MX", "O"}) {
        SCOPED_TRACE(music);
        MusicDefaults defaults;
        EXPECT_THROW(parseMusic(music, defaults), ZebError);
    }
}

TEST(Music, SettingsCarryOverToTheNextString)
{
    MusicDefaults defaults;
    parseMusic("O2 L8 T60", defaults);
    EXPECT_EQ(tonesText(parseMusic("A", defaults)), "440/254 32767/37");
}

struct SpeakerTest : ::testing::Test {
    Machine m;
    test::FakeHost host;
    void SetUp() override { test::attachFakeHost(m, host); }
};

TEST_F(SpeakerTest, ForegroundToneWaitsForTheOneBefore)
{
    tone(m, 75, 1);
    const int64_t firstStart = host.nowNanos;
    tone(m, restFrequency, 1); // a rest holds the next tone back a tick
    tone(m, 440, 0.5);
    EXPECT_GE(host.nowNanos - firstStart, 2 * thirtySecondsToNanos(32));
    EXPECT_EQ(test::tonesOf(host), (std::vector<std::string>{"75 1", "32767 1", "440 0.5"}));
}

TEST_F(SpeakerTest, BackgroundQueueReturnsAtOnceAndStopDiscardsIt)
{
    playMusic(m, "MB L64 CDEFGAB CDEFGAB");
    EXPECT_LT(host.nowNanos, thirtySecondsToNanos(32)); // much less than one note's time
    EXPECT_TRUE(speakerBusy(m));
    tone(m, 37, 0);
    EXPECT_FALSE(speakerBusy(m));
    EXPECT_EQ(host.trace.back(), "stop");
    EXPECT_EQ(m.speaker.musicMode, MusicMode::background); // MB stays for the rest of the run
}

TEST_F(SpeakerTest, DurationsAreKeptToWholeThirtySecondsOfATick)
{
    tone(m, 500, 1.9); // 60.8 thirty-seconds: 60 kept
    EXPECT_EQ(test::tonesOf(host).back(), "500 1.875");
    EXPECT_EQ(ticksText(1), "0.03125");
    EXPECT_EQ(ticksText(64), "2");
}

} // namespace
} // namespace zeb
