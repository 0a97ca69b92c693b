/*
 * Keeps one global input state that game code polls, and replays scripted input into it.
 * beginFrame() saves the held flags as last frame's and clears the per-frame amounts; it has to
 * run before new input is written, because the down and up queries compare the two sets of flags.
 * An installed driver writes into the same state through sampleDriver(). ScriptInput is such a
 * source of input: parse() turns text into actions sorted by time, and sample() applies those that
 * have come due.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "platform/object/object.h"
#include "platform/services/log.h"
#include "platform/ui/widgets.h"

namespace zv {

namespace {
InputState g_state;
// Held as a plain pointer and not deleted here, so the source must outlive its use or be replaced
// first.
InputSource* g_driver = nullptr;
Input::DriverRequest g_request;
// Indexed by the Control value, so the order must match the enum and the count must match
// InputState::kControls.
const char* kNames[] = {"accelerate", "brake", "left", "right", "horn", "fire", "rocket", "view", "back"};
}  // namespace

// `out` is left untouched when the name is unknown; matching is exact, case included.
bool controlFromName(const std::string& name, Control& out) {
    for (int i = 0; i < InputState::kControls; ++i)
        if (name == kNames[i]) {
            out = static_cast<Control>(i);
            return true;
        }
    return false;
}
const char* controlName(Control c) {
    return kNames[static_cast<int>(c)];
}

bool Input::getKey(Control c) {
    return g_state.held[static_cast<int>(c)];
}
// True for the one frame in which the control went down. A press and release that both land
// between two beginFrame() calls leave the flags equal, so neither edge is reported.
bool Input::getKeyDown(Control c) {
    int i = static_cast<int>(c);
    return g_state.held[i] && !g_state.wasHeld[i];
}
bool Input::getKeyUp(Control c) {
    int i = static_cast<int>(c);
    return !g_state.held[i] && g_state.wasHeld[i];
}
Vec3 Input::acceleration() {
    return g_state.acceleration;
}
Vec2 Input::pointer() {
    return g_state.pointer;
}
bool Input::pointerHeld() {
    return g_state.pointerHeld;
}
bool Input::pointerDown() {
    return g_state.pointerHeld && !g_state.pointerWasHeld;
}
bool Input::pointerUp() {
    return !g_state.pointerHeld && g_state.pointerWasHeld;
}
float Input::scroll() {
    return g_state.scroll;
}
bool Input::pointerOverUI() {
    return g_state.pointerOverUI;
}
InputState& Input::state() {
    return g_state;
}
void Input::beginFrame() {
    std::copy(std::begin(g_state.held), std::end(g_state.held), std::begin(g_state.wasHeld));
    g_state.pointerWasHeld = g_state.pointerHeld;
    // Movement and scroll belong to a single frame; left alone, an old scroll would be reported
    // again on every later frame.
    g_state.pointerDelta = {};
    g_state.scroll = 0;
}

void Input::setDriver(InputSource* d) {
    g_driver = d;
}
InputSource* Input::driver() {
    return g_driver;
}
void Input::sampleDriver(double time) {
    if (g_driver) g_driver->sample(g_state, time);
}
// Only stores the request for driverRequest() to hand out; the current driver stays in place.
void Input::requestDriver(DriverRequest r) {
    g_request = std::move(r);
}
const Input::DriverRequest& Input::driverRequest() {
    return g_request;
}

bool ScriptInput::parse(const std::string& text, const std::string& label, std::string& err) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    actions_.clear();
    // Rewinds playback, so a newly parsed script starts from its first action.
    next_ = 0;
    while (std::getline(in, line)) {
        ++n;
        // Everything from '#' on is a comment, which means a button path can't contain that
        // character.
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        std::string ts, verb, arg;
        // Blank and comment-only lines are skipped, yet they were counted above, so error messages
        // keep the true line number.
        if (!(ls >> ts)) continue;
        // Returns false so that each error exit can be a single return statement.
        auto fail = [&](const std::string& m) {
            err = label + ":" + std::to_string(n) + ": " + m;
            return false;
        };
        char* end = nullptr;
        double t = std::strtod(ts.c_str(), &end);
        // "inf" and "nan" parse as numbers; a NaN time would also break the ordering of the actions.
        if (end == ts.c_str() || *end || !std::isfinite(t) || t < 0)
            return fail("expected a time in seconds, got '" + ts + "'");
        if (!(ls >> verb)) return fail("expected an action after the time");
        // Takes the rest of the line rather than one word, so button paths may contain spaces. The
        // trim below also drops the '\r' of Windows line endings.
        std::getline(ls >> std::ws, arg);
        while (!arg.empty() && (arg.back() == ' ' || arg.back() == '\r' || arg.back() == '\t'))
            arg.pop_back();
        // The control and value here are placeholders; sample() reads only the fields that belong
        // to the action's kind.
        Action a{t, Action::Press, Control::Accelerate, 0, {}};
        if (verb == "press" || verb == "release") {
            a.kind = verb == "press" ? Action::Press : Action::Release;
            if (!controlFromName(arg, a.control)) return fail("unknown control '" + arg + "'");
        } else if (verb == "tilt") {
            a.kind = Action::Tilt;
            char* e2 = nullptr;
            a.value = std::strtof(arg.c_str(), &e2);
            // Beyond a float ("1e39") parses as infinity; a non-finite tilt spreads NaN through the run.
            if (arg.empty() || *e2 || !std::isfinite(a.value))
                return fail("expected a finite tilt value, got '" + arg + "'");
        } else if (verb == "click") {
            a.kind = Action::Click;
            if (arg.empty()) return fail("expected a button path");
            a.target = arg;
        } else {
            return fail("unknown action '" + verb + "' (press, release, tilt, click)");
        }
        actions_.push_back(std::move(a));
    }
    // Lines may be written in any time order. The sort is stable, so actions sharing a time run as
    // written: a release and then a press at 2.0 leaves the control held.
    std::stable_sort(actions_.begin(), actions_.end(),
                     [](const Action& x, const Action& y) { return x.at < y.at; });
    return true;
}

void ScriptInput::sample(InputState& s, double time) {
    // The small tolerance absorbs rounding in summed frame times: ten steps of 0.1 give just under
    // 1, and an action at 1.0 must still run then. After a long frame, all overdue actions run in
    // order, each once.
    while (next_ < actions_.size() && actions_[next_].at <= time + 1e-9) {
        const Action& a = actions_[next_++];
        switch (a.kind) {
            case Action::Press:
                s.held[static_cast<int>(a.control)] = true;
                break;
            case Action::Release:
                s.held[static_cast<int>(a.control)] = false;
                break;
            case Action::Tilt:
                // Sets x alone, and the tilt stays until another action or writer changes it.
                s.acceleration.x = a.value;
                break;
            case Action::Click: {
                // The path is looked up when the click comes due, so it can name a button that did
                // not exist at parse time. A failed click is logged and the script goes on.
                Object* o = findByPath(a.target);
                Button* b = o ? o->getComponent<Button>() : nullptr;
                if (!b)
                    log("input: no button '" + a.target + "'");
                else if (!b->clickable())
                    log("input: button '" + a.target + "' is not clickable now");
                else {
                    // The listener hears of the click before the button acts on it.
                    if (onClick) onClick(a.target);
                    b->press();
                }
                break;
            }
        }
    }
}

}  // namespace zv
