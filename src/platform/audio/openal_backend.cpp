/*
 * Synthesises the known clips as sample arrays and plays them through OpenAL, or keeps time with a
 * clock alone when there is no AL context. An AudioSource gets a Voice on its first play of a
 * known clip and keeps it through backendData until removed() puts it on a free list; one-shots
 * share a fixed ring of AL sources instead. Component calls act on voices at once, while frame()
 * follows directly written fields and reports clips that ended. start() must settle whether the
 * backend is silent before it adds clips, because that decides whether they get AL buffers.
 */
#include "platform/audio/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <unordered_map>

namespace zv {

namespace {

constexpr int kRate = 44100;
constexpr int kOneShotVoices = 16;

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A deterministic noise source, so every run synthesises the same clips.
struct Noise {
    uint32_t s = 0x9e3779b9u;
    // The top 24 bits, divided by 2^23 and lowered by 1, land in [-1, 1). The state wraps at 32
    // bits, which unsigned arithmetic allows.
    float next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
};

float tone(double f, double t) {
    return static_cast<float>(std::sin(2 * M_PI * f * t));
}

// Rises in a straight line to 1 over the attack, then falls to 0 at `length`. With attack 0.02 and
// length 0.7, t = 0.36 gives 1 - 0.34 / 0.68 = 0.5. The 1e-6 floor avoids a division by zero when
// the two are equal.
float envelope(double t, double attack, double length) {
    if (t < attack) return static_cast<float>(t / attack);
    return static_cast<float>(std::max(0.0, 1 - (t - attack) / std::max(1e-6, length - attack)));
}

// Midi note to hertz.
double note(int n) {
    // Twelve steps double the frequency: 69 gives 440, 57 gives 220.
    return 440.0 * std::pow(2.0, (n - 69) / 12.0);
}

// `roots` must hold one note per bar. Four bars at 120 bpm have beats of 0.5 s, so 4 * 4 * 0.5 = 8
// seconds of samples.
std::vector<float> music(int rate, const int* roots, int bars, double bpm) {
    double beat = 60 / bpm;
    int total = static_cast<int>(std::lround(bars * 4 * beat * rate));
    std::vector<float> v(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i) {
        double t = static_cast<double>(i) / rate;
        int b = static_cast<int>(t / beat);
        int bar = (b / 4) % bars;
        double inBeat = t - b * beat;
        int root = roots[bar];
        const int arp[4] = {0, 4, 7, 12};
        double lead = note(root + 12 + arp[b % 4]);
        // inBeat falls back to 0 on each beat, so every lead note is struck afresh and dies away
        // over the steady notes below.
        float s = 0.25f * tone(lead, t) * static_cast<float>(std::exp(-3 * inBeat));
        s += 0.2f * tone(note(root - 12), t);
        s += 0.08f * tone(note(root + 4), t) + 0.08f * tone(note(root + 7), t);
        v[static_cast<size_t>(i)] = s;
    }
    return v;
}

}  // namespace

std::vector<float> synthesizeClip(const std::string& name, int rate) {
    // Calls fn once per sample, in time order and before returning, so the lambdas can carry
    // filter state in `lp` and `n` by reference.
    auto make = [rate](double seconds, auto fn) {
        std::vector<float> v(static_cast<size_t>(seconds * rate));
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = fn(static_cast<double>(i) / rate, seconds);
        return v;
    };
    // Fresh in each call, so a clip's samples do not depend on which clips were made before it.
    Noise n;
    float lp = 0;
    // Loops hold whole cycles of their fundamentals so they repeat without a click.
    if (name == "engine" || name == "exhaust")
        return make(1.0, [&](double t, double) {
            double f = name == "engine" ? 55 : 40;
            lp += 0.05f * (n.next() - lp);
            return 0.45f * tone(f, t) + 0.25f * tone(2 * f, t) + 0.12f * tone(3 * f, t) + 0.2f * lp;
        });
    if (name == "horn")
        return make(0.7, [](double t, double len) {
            float sq = (tone(400, t) > 0 ? 0.3f : -0.3f) + (tone(500, t) > 0 ? 0.25f : -0.25f);
            return sq * envelope(t, 0.02, len);
        });
    if (name == "siren")
        return make(2.0, [](double t, double) {
            // The cosine is back at its start after 2 seconds and 700 * 2 is a whole number of
            // cycles, so the end meets the beginning.
            double phase = 700 * t - 200 * std::cos(M_PI * t) / M_PI;  // 500..900 Hz, once a second
            return 0.4f * static_cast<float>(std::sin(2 * M_PI * phase));
        });
    if (name == "crash" || name == "scrape" || name == "explosion")
        return make(name == "explosion" ? 1.6
                    : name == "crash"   ? 0.9
                                        : 0.6,
                    [&](double t, double len) {
                        float k = name == "explosion" ? 0.04f : name == "crash" ? 0.25f : 0.6f;
                        lp += k * (n.next() - lp);
                        float thump = name == "scrape" ? 0 : 0.5f * tone(60 - 30 * t, t);
                        return (0.8f * lp + thump) * static_cast<float>(std::exp(-4 * t / len));
                    });
    if (name == "gunshot")
        return make(
            0.15, [&](double t, double) { return 0.8f * n.next() * static_cast<float>(std::exp(-30 * t)); });
    if (name == "rocket" || name == "whoosh")
        return make(name == "rocket" ? 1.0 : 0.5, [&](double t, double len) {
            lp += static_cast<float>(0.05 + 0.3 * t / len) * (n.next() - lp);
            return 0.8f * lp * static_cast<float>(std::sin(M_PI * t / len));
        });
    if (name == "screech")
        return make(0.8, [](double t, double len) {
            return 0.35f * tone(2200 + 120 * std::sin(2 * M_PI * 9 * t), t) * envelope(t, 0.03, len);
        });
    if (name == "coin")
        return make(0.3, [](double t, double len) {
            return 0.4f * tone(t < 0.08 ? 988 : 1319, t) * envelope(t, 0.005, len);
        });
    if (name == "click")
        return make(0.03, [](double t, double) {
            return 0.5f * tone(1800, t) * static_cast<float>(std::exp(-150 * t));
        });
    // Since the falling frequency is itself multiplied by t, the pitch heard drops at twice the
    // written slope: from 300 Hz to 300 - 800 * 0.3 = 60 Hz.
    if (name == "gear")
        return make(
            0.3, [](double t, double len) { return 0.4f * tone(300 - 400 * t, t) * envelope(t, 0.01, len); });
    if (name == "complete" || name == "fail")
        return make(1.2, [&](double t, double len) {
            // Each note lasts 0.25 s and the last is held to the end: t = 1.1 gives 4, capped to 3
            // to stay inside the arrays.
            int step = std::min(3, static_cast<int>(t / 0.25));
            const int up[4] = {72, 76, 79, 84}, down[4] = {67, 63, 60, 55};
            double f = note(name == "complete" ? up[step] : down[step]);
            return 0.35f * tone(f, t) * envelope(t, 0.01, len);
        });
    if (name == "music") {
        const int roots[4] = {57, 53, 60, 55};
        return music(rate, roots, 4, 120);
    }
    if (name == "menu_music") {
        const int roots[4] = {60, 57, 53, 55};
        return music(rate, roots, 4, 96);
    }
    return {};
}

struct OpenAlBackend::Impl {
    struct Clip {
        ALuint buffer = 0;
        float seconds = 0;
    };
    // What a source is playing: an AL source, or only a clock when silent.
    struct Voice {
        Handle owner;
        ALuint source = 0;
        double endsAt = 0;
        double pausedLeft = -1;  // seconds left while the listener pauses
        bool playing = false;
    };
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool owns = false;
    bool silent = true;
    std::unordered_map<std::string, Clip> clips;
    std::deque<Voice> voices;  // stable addresses: AudioSource::backendData points here
    std::vector<Voice*> freeVoices;
    ALuint shots[kOneShotVoices] = {};
    int nextShot = 0;
    bool paused = false;

