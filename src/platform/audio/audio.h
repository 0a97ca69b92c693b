#pragma once
// Audio sources, the global listener and the backend they talk to (OpenAL on the desktop, null headless).
#include <string>
#include <vector>

#include "platform/object/object.h"

namespace zv {

// A clip by name; the backend synthesises the known clips at start.
struct AudioClip {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const AudioClip&) const = default;
};

// Names of the procedural clips; a scene naming any other clip is an error.
const std::vector<std::string>& knownClips();

class AudioSource;

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual void play(AudioSource&) {}
    virtual void stop(AudioSource&) {}
    virtual void pause(AudioSource&) {}
    virtual void playOneShot(AudioSource&, const AudioClip&, float /*volumeScale*/) {}
    virtual void changed(AudioSource&) {}  // volume, pitch, loop or mute
    virtual void removed(AudioSource&) {}
    virtual void listenerChanged() {}  // master volume or pause
    virtual void frame() {}  // per-frame sync (positions, finished one-shots)
};

// The engine's audio backend; a null one until a front end installs another.
AudioBackend& audioBackend();
void setAudioBackend(AudioBackend* b);  // nullptr restores the null backend

class AudioSource : public Component {
  public:
    AudioClip clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;  // enabling the source plays its clip
    float spatialBlend = 0;

    void play();
    void stop();
    void pause();
    void playOneShot(const AudioClip& c, float volumeScale = 1);
    bool isPlaying() const { return playing_; }
    void setVolume(float v);
    void setPitch(float p);
    void setLoop(bool l);
    void setMute(bool m);

    // Backend bookkeeping: a non-looping clip that ended.
    void markStopped() { playing_ = false; }
    int oneShotsPlayed() const { return oneShots_; }
    int timesPlayed() const { return plays_; }
    void* backendData = nullptr;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    bool playing_ = false;
    int oneShots_ = 0;
    int plays_ = 0;
};

// One listener object; master volume and pause are global.
class AudioListener : public Component {
  public:
    static float volume();
    static void setVolume(float v);
    static bool paused();
    static void setPaused(bool p);
    static AudioListener* active();

    void onEnable() override;
    void onDisable() override;
};

}  // namespace zv
