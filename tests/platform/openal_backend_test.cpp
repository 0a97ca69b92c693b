// Sound rendered into memory through a loopback device, and the silent backend's bookkeeping.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cmath>

#include "platform/audio/openal_backend.h"
#include "platform/object/engine.h"

using namespace zv;

namespace {
// Renders OpenAL output into memory and checks its pitch and loudness with simple sample
// arithmetic. The loopback fixture makes a context current, wraps it in a backend and registers
// that backend before a source plays; each test then pulls samples and measures them. Playback
// there advances by the samples requested, while the silent test at the end waits on real time.
// Clips, context and measurements share this one rate, so a sample index converts directly to
// seconds.
constexpr int kRate = 44100;

std::vector<float> sine(double hz, double seconds) {
    std::vector<float> v(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(0.8 * std::sin(2 * M_PI * hz * static_cast<double>(i) / kRate));
    return v;
}

// Rising zero crossings over the buffer, as a frequency.
double frequency(const std::vector<float>& s) {
    int first = -1, last = -1, count = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++count;
        }
    // N crossings enclose N - 1 periods: crossings at 100, 200 and 300 give 2 * 44100 / 200 = 441
    // Hz. Fewer than two give 0, which also avoids dividing by zero when first equals last.
    return count > 1 ? (count - 1) * static_cast<double>(kRate) / (last - first) : 0;
}
}  // namespace

class Loopback : public ::testing::Test {
  protected:
    void SetUp() override {
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        // A skip here also bypasses the test body, but TearDown still runs, hence its null checks
        // on context and device.
        if (!open || !render) GTEST_SKIP() << "no loopback device";
        device = open(nullptr);
        ASSERT_NE(device, nullptr);
        // Mono float output makes one sample frame exactly one float, so renderSeconds can pass
        // its vector's size as the frame count. The trailing 0 ends the list.
        ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                          ALC_MONO_SOFT,
                          ALC_FORMAT_TYPE_SOFT,
                          ALC_FLOAT_SOFT,
                          ALC_FREQUENCY,
                          kRate,
                          0};
        context = alcCreateContext(device, attrs);
        ASSERT_NE(context, nullptr);
        alcMakeContextCurrent(context);
        AudioListener::setVolume(1);  // a game scene run earlier in this process may have changed them
        AudioListener::setPaused(false);
        backend = OpenAlBackend::useCurrentContext();
        setAudioBackend(backend.get());
        source = Object::create("speaker")->addComponent<AudioSource>();
    }
    void TearDown() override {
        // Teardown order matters: objects go while the backend is still registered, the raw
        // pointer is cleared before the backend is freed, and the context outlives both. The
        // device comes last because it cannot be closed while it still has a context.
        engine.destroyEverything();
        setAudioBackend(nullptr);
        backend.reset();
        alcMakeContextCurrent(nullptr);
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
    }
    std::vector<float> renderSeconds(double s) {
        std::vector<float> out(static_cast<size_t>(s * kRate));
        render(device, out.data(), static_cast<ALCsizei>(out.size()));
        return out;
    }
    Engine engine;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::unique_ptr<OpenAlBackend> backend;
    AudioSource* source = nullptr;
};

TEST_F(Loopback, PitchScalesTheFrequencyAndFollowsDirectWrites) {
    ASSERT_FALSE(backend->silent());
    // One second of 440 Hz holds whole cycles, so the loop joins without a phase jump that would
    // disturb the crossing count.
    backend->addClip("tone", sine(440, 1.0), kRate);
    source->clip = {"tone"};
    source->loop = true;
    source->pitch = 1.5f;
    source->play();
    EXPECT_NEAR(frequency(renderSeconds(0.5)), 660, 3);
    source->pitch = 0.5f;  // written as game code does, picked up by the frame sync
    backend->frame();
    renderSeconds(0.05);  // let the mixer settle on the new pitch
    EXPECT_NEAR(frequency(renderSeconds(0.5)), 220, 3);
}

TEST_F(Loopback, MuteAndListenerPauseSilenceTheOutput) {
    backend->addClip("tone", sine(440, 1.0), kRate);
    source->clip = {"tone"};
    source->loop = true;
    source->play();
    auto peak = [&] {
        float m = 0;
        for (float v : renderSeconds(0.2))
            m = std::max(m, std::fabs(v));
        return m;
    };
    EXPECT_GT(peak(), 0.3f);
    // No frame() call follows in this test, so the setters themselves have to reach the mixer.
    source->setMute(true);
    // Discards 50 ms, so the tail of the change is not counted in the peak.
    renderSeconds(0.05);
    EXPECT_LT(peak(), 0.01f);
    // Unmuted before pausing, so the next silence can only come from the listener pause.
    source->setMute(false);
    AudioListener::setPaused(true);
    renderSeconds(0.05);
    EXPECT_LT(peak(), 0.01f);
    AudioListener::setPaused(false);
    EXPECT_GT(peak(), 0.3f) << "unpausing resumes the looping source";
}

TEST_F(Loopback, AFinishedClipMarksItsSourceStopped) {
    source->clip = {"click"};
    source->play();
    ASSERT_TRUE(source->isPlaying());
    // Rendering moves the clip past its end; frame() then lets the source's state catch up.
    renderSeconds(0.2);
    backend->frame();
    EXPECT_FALSE(source->isPlaying());
}

TEST(AudioClips, EveryKnownClipIsSynthesisedAudibleAndInRange) {
    for (const std::string& name : knownClips()) {
        auto s = synthesizeClip(name, kRate);
        // More than 441 samples, which is over 10 ms at this rate.
        ASSERT_GT(s.size(), static_cast<size_t>(kRate / 100)) << name;
        float peak = 0;
        for (float v : s)
            peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.05f) << name;
        EXPECT_LE(peak, 1.0f) << name;
    }
}

TEST(SilentAudio, KeepsTimeWithoutADevice) {
    // With no current context the backend comes up silent.
    alcMakeContextCurrent(nullptr);
    Engine engine;
    auto backend = OpenAlBackend::useCurrentContext();
    ASSERT_TRUE(backend->silent());
    setAudioBackend(backend.get());
    auto* src = Object::create("speaker")->addComponent<AudioSource>();
    src->clip = {"click"};
    src->play();
    EXPECT_TRUE(src->isPlaying());
    // Each pass sleeps about 1 ms, so the cap makes a source that never stops fail the test
    // instead of hanging it.
    for (int i = 0; i < 2000 && src->isPlaying(); ++i) {  // the click lasts 30 ms of real time
        backend->frame();
        struct timespec ts {
            0, 1000000
        };
        nanosleep(&ts, nullptr);
    }
    EXPECT_FALSE(src->isPlaying());
    engine.destroyEverything();
    setAudioBackend(nullptr);
}