    ~Impl() {
        if (!silent) {
            // Sources go before buffers: OpenAL refuses to delete a buffer that is still attached
            // to a source.
            for (auto& v : voices)
                if (v.source) alDeleteSources(1, &v.source);
            alDeleteSources(kOneShotVoices, shots);
            for (auto& [_, c] : clips)
                alDeleteBuffers(1, &c.buffer);
        }
        if (owns) {
            // The context is released before it is destroyed, and destroyed before its device is
            // closed. A borrowed context is left to its owner.
            alcMakeContextCurrent(nullptr);
            if (context) alcDestroyContext(context);
            if (device) alcCloseDevice(device);
        }
    }

    void start() {
        silent = alcGetCurrentContext() == nullptr;
        if (!silent) alGenSources(kOneShotVoices, shots);
        // The listener's state outlives backends: a scene may have muted or paused it already.
        paused = AudioListener::paused();
        if (!silent) alListenerf(AL_GAIN, AudioListener::volume());
        // Needed when silent too, as the clock works from the clips' lengths.
        for (auto& name : knownClips())
            add(name, synthesizeClip(name, kRate), kRate);
    }

    void add(const std::string& name, const std::vector<float>& samples, int rate) {
        Clip& c = clips[name];
        c.seconds = static_cast<float>(samples.size()) / static_cast<float>(rate);
        if (silent) return;
        std::vector<int16_t> pcm(samples.size());
        // Clamping comes first because louder samples would not fit 16 bits; -1 maps to -32767 and
        // 1 to 32767.
        for (size_t i = 0; i < samples.size(); ++i)
            pcm[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767));
        if (!c.buffer) alGenBuffers(1, &c.buffer);
        alBufferData(c.buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2), rate);
    }

    // Takes a freed voice before growing the deque. Without `create`, a source that has no voice
    // gives null, and the callers then do nothing.
    Voice* voiceOf(AudioSource& s, bool create) {
        if (s.backendData) return static_cast<Voice*>(s.backendData);
        if (!create) return nullptr;
        Voice* v;
        if (!freeVoices.empty()) {
            v = freeVoices.back();
            freeVoices.pop_back();
        } else {
            v = &voices.emplace_back();
            if (!silent) alGenSources(1, &v->source);
        }
        v->owner = s.handle();
        s.backendData = v;
        return v;
    }

    // Mute is a gain of zero, not a stop, so the clip runs on and is at the right place when
    // unmuted.
    static float gainOf(const AudioSource& s) { return s.mute ? 0.0f : clamp01(s.volume); }

    void apply(AudioSource& s, Voice& v) {
        if (silent) return;
        alSourcef(v.source, AL_GAIN, gainOf(s));
        alSourcef(v.source, AL_PITCH, std::clamp(s.pitch, 0.01f, 8.0f));
        alSourcei(v.source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    }
};

