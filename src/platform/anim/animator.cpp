/*
 * Plays animation controllers on objects. Once per frame evaluateAnimators runs each enabled
 * Animator of the current engine: it advances the state's clock, fires the events passed, takes at
 * most one transition and writes the pose. The free functions on AnimPlayback do the work that
 * does not depend on states: finding targets by path, snapshotting, posing and firing events.
 * Event handlers and active tracks can switch off the very animator being evaluated, so those
 * steps return false then and each caller stops at once.
 */
#include <algorithm>
#include <cmath>

#include "platform/anim/animation.h"
#include "platform/anim/clip_player.h"
#include "platform/anim/controller_codec.h"
#include "platform/anim/enabled_list.h"
#include "platform/object/engine.h"
#include "platform/render/visuals.h"
#include "platform/scene/registry.h"
#include "platform/services/log.h"
#include "platform/ui/widgets.h"

namespace zv {

namespace {

// Holds raw pointers: onEnable() adds an animator and onDisable() takes it out.
EnabledList<Animator> g_playing;

// The casts are unchecked, so `s` must be the type actually found at the target, not the channel's
// wish. Auto gives null, which the callers do not expect; resolvePoseTarget() replaces it with a
// concrete source.
Color* colorOf(Component* c, AnimColorSource s) {
    switch (s) {
        case AnimColorSource::Image:
            return &static_cast<Image*>(c)->color;
        case AnimColorSource::Text:
            return &static_cast<Text*>(c)->color;
        case AnimColorSource::MeshRenderer:
            return &static_cast<MeshRenderer*>(c)->color;
        default:
            return nullptr;
    }
}

// The track's value at clip time t: held before the first key and after the last.
void sample(const AnimTrack& tr, float t, float* out) {
    const auto& k = tr.keys;
    // Finds the first key strictly later than t, so a time exactly on a key belongs to the stretch
    // that begins there.
    auto next =
        std::upper_bound(k.begin(), k.end(), t, [](float x, const AnimKey& key) { return x < key.time; });
    if (next == k.begin() || next == k.end() || tr.step) {
        const AnimKey& at = next == k.begin() ? *next : *(next - 1);
        std::copy(at.value, at.value + 4, out);
        return;
    }
    const AnimKey& a = *(next - 1);
    // With keys 10 at time 0 and 20 at time 2, t = 0.5 gives u = 0.25 and the value 12.5. The gap
    // is never 0, because the loader refuses equal key times.
    float u = (t - a.time) / (next->time - a.time);
    for (int i = 0; i < 4; ++i)
        out[i] = a.value[i] + (next->value[i] - a.value[i]) * u;
}

bool colored(AnimProperty p) {
    return p == AnimProperty::Color || p == AnimProperty::Alpha;
}

}  // namespace

void evaluateAnimators(float dt) {
    Engine& e = Engine::current();
    // A nested engine (tests) runs only its own animators.
    g_playing.pass([&](Animator* a) {
        if (e.resolveComp(a->handle()) == a) a->evaluate(dt);
    });
    evaluateClipPlayers(dt);
}

// ---- parameters ----

Animator::Param* Animator::find(std::string_view n) {
    for (auto& p : params_)
        if (p.name == n) return &p;
    return nullptr;
}
const Animator::Param* Animator::find(std::string_view n) const {
    for (auto& p : params_)
        if (p.name == n) return &p;
    return nullptr;
}
void Animator::setBool(std::string_view name, bool v) {
    // Bools are stored as floats in the same list, so a bool and a float of one name are the same
    // parameter.
    setFloat(name, v ? 1.0f : 0.0f);
}
bool Animator::getBool(std::string_view name) const {
    return getFloat(name) != 0;
}
void Animator::setFloat(std::string_view name, float v) {
    // Counts calls, not changes: setting the same value again counts too. Consuming a trigger
    // writes the value directly and so leaves this count alone.
    ++sets_;
    if (Param* p = find(name)) {
        p->value = v;
        return;
    }
    // An unknown name is added without a check against the controller, so parameters can be set
    // before the controller is loaded.
    params_.push_back({std::string(name), v});
}
float Animator::getFloat(std::string_view name) const {
    const Param* p = find(name);
    return p ? p->value : 0;
}

// ---- playback ----

std::string_view Animator::stateName() const {
    // Empty until the first evaluation has entered a state.
    if (!play_.controller || play_.state < 0) return {};
    return play_.controller->states[play_.state].name;
}

void Animator::onEnable() {
    g_playing.add(this);
    play_.bound = false;  // the children may have changed while it was off
    play_.hold = play_.state >= 0;  // it resumes where it stopped: time spent disabled does not count
}

void Animator::onDisable() {
    g_playing.remove(this);
}

// Succeeds quickly while the stored handles are alive; colour and alpha channels need their
// component alive as well as the object. `report` is false where the same channel will be tried
// again soon, so that the warning comes from one place. On success the handles resolve and
// t.source names a concrete type for colour channels.
bool resolvePoseTarget(Component& owner, AnimPlayback& p, size_t i, bool report) {
    AnimPlayback::Target& t = p.targets[i];
    const AnimChannel& ch = p.controller->channels[i];
    if (resolveObject(t.object) && (!colored(ch.property) || resolveComponent(t.component))) return true;
    // First use, or the target died since: look again by path.
    t.object = t.component = Handle{};
    Transform* tr = ch.path.empty() ? &owner.transform() : owner.transform().find(ch.path);
    auto warn = [&](const std::string& what) {
        if (!report || t.warned) return;
        t.warned = true;
        log(std::string(p.label) + " on '" + owner.object().path() + "': " + what + " (" +
            p.controller->file + "); skipped");
    };
    if (!tr) {
        warn("no object '" + ch.path + "' below it");
        return false;
    }
    Object& o = tr->object();
    if (colored(ch.property)) {
        Component* c = nullptr;
        AnimColorSource s = ch.source;
        // Each attempt is skipped once a component is found. Auto therefore stops at the first of
        // the three types, while a named source tries only its own.
        auto want = [&](AnimColorSource k) { return !c && (s == AnimColorSource::Auto || s == k); };
        if (want(AnimColorSource::Image) && (c = o.getComponent<Image>())) s = AnimColorSource::Image;
        if (want(AnimColorSource::Text) && (c = o.getComponent<Text>())) s = AnimColorSource::Text;
        if (want(AnimColorSource::MeshRenderer) && (c = o.getComponent<MeshRenderer>()))
            s = AnimColorSource::MeshRenderer;
        if (!c) {
            warn("'" + (ch.path.empty() ? owner.object().name() : ch.path) +
                 "' has no component with a colour to animate");
            return false;
        }
        t.component = c->handle();
        t.source = s;
    }
    // Stored last, so a channel whose colour component was missing keeps an empty handle and is
    // looked up again on the next call.
    t.object = o.handle();
    return true;
}

void bindPose(Component& owner, AnimPlayback& p) {
    p.targets.resize(p.controller->channels.size());
    for (size_t i = 0; i < p.targets.size(); ++i) {
        // Drops handles that are still alive too: after a disable, another object may sit at the
        // same path. The `warned` flag is kept, so enabling again does not repeat the message.
        p.targets[i].object = p.targets[i].component = Handle{};
        resolvePoseTarget(owner, p, i, true);
    }
    p.bound = true;
}

bool Animator::resolve(size_t i, bool report) {
    return resolvePoseTarget(*this, play_, i, report);
}

void Animator::bind() {
    bindPose(*this, play_);
}

// An empty list holds, which lets a transition depend on its exit time alone. Greater and Less are
// strict: a value equal to the bound satisfies neither.
bool Animator::conditionsHold(const AnimTransition& t) const {
    for (const AnimCondition& c : t.when) {
        const Param* p = find(c.param);
        float v = p ? p->value : 0;  // a parameter never set reads false / 0
        switch (c.kind) {
            case AnimCondition::BoolEquals:
                if ((v != 0) != (c.value != 0)) return false;
                break;
            case AnimCondition::Greater:
                if (!(v > c.value)) return false;
                break;
            case AnimCondition::Less:
                if (!(v < c.value)) return false;
                break;
            case AnimCondition::Trigger:
                if (v == 0) return false;
                break;
        }
    }
    return true;
}

// Takes the first transition in file order that holds. Returns true when none does; false comes
// only from enter(), when an event handler switched the animator off.
bool Animator::pickTransition() {
    const AnimController& ctl = *play_.controller;
    const AnimState& cur = ctl.states[play_.state];
    for (const AnimTransition& t : ctl.transitions) {
        // "Any state" never re-enters the state it would leave; a named self-transition restarts it.
        if (t.from == AnimTransition::kAnyState ? t.to == play_.state : t.from != play_.state) continue;
        if (t.exitTime >= 0) {
            // For a 2 second clip and an exitTime of 0.5, a clock of 0.8 gives 0.4 and waits,
            // while 1.0 passes. A clip of length 0 counts as ended from the start.
            double len = cur.clip.length;
            if ((len > 0 ? play_.time / len : 1.0) < t.exitTime) continue;
        }
        if (!conditionsHold(t)) continue;
        // Triggers are cleared only after every condition held, so one that is set while another
        // condition fails stays set for a later frame.
        for (const AnimCondition& c : t.when)
            if (c.kind == AnimCondition::Trigger)
                if (Param* p = find(c.param)) p->value = 0;  // consumed; not a set by the game
        return enter(t.to, t.duration);
    }
    return true;
}

void snapshotPose(Component& owner, AnimPlayback& p, const AnimClip& clip) {
    // Only the incoming clip's values are noted, since only those get blended. They are read from
    // the objects, so a crossfade that interrupts another starts from the half-blended pose on
    // screen.
    for (const AnimTrack& tr : clip.tracks) {
        if (!resolvePoseTarget(owner, p, tr.channel, false)) continue;
        AnimPlayback::Target& t = p.targets[tr.channel];
        Object* o = resolveObject(t.object);
        const Transform& x = o->transform();
        float* f = t.from;
        switch (p.controller->channels[tr.channel].property) {
            case AnimProperty::Position: {
                Vec3 v = x.localPosition();
                f[0] = v.x, f[1] = v.y, f[2] = v.z;
                break;
            }
            case AnimProperty::Scale: {
                Vec3 v = x.localScale();
                f[0] = v.x, f[1] = v.y, f[2] = v.z;
                break;
            }
            case AnimProperty::Rotation: {
                Quat q = x.localRotation();
                // Kept as a quaternion, unlike the Euler angles in the keys, because the crossfade
                // blends rotations in this form.
                f[0] = q.x, f[1] = q.y, f[2] = q.z, f[3] = q.w;
                break;
            }
            case AnimProperty::Color:
            case AnimProperty::Alpha: {
                Color c = *colorOf(resolveComponent(t.component), t.source);
                f[0] = c.r, f[1] = c.g, f[2] = c.b, f[3] = c.a;
                // Alpha tracks keep their single value in slot 0, where applyPose() reads it.
                if (p.controller->channels[tr.channel].property == AnimProperty::Alpha) f[0] = c.a;
                break;
            }
            case AnimProperty::Active:
                f[0] = o->activeSelf() ? 1.0f : 0.0f;
                break;
        }
    }
}

void Animator::snapshot(const AnimClip& clip) {
    snapshotPose(*this, play_, clip);
}

// Starts a state at time 0, with a crossfade if a duration is given and some state was already
// playing. Otherwise it cuts, which also ends a crossfade still running.
bool Animator::enter(int state, float duration) {
    const AnimClip& clip = play_.controller->states[state].clip;
    if (duration > 0 && play_.state >= 0) {
        snapshot(clip);
        play_.blendDuration = duration;
        play_.blendElapsed = 0;
    } else {
        play_.blendDuration = 0;
    }
    // State and clock are set before any event fires, so a handler that asks for the state name
    // gets the new one.
    play_.state = state;
    play_.time = 0;
    // Events at the start fire as the state is entered; the rest as the playhead passes them.
    for (const AnimEvent& e : clip.events) {
        if (e.time > 0) break;
        if (!fire(e)) return false;
    }
    return true;
}

bool firePoseEvent(Component& owner, AnimPlayback& p, const AnimEvent& e) {
    // The warning is given once per playback, whichever event it was, and again only after the
    // controller is swapped.
    if (!owner.object().sendMessage(e.handler, e.arg) && !p.warnedEvent) {
        p.warnedEvent = true;
        log(std::string(p.label) + " on '" + owner.object().path() + "': no component takes the event '" +
            e.handler + "' (" + p.controller->file + ")");
    }
    // The handler may have disabled the owner or its object; false tells the caller to leave the
    // rest alone.
    return owner.isActiveAndEnabled();
}

bool firePoseEvents(Component& owner, AnimPlayback& p, const AnimClip& clip, double from, double to) {
    if (clip.events.empty() || to <= from) return true;
    // Every event that lies in (from, to]; a looping clip's events recur each `length`.
    double len = clip.loop ? clip.length : 0;
    // A loop of length 2 with an event at 0.5, played from 1.8 to 4.6, fires at 2.5 and 4.5 and
    // stops when the next round starts at 6. `from` is excluded, so an event at the end of one
    // step does not fire again in the next, nor does one at 0 already fired by enter().
    double pass = len > 0 ? std::floor(from / len) : 0;
    for (;; pass += 1) {
        double base = pass * len;
        if (base > to) break;
        for (const AnimEvent& e : clip.events) {
            double at = base + e.time;
            if (at > from && at <= to && !firePoseEvent(owner, p, e)) return false;
        }
        if (len <= 0) break;
    }
    return true;
}

bool Animator::fire(const AnimEvent& e) {
    return firePoseEvent(*this, play_, e);
}

bool Animator::fireEvents(double from, double to) {
    return firePoseEvents(*this, play_, play_.controller->states[play_.state].clip, from, to);
}

bool applyPose(Component& owner, AnimPlayback& p, const AnimClip& clip, float w) {
    double len = clip.length;
    // A clock of 5 on a clip of length 2 gives 1 if it loops and 2 if not. The clock itself keeps
    // growing, as exit times and events need the unwrapped value.
    float t = static_cast<float>(clip.loop ? std::fmod(p.time, len) : std::min(p.time, len));
    for (const AnimTrack& tr : clip.tracks) {
        if (!resolvePoseTarget(owner, p, tr.channel, true)) continue;
        AnimPlayback::Target& tg = p.targets[tr.channel];
        Object* o = resolveObject(tg.object);
        Transform& x = o->transform();
        const float* f = tg.from;
        float v[4];
        sample(tr, t, v);
        switch (p.controller->channels[tr.channel].property) {
            case AnimProperty::Position: {
                Vec3 at =
                    w < 1 ? lerp(Vec3{f[0], f[1], f[2]}, Vec3{v[0], v[1], v[2]}, w) : Vec3{v[0], v[1], v[2]};
                // Unchanged values are not written: a moved transform costs physics a scan.
                if (!(x.localPosition() == at)) x.setLocalPosition(at);
                break;
            }
            case AnimProperty::Scale: {
                Vec3 s =
                    w < 1 ? lerp(Vec3{f[0], f[1], f[2]}, Vec3{v[0], v[1], v[2]}, w) : Vec3{v[0], v[1], v[2]};
                if (!(x.localScale() == s)) x.setLocalScale(s);
                break;
            }
            case AnimProperty::Rotation: {
                // Keys interpolate per Euler axis (a key of 360 is a full turn); crossfades as quaternions.
                Quat q = Quat::euler(v[0], v[1], v[2]);
                if (w < 1) q = lerp(Quat{f[0], f[1], f[2], f[3]}, q, w);
                q = q.normalized();
                if (!(x.localRotation() == q)) x.setLocalRotation(q);
                break;
            }
            case AnimProperty::Color: {
                Color& c = *colorOf(resolveComponent(tg.component), tg.source);
                Color n{v[0], v[1], v[2], v[3]};
                if (w < 1)
                    n = {lerp(f[0], n.r, w), lerp(f[1], n.g, w), lerp(f[2], n.b, w), lerp(f[3], n.a, w)};
                c = n;
                break;
            }
            case AnimProperty::Alpha: {
                Color& c = *colorOf(resolveComponent(tg.component), tg.source);
                // Writes only the alpha, so the colour can be set by the game or by a track of its
                // own.
                c.a = w < 1 ? lerp(f[0], v[0], w) : v[0];
                break;
            }
            case AnimProperty::Active: {
                // Mid-crossfade the object shows if either pose shows it, so a fade out stays visible.
                bool on = v[0] != 0 || (w < 1 && f[0] != 0);
                // Switching an object can disable the owner, so its state is checked again after
                // each real change; the remaining tracks are then left unwritten.
                if (o->activeSelf() != on) {
                    o->setActive(on);
                    if (!owner.isActiveAndEnabled()) return false;  // it switched off its own object
                }
                break;
            }
        }
    }
    return true;
}

bool Animator::apply(const AnimClip& clip) {
    float w = 1;
    if (play_.blendDuration > 0) {
        // After 0.2 of 0.5 seconds the new clip weighs 0.4. At 1 the duration goes back to 0,
        // which marks the crossfade as over and makes the snapshot unused.
        w = play_.blendElapsed / play_.blendDuration;
        if (w >= 1) {
            w = 1;
            play_.blendDuration = 0;
        }
    }
    return applyPose(*this, play_, clip, w);
}

// The order matters: targets are bound before anything samples or snapshots them, time and events
// come before the transition, and the pose is written last so that it shows the state chosen in
// this frame.
void Animator::evaluate(float dt) {
    const AnimController* ctl = controller.data.get();
    if (!ctl) return;
    AnimPlayback& p = play_;
    // Indices from the old controller mean nothing in the new one, so state and targets start
    // over. A running crossfade needs no reset here, because entering the default state with
    // duration 0 ends it. Parameters keep their values.
    if (p.controller != ctl) {  // the first evaluation, or the controller was swapped
        p.controller = ctl;
        p.state = -1;
        p.targets.clear();
        p.bound = false;
        p.hold = false;
        p.warnedEvent = false;
    }
    if (!p.bound) bind();
    float step = std::max(0.0f, dt * speed);  // playback never runs backwards
    if (p.state < 0) {
        if (!enter(ctl->defaultState, 0)) return;  // shown at its start: the first frame does not advance
    } else if (p.hold) {
        // Holding skips only the clock and the events; transitions are still tried and the pose is
        // written.
        p.hold = false;
    } else {
        double from = p.time;
        // The state's own speed scales the clip but not the crossfade. With dt 0.1, speed 2 and a
        // state speed of 0.5, the clock moves by 0.1 and the blend by 0.2.
        p.time += static_cast<double>(step) * ctl->states[p.state].speed;
        if (p.blendDuration > 0) p.blendElapsed += step;
        if (!fireEvents(from, p.time)) return;
    }
    if (!pickTransition()) return;
    // p.state is read again, since pickTransition() may have changed it.
    apply(ctl->states[p.state].clip);
}

// ---- scene data ----

ZV_COMPONENT(Animator) {
    t.field("speed", &Animator::speed).field("controller", &Animator::controller);
}

}  // namespace zv
