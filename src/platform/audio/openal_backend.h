#pragma once
// Sound through OpenAL Soft, from clips synthesised at start; silent but still keeping time when no
// device opens.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace zv {

class OpenAlBackend : public AudioBackend {
  public:
    ~OpenAlBackend() override;

    // The default device; a silent backend when none opens.
    static std::unique_ptr<OpenAlBackend> open();
    // Plays into the caller's current context (a loopback device in tests); the caller owns it.
    static std::unique_ptr<OpenAlBackend> useCurrentContext();

    bool silent() const;
    // Adds or replaces a clip of mono samples in -1..1.
    void addClip(const std::string& name, const std::vector<float>& samples, int rate);
    float clipSeconds(const std::string& name) const;

    void play(AudioSource&) override;
    void stop(AudioSource&) override;
    void pause(AudioSource&) override;
    void playOneShot(AudioSource&, const AudioClip&, float volumeScale) override;
    void changed(AudioSource&) override;
    void removed(AudioSource&) override;
    void listenerChanged() override;
    void frame() override;

    struct Impl;

  private:
    explicit OpenAlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The front end's backend, as an AudioBackend.
inline std::unique_ptr<AudioBackend> makeOpenAlBackend() {
    return OpenAlBackend::open();
}

// The procedural clip of a known name: mono samples in -1..1 at `rate`.
std::vector<float> synthesizeClip(const std::string& name, int rate);

}  // namespace zv