OpenAlBackend::OpenAlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OpenAlBackend::~OpenAlBackend() = default;

std::unique_ptr<OpenAlBackend> OpenAlBackend::open() {
    auto impl = std::make_unique<Impl>();
    impl->device = alcOpenDevice(nullptr);
    if (impl->device) {
        impl->context = alcCreateContext(impl->device, nullptr);
        if (impl->context) alcMakeContextCurrent(impl->context);
    }
    impl->owns = true;
    // If no context could be made, one that someone else left current must not be picked up by
    // start(), which goes silent only when it finds none.
    if (!impl->context) alcMakeContextCurrent(nullptr);
    impl->start();
    return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(impl)));
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::useCurrentContext() {
    auto impl = std::make_unique<Impl>();
    impl->start();
    return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(impl)));
}

bool OpenAlBackend::silent() const {
    return impl_->silent;
}

void OpenAlBackend::addClip(const std::string& name, const std::vector<float>& samples, int rate) {
    impl_->add(name, samples, rate);
}

float OpenAlBackend::clipSeconds(const std::string& name) const {
    auto it = impl_->clips.find(name);
    return it == impl_->clips.end() ? 0 : it->second.seconds;
}

void OpenAlBackend::play(AudioSource& s) {
    auto it = impl_->clips.find(s.clip.name);
    if (it == impl_->clips.end()) return;
    Impl::Voice* v = impl_->voiceOf(s, true);
    v->playing = true;
    v->pausedLeft = -1;
    // Silent mode ends the clip by this time: 2 seconds of sound at pitch 2 end after 1. The floor
    // keeps a zero or negative pitch out of the division.
    v->endsAt = now() + it->second.seconds / std::max(0.01f, s.pitch);
    if (impl_->silent) return;
    // OpenAL rejects a new buffer on a playing or paused source. Stopping also makes a repeated
    // play start from the beginning.
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(it->second.buffer));
    impl_->apply(s, *v);
    // While the listener is paused the voice only waits: `playing` is already set, so
    // listenerChanged starts it on resume.
    if (!impl_->paused) alSourcePlay(v->source);
}

