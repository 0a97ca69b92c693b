#pragma once
// Plays clips straight, without states' transitions or parameters: a walk cycle, a one-off flourish.
// Its clips are the states of a controller file (content/animations/NAME.json): a state's clip plays on
// request at the state's speed, looping or held at its last pose as the clip says.
#include <string>
#include <string_view>

#include "platform/anim/animation.h"
#include "platform/object/object.h"

namespace zv {

class ClipPlayer : public Component {
  public:
    AnimControllerRef clips;
    std::string clip;  // what play() plays: a state's name; "" is the file's default state
    bool playAutomatically = true;  // plays `clip` from its start whenever it is enabled
    float speed = 1;

    // From the clip's start; a clip that is not there changes nothing (playNamed says false).
    void play() { playNamed(clip); }
    bool playNamed(std::string_view name);
    // Leaves the pose as it is.
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    // The clip last played ("" before any) and seconds into it.
    std::string_view playingClip() const;
    double time() const { return play_.time; }

    void onEnable() override;
    void onDisable() override;
    // Advances by `dt` seconds of game time and writes the pose; evaluateAnimators calls it.
    void evaluate(float dt);

  private:
    AnimPlayback play_;  // play_.state: the playing state of `clips`
    bool playing_ = false;
    bool started_ = false;  // play() since the last evaluation: shown at the start, events at 0 fire
};

// Plays every enabled clip player of the current engine, after the animators.
void evaluateClipPlayers(float dt);

}  // namespace zv
