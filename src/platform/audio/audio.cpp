/*
 * Carries calls on audio sources to the one installed backend, and holds master volume, pause and
 * the current listener as globals that backends can read back. A source changes its own fields
 * first and then passes itself on, so the backend sees the new values. Clip names are checked
 * against the known list when a scene field is read.
 */
#include "platform/audio/audio.h"

#include <algorithm>

#include "platform/scene/registry.h"

namespace zv {

const std::vector<std::string>& knownClips() {
    static const std::vector<std::string> clips = {
        "engine", "horn", "crash",   "coin",   "gunshot",  "rocket", "explosion", "screech", "click",
        "music",  "gear", "exhaust", "scrape", "complete", "fail",   "siren",     "whoosh",  "menu_music"};
    return clips;
}

bool FieldCodec<AudioClip>::read(const Value& v, AudioClip& out, LoadContext& c, std::string& err) {
    std::string n;
    if (!FieldCodec<std::string>::read(v, n, c, err)) return false;
    auto& k = knownClips();
    // An empty name is accepted and means no clip; on an unknown one `out` keeps its old value.
    if (!n.empty() && std::find(k.begin(), k.end(), n) == k.end()) {
        err = "unknown audio clip '" + n + "'";
        return false;
    }
    out.name = n;
    return true;
}
std::string FieldCodec<AudioClip>::print(const AudioClip& c) {
    return c.name;
}

namespace {
AudioBackend g_null;
// Not owned, and never null, so calls through it need no check. An installed backend must be
// replaced through setAudioBackend before it is destroyed.
AudioBackend* g_backend = &g_null;
float g_volume = 1;
bool g_paused = false;
Handle g_listener;
}  // namespace

AudioBackend& audioBackend() {
    return *g_backend;
}
void setAudioBackend(AudioBackend* b) {
    g_backend = b ? b : &g_null;
}

void AudioSource::play() {
    playing_ = !clip.empty();
    // Counts requests, even those made with no clip.
    ++plays_;
    g_backend->play(*this);
}
void AudioSource::stop() {
    playing_ = false;
    g_backend->stop(*this);
}
void AudioSource::pause() {
    playing_ = false;
    g_backend->pause(*this);
}
void AudioSource::playOneShot(const AudioClip& c, float volumeScale) {
    ++oneShots_;
    g_backend->playOneShot(*this, c, volumeScale);
}
void AudioSource::setVolume(float v) {
    volume = clamp01(v);
    g_backend->changed(*this);
}
void AudioSource::setPitch(float p) {
    pitch = p;
    g_backend->changed(*this);
}
void AudioSource::setLoop(bool l) {
    loop = l;
    g_backend->changed(*this);
}
void AudioSource::setMute(bool m) {
    mute = m;
    g_backend->changed(*this);
}
void AudioSource::onEnable() {
    if (playOnAwake && !clip.empty()) play();
}
void AudioSource::onDisable() {
    if (playing_) stop();
}
void AudioSource::onDestroy() {
    g_backend->removed(*this);
}

float AudioListener::volume() {
    return g_volume;
}
void AudioListener::setVolume(float v) {
    g_volume = clamp01(v);
    g_backend->listenerChanged();
}
bool AudioListener::paused() {
    return g_paused;
}
void AudioListener::setPaused(bool p) {
    g_paused = p;
    g_backend->listenerChanged();
}
AudioListener* AudioListener::active() {
    return static_cast<AudioListener*>(resolveComponent(g_listener));
}
void AudioListener::onEnable() {
    g_listener = handle();
}
void AudioListener::onDisable() {
    // Only the current listener clears the handle: if B was enabled after A, disabling A leaves B
    // active.
    if (g_listener == handle()) g_listener = {};
}

ZV_COMPONENT(AudioSource) {
    ZV_FIELDS(clip, volume, pitch, loop, mute, playOnAwake, spatialBlend);
    t.handler("Play", &AudioSource::play).handler("Stop", &AudioSource::stop);
}

ZV_COMPONENT(AudioListener) {}

}  // namespace zv
