// The speaker on the audio timeline: tones and music strings come out with their frequency and a
// length exact to the sample, foreground notes follow each other without gaps, tone(f, 0) cuts
// off at once, and high notes carry no aliases. First on the renderer alone (a host whose every
// poll is one audio callback), then through SDL's disk audio driver, a real device thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/host/audio.h"
#include "platform/host/realtime.h"
#include "platform/speaker.h"
#include "system_helpers.h"

namespace zeb {
namespace {

constexpr double sampleRate = audioSampleRate;
const int rampFrames = static_cast<int>(std::lround(audioRampSeconds * sampleRate));

// Samples of a duration in 1/32 ticks, as a real number: the length the audio must match.
double exactSamples(int64_t thirtySeconds)
{
    return thirtySeconds * 2048.0 * sampleRate / 1193180.0;
}

// A run of sound between silences (exact zeros: the renderer's silence is 0).
struct Burst {
    int64_t first = 0; // first sample not 0
    int64_t last = 0; // last sample not 0
    double frequencyHz = 0;
    // The tone's own length: the start's first sample is 0 (phase 0) and the stop's ramp runs
    // rampFrames - 1 samples past the tone's end.
    double soundingSamples() const { return static_cast<double>(last - first + 1) - rampFrames + 2; }
};

double frequencyOf(const std::vector<float>& s, int64_t from, int64_t to)
{
    double firstCrossing = -1, lastCrossing = -1;
    int crossings = 0;
    for (int64_t i = from; i + 1 < to; ++i) {
        if (s[i] < 0 && s[i + 1] >= 0) {
            const double at = i + s[i] / (s[i] - s[i + 1]);
            if (firstCrossing < 0) firstCrossing = at;
            lastCrossing = at;
            ++crossings;
        }
    }
    return crossings < 2 ? 0 : (crossings - 1) * sampleRate / (lastCrossing - firstCrossing);
}

std::vector<Burst> burstsOf(const std::vector<float>& s)
{
    std::vector<Burst> bursts;
    constexpr int quietRun = 32; // zeros in a row that end a burst
    int64_t i = 0;
    const auto n = static_cast<int64_t>(s.size());
    while (i < n) {
        while (i < n && s[i] == 0) ++i;
        if (i >= n) break;
        Burst b;
        b.first = i;
        int64_t zeros = 0;
        for (; i < n && zeros < quietRun; ++i) {
            if (s[i] == 0) {
                ++zeros;
            } else {
                zeros = 0;
                b.last = i;
            }
        }
        b.frequencyHz = frequencyOf(s, b.first + rampFrames, b.last - rampFrames);
        bursts.push_back(b);
    }
    return bursts;
}

// Power at one frequency (Hann window), for the spectrum checks.
double powerAt(const std::vector<float>& s, int64_t from, int64_t count, double frequencyHz)
{
    const double w = 2 * M_PI * frequencyHz / sampleRate;
    double re = 0, im = 0;
    for (int64_t i = 0; i < count; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / (count - 1));
        re += hann * s[from + i] * std::cos(w * i);
        im -= hann * s[from + i] * std::sin(w * i);
    }
    return re * re + im * im;
}

// A host whose every poll is one audio callback: the course answers the audio thread at once,
// and machine time is the audio played so far.
struct CallbackHost {
    AudioDevice device;
    std::vector<float> samples;
    std::vector<std::string> tones; // the trace's tone lines
    int frames = audioBufferFrames;
    int polls = 0;
};

struct AudioTimelineTest : ::testing::Test {
    Machine m;
    CallbackHost host;
    void SetUp() override
    {
        m.host.self = &host;
        m.host.poll = [](void* self, Machine& machine, int idlePolls) {
            auto& h = *static_cast<CallbackHost*>(self);
            if (idlePolls == 0) return; // the course is busy: no time passes
            if (++h.polls > 200'000) throw std::runtime_error("the speaker never got done");
            const size_t at = h.samples.size();
            h.samples.resize(at + h.frames);
            renderAudio(h.device, &h.samples[at], h.frames);
            audioPoll(machine, h.device, 0);
        };
        m.host.nowNanos = [](void* self) {
            return static_cast<int64_t>(static_cast<CallbackHost*>(self)->samples.size() * 1e9 / sampleRate);
        };
        m.host.trace = [](void* self, std::string_view kind, std::string_view arguments) {
            if (kind == "tone") static_cast<CallbackHost*>(self)->tones.emplace_back(arguments);
        };
        AudioSettings settings;
        settings.volume = 100;
        startAudioTimeline(m, settings, host.device);
    }
    void playOut(int extraBuffers = 20)
    {
        while (speakerBusy(m)) pollHost(m);
        for (int i = 0; i < extraBuffers; ++i) pollHost(m);
    }
};

TEST_F(AudioTimelineTest, ForegroundNotesFollowEachOtherToTheSample)
{
    playMusic(m, "T120 O3 L8 C E G");
    playOut();
    const std::vector<Burst> bursts = burstsOf(host.samples);
    ASSERT_EQ(bursts.size(), 3u);
    // L8 at T120: 145 thirty-seconds a note, 126 of them sounding.
    const double expectedHz[] = {523, 659, 784};
    for (size_t i = 0; i < bursts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(bursts[i].frequencyHz, expectedHz[i], 0.5);
        EXPECT_NEAR(bursts[i].soundingSamples(), exactSamples(126), 2);
        if (i > 0) {
            EXPECT_NEAR(static_cast<double>(bursts[i].first - bursts[i - 1].first), exactSamples(145), 1);
        }
    }
    EXPECT_EQ(host.tones,
        (std::vector<std::string>{
            "523 3.9375", "32767 0.59375", "659 3.9375", "32767 0.59375", "784 3.9375", "32767 0.59375"}));
}

TEST_F(AudioTimelineTest, ShortTonesCarryTheirFractionsInTheBackground)
{
    // 300 tones of 1/32 tick (82.4 samples each): rounding each to whole samples would lose
    // 120 samples; carried, the whole run is exact.
    playMusic(m, "MB");
    for (int i = 0; i < 300; ++i) tone(m, 440, 1.0 / 32);
    playOut();
    const std::vector<Burst> bursts = burstsOf(host.samples);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(bursts[0].soundingSamples(), exactSamples(300), 2);
    EXPECT_NEAR(bursts[0].frequencyHz, 440, 0.5);
}

// tone(37, 0) at several moments of a long tone: whatever the audio thread has taken is cut at
// the next callback, the tail it already counts as finished (so that the course may queue the
// next tone in time) and a next tone it has taken included.
struct StopMoment {
    const char* name;
    void (*lead)(Machine& m); // returns when the stop comes
};

void PrintTo(const StopMoment& moment, std::ostream* out)
{
    *out << moment.name;
}

struct AudioStopTest : AudioTimelineTest, ::testing::WithParamInterface<StopMoment> { };

TEST_P(AudioStopTest, StoppingCutsOffAtOnce)
{
    GetParam().lead(m);
    const auto stoppedAt = static_cast<int64_t>(host.samples.size());
    tone(m, 37, 0);
    EXPECT_FALSE(speakerBusy(m));
    playOut();
    const std::vector<Burst> bursts = burstsOf(host.samples);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(bursts[0].frequencyHz, 440, 0.5);
    // The tone still had more than the ramp to play ...
    EXPECT_GT(static_cast<double>(bursts[0].first) + exactSamples(18 * 32), stoppedAt + rampFrames);
    // ... and the callback after the stop ramps down from its first sample.
    EXPECT_GE(bursts[0].last, stoppedAt - 1);
    EXPECT_LE(bursts[0].last, stoppedAt + rampFrames);
}

const StopMoment stopMoments[] = {
    {"WhileItSounds",
        [](Machine& m) {
            tone(m, 440, 18); // a second, returning while it sounds
            for (int i = 0; i < 10; ++i) pollHost(m);
        }},
    {"InTheTailCountedAsFinished",
        [](Machine& m) {
            tone(m, 440, 18);
            while (speakerBusy(m)) pollHost(m);
        }},
    {"WithTheNextToneWaiting",
        [](Machine& m) {
            tone(m, 440, 18);
            tone(m, 660, 18); // queued as soon as the first counts as finished
        }},
    {"WithTheNextToneTaken",
        [](Machine& m) {
            tone(m, 440, 18);
            tone(m, 660, 18);
            while (!m.speaker.queue.empty()) pollHost(m); // one thread: no lock needed
        }},
};

INSTANTIATE_TEST_SUITE_P(Moments, AudioStopTest, ::testing::ValuesIn(stopMoments),
    [](const ::testing::TestParamInfo<StopMoment>& info) { return std::string(info.param.name); });

TEST_F(AudioTimelineTest, SquareWaveWithoutAliases)
{
    tone(m, 7902, 9); // O6 B, half a second
    playOut();
    tone(m, 110, 9);
    playOut();
    const std::vector<Burst> bursts = burstsOf(host.samples);
    ASSERT_EQ(bursts.size(), 2u);
    const int64_t window = 16384;
    const int64_t high = bursts[0].first + 2000, low = bursts[1].first + 2000;
    const double fundamental = powerAt(host.samples, high, window, 7902);
    // A naive square's 5th, 7th and 9th harmonics fold back to 8490, 7314 and 9078 Hz.
    for (double alias : {8490.0, 7314.0, 9078.0}) {
        SCOPED_TRACE(alias);
        EXPECT_LT(powerAt(host.samples, high, window, alias), fundamental * 1e-6);
    }
    // The low note is a square wave: odd harmonics at 1/h of the fundamental, no even ones.
    const double base = powerAt(host.samples, low, window, 110);
    EXPECT_NEAR(std::sqrt(powerAt(host.samples, low, window, 330) / base), 1.0 / 3, 0.02);
    EXPECT_NEAR(std::sqrt(powerAt(host.samples, low, window, 550) / base), 1.0 / 5, 0.02);
    EXPECT_LT(powerAt(host.samples, low, window, 220), base * 1e-6);
}

// A timeline that takes the speaker over from the clock (a device opened beside the course):
// the tone the clock sounds goes on for the rest of its length, and the queue follows exactly at
// its end.
TEST(AudioHandOver, TheToneTheClockSoundsGoesOnForTheRestOfItsLength)
{
    Machine m;
    AudioDevice device;
    const int64_t toneEnd = thirtySecondsToNanos(18 * 32);
    m.speaker.sounding = true;
    m.speaker.current = {440, 18 * 32};
    m.speaker.currentEndNanos = toneEnd;
    m.speaker.queue = {{restFrequency, 32}, {660, 32}};
    const int64_t handOver = 400'000'000;
    AudioSettings settings;
    settings.volume = 100;
    prepareAudioTimeline(m, settings, device);
    startPreparedTimeline(m, device, handOver);
    std::vector<float> samples(200 * audioBufferFrames);
    for (size_t at = 0; at < samples.size(); at += audioBufferFrames)
        renderAudio(device, &samples[at], audioBufferFrames);
    const std::vector<Burst> bursts = burstsOf(samples);
    ASSERT_EQ(bursts.size(), 2u);
    const double rest = (toneEnd - handOver) * sampleRate / 1e9;
    EXPECT_NEAR(bursts[0].frequencyHz, 440, 0.5);
    EXPECT_NEAR(bursts[0].soundingSamples(), rest, 3);
    EXPECT_NEAR(bursts[1].frequencyHz, 660, 0.5);
    EXPECT_NEAR(static_cast<double>(bursts[1].first), rest + exactSamples(32), 3);
}

// --- through an SDL device ---------------------------------------------------------------

// A real-time host that sleeps in its polls until the audio thread wakes it, as the window does.
struct SleepingHost {
    RealtimeClock clock;
    AudioDevice device;
    std::vector<std::string> notices;
    std::mutex lock;
    std::condition_variable woken;
    bool wakeUp = false;
};

void attachSleepingHost(Machine& m, SleepingHost& h)
{
    m.host.self = &h;
    m.host.poll = [](void* self, Machine& machine, int idlePolls) {
        auto& host = *static_cast<SleepingHost*>(self);
        if (audioPoll(machine, host.device, realtimeNanos(host.clock))) return;
        if (idlePolls < idlePollsBeforeSleep) return;
        const int64_t now = realtimeNanos(host.clock);
        const int millis = waitMillis(now, idleWakeNanos(machine, now, !audioIsOpen(host.device)));
        std::unique_lock guard(host.lock);
        host.woken.wait_for(guard, std::chrono::milliseconds(millis), [&] { return host.wakeUp; });
        host.wakeUp = false;
    };
    m.host.nowNanos = [](void* self) { return realtimeNanos(static_cast<SleepingHost*>(self)->clock); };
    m.host.notice = [](void* self, std::string_view text) {
        static_cast<SleepingHost*>(self)->notices.emplace_back(text);
    };
}

AudioSettings wakingSettings(SleepingHost& host)
{
    AudioSettings settings;
    settings.volume = 100;
    settings.wake = [](void* context) {
        auto& h = *static_cast<SleepingHost*>(context);
        {
            std::lock_guard guard(h.lock);
            h.wakeUp = true;
        }
        h.woken.notify_one();
    };
    settings.wakeContext = &host;
    settings.noDeviceNotice = "no sound device";
    return settings;
}

using test::EnvironmentValue;

// Runs `play` on a machine whose speaker plays through SDL's disk audio driver, and returns the
// samples written: all that `play` made sound, and a tail of four buffers after it.
template <typename Play> std::vector<float> playThroughDiskDriver(Play play, bool beside = false)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zeb_audio_" + std::to_string(getpid()) + ".raw");
    EnvironmentValue driver("SDL_AUDIODRIVER", "disk");
    EnvironmentValue output("SDL_DISKAUDIOFILE", file.string());
    Machine m;
    SleepingHost host;
    attachSleepingHost(m, host);
    const AudioSettings settings = wakingSettings(host);
    if (beside) {
        startOpeningAudio(m, settings, host.device);
    } else if (!openAudio(m, settings, host.device)) {
        ADD_FAILURE() << host.device.error;
        return {};
    }
    play(m);
    EXPECT_TRUE(audioIsOpen(host.device));
    EXPECT_TRUE(host.notices.empty());
    // The driver writes each buffer as it plays it: wait until the tail is in the file.
    const auto written = [&] {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(file, error);
        return error ? 0 : static_cast<int64_t>(bytes / sizeof(float));
    };
    const int64_t atTheEnd = written();
    EXPECT_TRUE(test::waitFor([&] { return written() >= atTheEnd + 4 * audioBufferFrames; },
        std::chrono::seconds(5), std::chrono::milliseconds(5)));
    closeAudio(host.device);

    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    float value = 0;
    while (in.read(reinterpret_cast<char*>(&value), sizeof value)) samples.push_back(value);
    std::filesystem::remove(file);
    return samples;
}

TEST(AudioDevice, DiskDriverPlaysToneAndMusicExactly)
{
    const std::vector<float> samples = playThroughDiskDriver([](Machine& m) {
        tone(m, 75, 1);
        while (speakerBusy(m)) pollHost(m);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        playMusic(m, "T150 O2 L8 G O3 C E");
        while (speakerBusy(m)) pollHost(m);
    });
    const std::vector<Burst> bursts = burstsOf(samples);
    ASSERT_EQ(bursts.size(), 4u);
    // 75 Hz for one tick: 32 thirty-seconds.
    EXPECT_NEAR(bursts[0].frequencyHz, 75, 0.5);
    EXPECT_NEAR(bursts[0].soundingSamples(), exactSamples(32), 3);
    // L8 at T150: 116 thirty-seconds a note (139776 / 1200), 101 sounding (7/8).
    const double expectedHz[] = {392, 523, 659};
    for (size_t i = 1; i < bursts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(bursts[i].frequencyHz, expectedHz[i - 1], 0.5);
        EXPECT_NEAR(bursts[i].soundingSamples(), exactSamples(101), 3);
        if (i > 1) {
            EXPECT_NEAR(static_cast<double>(bursts[i].first - bursts[i - 1].first), exactSamples(116), 3);
        }
    }
}

TEST(AudioDevice, DiskDriverStopCutsTheTailAlreadyCountedAsFinished)
{
    // The course sees the tone finished while the device thread still has between one and two
    // buffers of it to play; the stop that follows at once must cut there, at the next callback.
    const std::vector<float> samples = playThroughDiskDriver([](Machine& m) {
        tone(m, 440, 18);
        while (speakerBusy(m)) pollHost(m);
        tone(m, 37, 0);
    });
    const std::vector<Burst> bursts = burstsOf(samples);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(bursts[0].frequencyHz, 440, 0.5);
    const double full = exactSamples(18 * 32);
    const double cut = full - bursts[0].soundingSamples();
    // Cut at most two buffers before the end (the stop came no earlier), and well short of it.
    EXPECT_LE(cut, 2 * audioBufferFrames + 3);
    EXPECT_GE(cut, audioBufferFrames / 2) << "the tail played out";
}

// Opened beside the course, the device takes the speaker from the clock: what it plays of the
// first tone is its rest (all of it when the device came first), never more, and the tones after
// it are whole.
TEST(AudioDevice, OpenedBesideTheCourseItTakesTheSpeakerFromTheClock)
{
    const std::vector<float> samples = playThroughDiskDriver(
        [&](Machine& m) {
            tone(m, 440, 9);
            while (speakerBusy(m)) pollHost(m);
            tone(m, restFrequency, 1);
            tone(m, 660, 9);
            while (speakerBusy(m)) pollHost(m);
        },
        true);
    const std::vector<Burst> bursts = burstsOf(samples);
    ASSERT_FALSE(bursts.empty());
    EXPECT_NEAR(bursts.back().frequencyHz, 660, 0.5);
    EXPECT_NEAR(bursts.back().soundingSamples(), exactSamples(9 * 32), 3);
    if (bursts.size() == 2) {
        EXPECT_NEAR(bursts[0].frequencyHz, 440, 0.5);
        EXPECT_LE(bursts[0].soundingSamples(), exactSamples(9 * 32) + 3);
    }
}

TEST(AudioDevice, WithoutADeviceBesideTheCourseTheClockPlaysAndTheNoticeComesOnce)
{
    EnvironmentValue driver("SDL_AUDIODRIVER", "no-such-driver");
    Machine m;
    SleepingHost host;
    attachSleepingHost(m, host);
    startOpeningAudio(m, wakingSettings(host), host.device);
    const int64_t start = realtimeNanos(host.clock);
    tone(m, 75, 1);
    tone(m, 75, 1);
    while (speakerBusy(m)) pollHost(m);
    EXPECT_GE(realtimeNanos(host.clock) - start, 2 * thirtySecondsToNanos(32));
    EXPECT_TRUE(test::waitFor(
        [&] {
            pollHost(m);
            return !host.notices.empty();
        },
        std::chrono::seconds(5), std::chrono::milliseconds(5)));
    for (int i = 0; i < 10; ++i) pollHost(m);
    EXPECT_EQ(host.notices, std::vector<std::string>{"no sound device"});
    EXPECT_FALSE(audioIsOpen(host.device));
}

TEST(AudioDevice, WithoutADeviceTheClockPlays)
{
    EnvironmentValue driver("SDL_AUDIODRIVER", "no-such-driver");
    Machine m;
    SleepingHost host;
    attachSleepingHost(m, host);
    EXPECT_FALSE(openAudio(m, AudioSettings{}, host.device));
    EXPECT_FALSE(host.device.error.empty());
    EXPECT_FALSE(audioIsOpen(host.device));
    const int64_t start = realtimeNanos(host.clock);
    tone(m, 75, 1);
    tone(m, 75, 1); // waits for the first on the clock
    const int64_t waited = realtimeNanos(host.clock) - start;
    EXPECT_GE(waited, thirtySecondsToNanos(32));
    EXPECT_LT(waited, thirtySecondsToNanos(32) + 30'000'000);
}

} // namespace
} // namespace zeb
