#pragma once
// Animation controllers as content: clips of keyframed tracks on an animator's object and its children,
// clip events, states and the transitions between them (content/animations/NAME.json). A controller is
// read once per process and shared, read-only, by every animator that names it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object/handle.h"

namespace zv {

enum class AnimProperty : uint8_t { Position, Rotation, Scale, Color, Alpha, Active };
// Whose colour a colour or alpha track sets; Auto takes the first of Image, Text, MeshRenderer.
enum class AnimColorSource : uint8_t { Auto, Image, Text, MeshRenderer };

// One animated value: a property of the object at `path` below the animator's object ("" = itself).
struct AnimChannel {
    std::string path;
    AnimProperty property = AnimProperty::Position;
    AnimColorSource source = AnimColorSource::Auto;
};

// Values are local position / scale (x, y, z), Euler degrees (x, y, z), colour (r, g, b, a), alpha
// or active (0 or 1) in value[0].
struct AnimKey {
    float time = 0;
    float value[4] = {0, 0, 0, 0};
};

struct AnimTrack {
    uint32_t channel = 0;  // index into AnimController::channels
    bool step = false;  // holds each key until the next instead of interpolating; always so for active
    std::vector<AnimKey> keys;  // times strictly increasing
};

// A handler called by name on the animator's object's components when the playhead reaches `time`.
struct AnimEvent {
    float time = 0;
    std::string handler;
    int arg = 0;
};

struct AnimClip {
    float length = 0;  // seconds
    bool loop = false;  // else it holds its last pose
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;  // sorted by time
};

struct AnimState {
    std::string name;
    AnimClip clip;
    float speed = 1;
};

struct AnimCondition {
    enum Kind : uint8_t { BoolEquals, Greater, Less, Trigger };
    Kind kind = BoolEquals;
    std::string param;
    float value = 0;  // the bool as 0 or 1, or the float bound
};

struct AnimTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;
    int to = 0;
    std::vector<AnimCondition> when;  // all must hold
    float exitTime = -1;  // normalised state time it waits for (1 = the clip ended); negative: none
    float duration = 0;  // seconds of crossfade from the pose on screen; 0 = a cut
};

struct AnimController {
    std::string file;  // "animations/NAME.json", for messages
    std::vector<AnimChannel> channels;  // every value any clip animates, once each
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;  // tried in file order; the first that holds fires
    int defaultState = 0;
};

// Reads a controller from JSON text; on bad data false, with `err` naming `file` and the place in it.
bool parseAnimController(std::string_view text, const std::string& file, AnimController& out,
                         std::string& err);
// contentDir/animations/NAME.json, parsed on the first call and shared afterwards. Null with `err` set
// when the file is missing or bad; a failure is not remembered, so a fixed file loads next time.
std::shared_ptr<const AnimController> loadAnimController(const std::string& contentDir, std::string_view name,
                                                         std::string& err);

// An Animator's "controller" field: the name as written and the shared controller it loaded.
struct AnimControllerRef {
    std::string name;
    std::shared_ptr<const AnimController> data;
};

// An animator's playback: its state and clock, the crossfade and the resolved targets. Copying an
// animator (instantiate) gives the copy a fresh playback: its targets are the copy's own objects.
struct AnimPlayback {
    struct Target {
        Handle object;
        Handle component;  // the colour's owner, for colour and alpha channels
        AnimColorSource source = AnimColorSource::Auto;  // the type found at `component`
        bool warned = false;  // a missing target is reported once
        float from[4] = {0, 0, 0, 0};  // the value on screen when the crossfade began
    };

    const char* label = "animator";  // how log lines name the player
    const AnimController* controller = nullptr;  // what `state` and `targets` index into
    int state = -1;  // none yet: the next evaluation enters the default state
    double time = 0;  // seconds in the state, not wrapped by loops
    float blendElapsed = 0, blendDuration = 0;  // a crossfade runs while duration > 0
    bool hold = false;  // the next evaluation shows the current time without advancing (just enabled)
    bool bound = false;  // targets resolved since the last enable
    bool warnedEvent = false;
    std::vector<Target> targets;  // one per controller channel

    AnimPlayback() = default;
    AnimPlayback(const AnimPlayback&) {}
    AnimPlayback& operator=(const AnimPlayback&) = delete;
};

class Component;

// Writing a clip's pose onto the objects below a player's object, shared by the animators (states and
// transitions) and the clip players (one clip at a time, on request).
// Resolves every channel of `p.controller` below the owner, reporting a missing target once.
void bindPose(Component& owner, AnimPlayback& p);
// False when the channel's target is missing; looks it up again by path when it died.
bool resolvePoseTarget(Component& owner, AnimPlayback& p, size_t channel, bool report);
// Notes the values on screen as a crossfade's start, for the clip's tracks.
void snapshotPose(Component& owner, AnimPlayback& p, const AnimClip& clip);
// Writes the clip at `p.time`, blended from the snapshot by `w` (1: the clip alone). These return false
// when a written pose or an event handler switched the owner off.
bool applyPose(Component& owner, AnimPlayback& p, const AnimClip& clip, float w);
// Calls the handlers of the clip's events in (from, to] seconds of the clip, loops counted.
bool firePoseEvents(Component& owner, AnimPlayback& p, const AnimClip& clip, double from, double to);
bool firePoseEvent(Component& owner, AnimPlayback& p, const AnimEvent& e);

// Plays every enabled animator and clip player of the current engine by `dt` seconds of game time; the frame
// loop calls it after the frame updates, timed sequences and delayed calls, before the late updates.
void evaluateAnimators(float dt);

}  // namespace zv