void OpenAlBackend::stop(AudioSource& s) {
    Impl::Voice* v = impl_->voiceOf(s, false);
    if (!v) return;
    v->playing = false;
    if (!impl_->silent) alSourceStop(v->source);
}

void OpenAlBackend::pause(AudioSource& s) {
    Impl::Voice* v = impl_->voiceOf(s, false);
    if (!v) return;
    // With this cleared, the end of a listener pause does not restart a source that was paused on
    // its own.
    v->playing = false;
    if (!impl_->silent) alSourcePause(v->source);
}

// A shot asked for while the listener is paused is dropped, not queued. Gain and pitch are taken
// once, so later changes to the source do not reach it.
void OpenAlBackend::playOneShot(AudioSource& s, const AudioClip& c, float volumeScale) {
    if (impl_->silent || impl_->paused) return;
    auto it = impl_->clips.find(c.name);
    if (it == impl_->clips.end()) return;
    // Round robin: the oldest shot gives way when all are busy.
    ALuint src = impl_->shots[impl_->nextShot];
    impl_->nextShot = (impl_->nextShot + 1) % kOneShotVoices;
    alSourceStop(src);
    alSourcei(src, AL_BUFFER, static_cast<ALint>(it->second.buffer));
    alSourcef(src, AL_GAIN, Impl::gainOf(s) * std::max(0.0f, volumeScale));
    alSourcef(src, AL_PITCH, std::clamp(s.pitch, 0.01f, 8.0f));
    alSourcei(src, AL_LOOPING, AL_FALSE);
    alSourcePlay(src);
}

void OpenAlBackend::changed(AudioSource& s) {
    if (Impl::Voice* v = impl_->voiceOf(s, false)) impl_->apply(s, *v);
}

void OpenAlBackend::removed(AudioSource& s) {
    Impl::Voice* v = impl_->voiceOf(s, false);
    if (!v) return;
    if (!impl_->silent) {
        alSourceStop(v->source);
        alSourcei(v->source, AL_BUFFER, 0);
    }
    v->playing = false;
    v->owner = {};
    // Both links must go: a pointer left here would let this source drive the voice after another
    // has taken it over.
    s.backendData = nullptr;
    impl_->freeVoices.push_back(v);
}

void OpenAlBackend::listenerChanged() {
    bool p = AudioListener::paused();
    if (!impl_->silent) alListenerf(AL_GAIN, AudioListener::volume());
    // Volume changes arrive here too. Without this return they would call alSourcePlay on sources
    // already playing, which starts them over.
    if (p == impl_->paused) return;
    impl_->paused = p;
    double t = now();
    for (auto& v : impl_->voices) {
        if (!v.playing) continue;
        if (p) {
            // A voice due to end at 10 and paused at 8.5 keeps 1.5 seconds; resumed at 20, it ends
            // at 21.5.
            v.pausedLeft = std::max(0.0, v.endsAt - t);
            if (!impl_->silent) alSourcePause(v.source);
        } else {
            if (v.pausedLeft >= 0) v.endsAt = t + v.pausedLeft;
            v.pausedLeft = -1;
            if (!impl_->silent) alSourcePlay(v.source);
        }
    }
    if (!impl_->silent)
        for (ALuint s : impl_->shots) {
            ALint state = 0;
            alGetSourcei(s, AL_SOURCE_STATE, &state);
            if (p && state == AL_PLAYING) alSourcePause(s);
            if (!p && state == AL_PAUSED) alSourcePlay(s);  // a finished shot must not start over
        }
}

void OpenAlBackend::frame() {
    double t = now();
    for (auto& v : impl_->voices) {
        if (!v.playing) continue;
        auto* s = static_cast<AudioSource*>(resolveComponent(v.owner));
        if (!s) continue;
        // Game code also writes pitch and volume directly: follow them every frame.
        impl_->apply(*s, v);
        // A paused listener must not end clips: the silent clock runs on past endsAt, and a voice
        // waiting to start may still read as stopped. A loop has no end to look for.
        if (impl_->paused || s->loop) continue;
        bool ended;
        if (impl_->silent) {
            ended = t >= v.endsAt;
        } else {
            ALint state = 0;
            alGetSourcei(v.source, AL_SOURCE_STATE, &state);
            ended = state == AL_STOPPED;
        }
        if (ended) {
            v.playing = false;
            s->markStopped();
        }
    }
}

}  // namespace zv
