#include "platform/anim/clip_player.h"

#include "platform/anim/controller_codec.h"
#include "platform/anim/enabled_list.h"

#include <algorithm>

#include "platform/object/engine.h"
#include "platform/scene/registry.h"

namespace zv {

namespace {
EnabledList<ClipPlayer> g_players;
}  // namespace

void evaluateClipPlayers(float dt) {
    Engine& e = Engine::current();
    g_players.pass([&](ClipPlayer* c) {
        if (e.resolveComp(c->handle()) == c) c->evaluate(dt);
    });
}

bool ClipPlayer::playNamed(std::string_view name) {
    const AnimController* ctl = clips.data.get();
    if (!ctl) return false;
    int state = ctl->defaultState;
    if (!name.empty()) {
        auto it = std::find_if(ctl->states.begin(), ctl->states.end(),
                               [&](const AnimState& s) { return s.name == name; });
        if (it == ctl->states.end()) return false;
        state = static_cast<int>(it - ctl->states.begin());
    }
    if (play_.controller != ctl) {
        play_.controller = ctl;
        play_.bound = false;
        play_.warnedEvent = false;
    }
    play_.label = "clip player";
    play_.state = state;
    play_.time = 0;
    playing_ = started_ = true;
    return true;
}

std::string_view ClipPlayer::playingClip() const {
    if (!play_.controller || play_.state < 0) return {};
    return play_.controller->states[play_.state].name;
}

void ClipPlayer::onEnable() {
    g_players.add(this);
    play_.bound = false;  // the children may have changed while it was off
    if (playAutomatically) play();
}

void ClipPlayer::onDisable() {
    g_players.remove(this);
}

void ClipPlayer::evaluate(float dt) {
    if (!playing_) return;
    // A copy (instantiate) starts with a fresh playback: it plays when it is told to, or automatically.
    if (!play_.controller || play_.controller != clips.data.get()) {
        playing_ = false;
        return;
    }
    if (!play_.bound) {
        // Only the clip played is looked up (as it is written): the file's other clips may animate
        // children this object does not have.
        play_.targets.assign(play_.controller->channels.size(), {});
        play_.bound = true;
    }
    const AnimState& st = play_.controller->states[play_.state];
    if (started_) {
        started_ = false;
        for (const AnimEvent& e : st.clip.events) {
            if (e.time > 0) break;
            if (!firePoseEvent(*this, play_, e)) return;
        }
    } else {
        double from = play_.time;
        play_.time += static_cast<double>(std::max(0.0f, dt * speed)) * st.speed;
        if (!firePoseEvents(*this, play_, st.clip, from, play_.time)) return;
        if (started_) return;  // an event restarted it: the new start shows next frame
    }
    if (!applyPose(*this, play_, st.clip, 1)) return;
    if (!st.clip.loop && play_.time >= st.clip.length) playing_ = false;  // held at its last pose
}

ZV_COMPONENT(ClipPlayer) {
    ZV_FIELDS(clips, clip, playAutomatically, speed);
    ZV_HANDLERS(play, stop);
}

}  // namespace zv
