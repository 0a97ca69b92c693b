/*
 * Turns the JSON text of an animation controller into an AnimController and keeps each good result
 * for the rest of the process. loadAnimController checks the name, looks in the cache, reads the
 * file and hands its text to parseAnimController, which resets the output and runs a Reader over
 * the parsed document. The Reader appends to that output as it goes and stops at the first bad
 * value, leaving a message that names the place. The playback code relies on what is checked here,
 * such as non-empty tracks, increasing key times and sorted events, and does not check it again.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/anim/animation.h"
#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"

namespace zv {

namespace {

using Json = nlohmann::ordered_json;  // keeps the file's order, so the first bad key is the one reported

// A relative object path: names separated by single slashes, no slash at either end.
bool validPath(std::string_view p) {
    // The empty path is valid and means the animator's own object.
    if (p.empty()) return true;
    if (p.front() == '/' || p.back() == '/') return false;
    return p.find("//") == std::string_view::npos;
}

// Asks each registered component type whether it has a handler of this name. It cannot tell
// whether the animated object will carry that component; playback reports that case when the event
// fires. The types must be registered before a controller with events is loaded, or its handlers
// are refused.
bool handlerExists(const std::string& name) {
    Registry& r = Registry::instance();
    for (const std::string& type : r.names())
        if (r.byName(type)->handler(name)) return true;
    return false;
}

// Ties the property names used in the JSON to their enum values. A new property needs a row here,
// a value format in readKey() and a case in both the snapshot and the apply code of the animator.
struct PropertyName {
    const char* name;
    AnimProperty property;
};
constexpr PropertyName kProperties[] = {
    {"position", AnimProperty::Position}, {"rotation", AnimProperty::Rotation},
    {"scale", AnimProperty::Scale},       {"color", AnimProperty::Color},
    {"alpha", AnimProperty::Alpha},       {"active", AnimProperty::Active}};

// Walks one parsed document and fills the controller it was given. Each method returns false after
// writing the error, and its caller passes that straight up, so the first error is the one kept.
// After a failure the controller is half filled and not meant for use.
class Reader {
  public:
    Reader(const std::string& file, AnimController& out, std::string& err)
        : file_(file), out_(out), err_(err) {}

    // Collects the sections first and reads them afterwards, because the keys may stand in any
    // order in the file while transitions and the default can be resolved only once the states are
    // known.
    bool document(const Json& doc) {
        if (!doc.is_object()) return failTop("expected a JSON object at the top");
        const Json* states = nullptr;
        const Json* transitions = nullptr;
        const Json* def = nullptr;
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            if (it.key() == "states")
                states = &it.value();
            else if (it.key() == "transitions")
                transitions = &it.value();
            else if (it.key() == "default")
                def = &it.value();
            else if (it.key() != "comment")
                return failTop("unknown top-level key '" + it.key() + "'");
        }
        if (!states || !states->is_array() || states->empty())
            return failTop("expected \"states\": [ {\"name\": ..., \"clip\": {...}}, ... ]");
        // Names first: transitions and the default refer to states by name.
        for (size_t i = 0; i < states->size(); ++i) {
            const Json& s = (*states)[i];
            std::string where = "states[" + std::to_string(i) + "]";
            // The contains() test has to come first: operator[] on a const JSON object requires
            // the key to exist.
            const Json* n = s.is_object() && s.contains("name") ? &s["name"] : nullptr;
            if (!n || !n->is_string() || n->get<std::string>().empty())
                return fail(where, "name", "every state needs a non-empty name");
            std::string name = n->get<std::string>();
            // Names must be unique because stateIndex() returns the first match, so a second state
            // of the same name could not be reached by a transition.
            if (stateIndex(name) >= 0)
                return fail(where, "name", "the state name '" + name + "' is used twice");
            // Every entry adds exactly one state, so a state's index in the output equals its
            // index in the file. Transitions and defaultState store these indices.
            out_.states.push_back({});
            out_.states.back().name = std::move(name);
        }
        // The second pass fills the states in place. No state is added any more, so the reference
        // handed to state() stays valid while it reads the clip.
        for (size_t i = 0; i < states->size(); ++i)
            if (!state((*states)[i], out_.states[i],
                       "states[" + std::to_string(i) + "] ('" + out_.states[i].name + "')"))
                return false;
        // Without this key defaultState keeps its 0, the first state in the file.
        if (def) {
            int d = def->is_string() ? stateIndex(def->get<std::string>()) : -1;
            if (d < 0) return fail("", "default", "expected the name of one of the states");
            out_.defaultState = d;
        }
        if (transitions) {
            if (!transitions->is_array()) return fail("", "transitions", "expected an array");
            for (size_t i = 0; i < transitions->size(); ++i)
                if (!transition((*transitions)[i], "transitions[" + std::to_string(i) + "]")) return false;
        }
        return true;
    }

  private:
    bool failTop(const std::string& msg) {
        err_ = file_ + ": " + msg;
        return false;
    }
    // Builds the message from the file, the place, the field and the reason, for example
    // "animations/door.json: states[1] ('Open') field 'speed': expected a number, got string". An
    // empty place or key is left out. It returns false so that callers can report and leave in one
    // statement.
    bool fail(const std::string& where, const std::string& key, const std::string& msg) {
        err_ = file_ + ":";
        if (!where.empty()) err_ += " " + where;
        if (!key.empty()) err_ += " field '" + key + "'";
        err_ += ": " + msg;
        return false;
    }

    // Gives -1 for an unknown name. An empty name is unknown too, since no state may have one,
    // which lets callers pass "" for a JSON value that is not a string.
    int stateIndex(std::string_view name) const {
        for (size_t i = 0; i < out_.states.size(); ++i)
            if (out_.states[i].name == name) return static_cast<int>(i);
        return -1;
    }

    // Accepts integers and decimals alike and checks the range before narrowing to float. With
    // nonNegative set, 0 is still allowed. On failure `out` keeps its former value.
    bool number(const Json& v, const std::string& where, const char* key, float& out, bool nonNegative) {
        if (!v.is_number()) return fail(where, key, std::string("expected a number, got ") + v.type_name());
        double d = v.get<double>();
        if (!std::isfinite(d) || (nonNegative && d < 0))
            return fail(where, key,
                        nonNegative ? "expected a number of 0 or more" : "expected a finite number");
        out = static_cast<float>(d);
        return true;
    }

    // The entry is known to be an object with a usable name, as document() checked that in its
    // first pass; here the name is only skipped. The clip is remembered and read last, so a bad
    // field of the state itself is reported before anything inside the clip.
    bool state(const Json& s, AnimState& st, const std::string& where) {
        const Json* clip = nullptr;
        for (auto it = s.begin(); it != s.end(); ++it) {
            const std::string& k = it.key();
            if (k == "speed") {
                if (!number(it.value(), where, "speed", st.speed, true)) return false;
            } else if (k == "clip") {
                clip = &it.value();
            } else if (k != "name" && k != "comment") {
                return fail(where, k, "unknown field");
            }
        }
        if (!clip || !clip->is_object()) return fail(where, "clip", "expected {\"tracks\": [...], ...}");
        return readClip(*clip, st.clip, where + " clip");
    }

    // Checks that involve the length wait until the loop is over, because "length" and "loop" may
    // come after the tracks and events they concern.
    bool readClip(const Json& c, AnimClip& clip, const std::string& where) {
        bool hasLength = false;
        for (auto it = c.begin(); it != c.end(); ++it) {
            const std::string& k = it.key();
            const Json& v = it.value();
            if (k == "length") {
                if (!number(v, where, "length", clip.length, true)) return false;
                hasLength = true;
            } else if (k == "loop") {
                if (!v.is_boolean())
                    return fail(where, k, std::string("expected a bool, got ") + v.type_name());
                clip.loop = v.get<bool>();
            } else if (k == "tracks") {
                if (!v.is_array()) return fail(where, k, "expected an array");
                for (size_t i = 0; i < v.size(); ++i)
                    if (!track(v[i], clip, where + " tracks[" + std::to_string(i) + "]")) return false;
            } else if (k == "events") {
                if (!v.is_array()) return fail(where, k, "expected an array");
                for (size_t i = 0; i < v.size(); ++i)
                    if (!event(v[i], clip, where + " events[" + std::to_string(i) + "]")) return false;
            } else if (k != "comment") {
                return fail(where, k, "unknown field");
            }
        }
        // Finds the last moment anything happens in the clip. With keys up to 1.5 and an event at
        // 2 and no "length", the clip becomes 2 seconds long; a written length of 1.8 would refuse
        // that event instead. Taking back() of the keys relies on track() having refused empty
        // lists.
        float last = 0;
        for (auto& t : clip.tracks)
            last = std::max(last, t.keys.back().time);
        for (auto& e : clip.events) {
            if (hasLength && e.time > clip.length)
                return fail(where, "events", "the event '" + e.handler + "' is past the clip's length");
            last = std::max(last, e.time);
        }
        if (!hasLength) clip.length = last;
        // Playback wraps a looping clip's time with a division by its length, which has no meaning
        // for 0. A clip that does not loop may have length 0 and then is a single pose.
        if (clip.loop && clip.length <= 0)
            return fail(where, "loop", "a looping clip needs a length above 0");
        // Entering a state fires events until the first one later than 0, which works only on a
        // sorted list. The stable sort keeps events of equal time in file order, so their handlers
        // run in the order written.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
        return true;
    }

    // Returns the index of an equal channel or appends a new one. Clips that animate the same
    // value thus share one index and, in each animator, one resolved target. Equality includes the
    // source as written, so Auto and Image on the same path are two channels.
    uint32_t channel(const AnimChannel& c) {
        for (size_t i = 0; i < out_.channels.size(); ++i) {
            const AnimChannel& o = out_.channels[i];
            if (o.path == c.path && o.property == c.property && o.source == c.source)
                return static_cast<uint32_t>(i);
        }
        out_.channels.push_back(c);
        return static_cast<uint32_t>(out_.channels.size() - 1);
    }

    // Reads one track into local values and adds it to the clip only when everything in it is
    // good. The keys are kept aside until the end, because their format depends on the property,
    // which may be written after them.
    bool track(const Json& t, AnimClip& clip, const std::string& where) {
        if (!t.is_object())
            return fail(where, "", "expected {\"path\": ..., \"property\": ..., \"keys\": [...]}");
        AnimChannel ch;
        const Json* keys = nullptr;
        bool hasProperty = false, hasSource = false, step = false;
        for (auto it = t.begin(); it != t.end(); ++it) {
            const std::string& k = it.key();
            const Json& v = it.value();
            if (k == "path") {
                if (!v.is_string())
                    return fail(where, k, std::string("expected a string, got ") + v.type_name());
                ch.path = v.get<std::string>();
                if (!validPath(ch.path))
                    return fail(
                        where, k,
                        "'" + ch.path + "' is no relative path (\"\", \"Child\", \"Child/Grandchild\")");
            } else if (k == "property") {
                std::string p = v.is_string() ? v.get<std::string>() : "";
                auto found = std::find_if(std::begin(kProperties), std::end(kProperties),
                                          [&](const PropertyName& n) { return p == n.name; });
                if (found == std::end(kProperties))
                    return fail(where, k,
                                "unknown property '" + (v.is_string() ? p : v.dump()) +
                                    "' (position, rotation, scale, color, alpha, active)");
                ch.property = found->property;
                hasProperty = true;
            } else if (k == "component") {
                std::string s = v.is_string() ? v.get<std::string>() : "";
                if (s == "Image")
                    ch.source = AnimColorSource::Image;
                else if (s == "Text")
                    ch.source = AnimColorSource::Text;
                else if (s == "MeshRenderer")
                    ch.source = AnimColorSource::MeshRenderer;
                else
                    return fail(where, k, "expected \"Image\", \"Text\" or \"MeshRenderer\"");
                hasSource = true;
            } else if (k == "interpolation") {
                std::string s = v.is_string() ? v.get<std::string>() : "";
                if (s != "linear" && s != "step") return fail(where, k, "expected \"linear\" or \"step\"");
                step = s == "step";
            } else if (k == "keys") {
                keys = &v;
            } else if (k != "comment") {
                return fail(where, k, "unknown field");
            }
        }
        // The property has no default in the file format: leaving it out is an error, although
        // AnimChannel itself starts with Position.
        if (!hasProperty) return fail(where, "property", "every track needs a property");
        bool colored = ch.property == AnimProperty::Color || ch.property == AnimProperty::Alpha;
        if (hasSource && !colored)
            return fail(where, "component", "only colour and alpha tracks name a component");
        if (!keys || !keys->is_array() || keys->empty())
            return fail(where, "keys", "expected [[time, value], ...] with at least one key");
        AnimTrack tr;
        tr.channel = channel(ch);
        // An active track steps even if the file says "linear", since there is nothing between on
        // and off.
        tr.step = step || ch.property == AnimProperty::Active;
        // Comparing indices is enough here, because channel() gives equal channels the same index.
        // Two tracks on one channel would overwrite each other on every evaluation.
        for (auto& other : clip.tracks)
            if (other.channel == tr.channel)
                return fail(where, "", "another track of the clip animates the same value");
        for (size_t i = 0; i < keys->size(); ++i) {
            AnimKey key;
            if (!readKey((*keys)[i], ch.property, key, where, "keys[" + std::to_string(i) + "]"))
                return false;
            // Equal times are refused along with falling ones: sampling divides by the gap between
            // two neighbouring keys and finds them by binary search. Times are compared after
            // narrowing to float, so two that differ only beyond float precision count as equal.
            if (!tr.keys.empty() && key.time <= tr.keys.back().time)
                return fail(where, "keys[" + std::to_string(i) + "]", "key times must increase");
            tr.keys.push_back(key);
        }
        clip.tracks.push_back(std::move(tr));
        return true;
    }

    // Reads [time, value], where the value's form follows the property: a bool for active, a
    // number for alpha, an array for the rest. The color key [0.5, [1, 0, 0]] gives time 0.5 and
    // value {1, 0, 0, 1}; the alpha key [0.5, 0.3] puts 0.3 in value[0].
    bool readKey(const Json& k, AnimProperty p, AnimKey& key, const std::string& where,
                 const std::string& at) {
        if (!k.is_array() || k.size() != 2) return fail(where, at, "expected [time, value]");
        if (!number(k[0], where, at.c_str(), key.time, true)) return false;
        const Json& v = k[1];
        switch (p) {
            case AnimProperty::Active:
                if (!v.is_boolean())
                    return fail(where, at, std::string("expected a bool value, got ") + v.type_name());
                key.value[0] = v.get<bool>() ? 1.0f : 0.0f;
                return true;
            case AnimProperty::Alpha:
                return number(v, where, at.c_str(), key.value[0], false);
            default:
                break;
        }
        // Vectors need exactly three numbers; a colour may have a fourth for its alpha.
        size_t maxN = p == AnimProperty::Color ? 4 : 3;
        if (!v.is_array() || v.size() < 3 || v.size() > maxN)
            return fail(where, at,
                        p == AnimProperty::Color ? "expected a colour [r, g, b] or [r, g, b, a]"
                                                 : "expected a vector [x, y, z]");
        // Set before the loop, so a colour of three numbers is opaque and a fourth number replaces
        // the 1.
        if (p == AnimProperty::Color) key.value[3] = 1;
        for (size_t i = 0; i < v.size(); ++i)
            if (!number(v[i], where, at.c_str(), key.value[i], false)) return false;
        return true;
    }

    // Time and handler are required, the argument is optional and stays 0. The event is appended
    // in file order; readClip() sorts the list and compares the times with the clip's length
    // afterwards.
    bool event(const Json& e, AnimClip& clip, const std::string& where) {
        if (!e.is_object()) return fail(where, "", "expected {\"time\": ..., \"handler\": ...}");
        AnimEvent ev;
        bool hasTime = false;
        for (auto it = e.begin(); it != e.end(); ++it) {
            const std::string& k = it.key();
            const Json& v = it.value();
            if (k == "time") {
                if (!number(v, where, "time", ev.time, true)) return false;
                hasTime = true;
            } else if (k == "handler") {
                if (!v.is_string() || v.get<std::string>().empty())
                    return fail(where, k, "expected a handler name");
                ev.handler = v.get<std::string>();
                if (!handlerExists(ev.handler))
                    return fail(where, k, "no component has a handler '" + ev.handler + "'");
            } else if (k == "arg") {
                // A whole number written with a decimal point, such as 1.0, is a float in JSON and
                // is refused.
                if (!v.is_number_integer()) return fail(where, k, "expected an integer");
                ev.arg = v.get<int>();
            } else if (k != "comment") {
                return fail(where, k, "unknown field");
            }
        }
        if (!hasTime) return fail(where, "time", "every event needs a time");
        if (ev.handler.empty()) return fail(where, "handler", "every event needs a handler");
        clip.events.push_back(std::move(ev));
        return true;
    }

    // Works in two rounds, because the keys may come in any order: the first finds which kind of
    // parameter the condition names, the second accepts only the fields that go with that kind.
    // {"float": "speed", "greater": 2} becomes Greater with value 2, while "equals" beside "float"
    // is an unknown field.
    bool condition(const Json& c, AnimCondition& out, const std::string& where) {
        if (!c.is_object())
            return fail(where, "",
                        "expected {\"bool\": P, \"equals\": b}, {\"float\": P, \"greater\"|\"less\": x} or "
                        "{\"trigger\": P}");
        const char* kinds[] = {"bool", "float", "trigger"};
        int found = 0;
        for (const char* k : kinds)
            if (c.contains(k)) {
                ++found;
                const Json& v = c[k];
                if (!v.is_string() || v.get<std::string>().empty())
                    return fail(where, k, "expected a parameter name");
                out.param = v.get<std::string>();
            }
        // None and several are both refused. When two kinds are present, `param` holds the name of
        // the last one read, so it means nothing until this check has passed.
        if (found != 1)
            return fail(where, "", "a condition names exactly one \"bool\", \"float\" or \"trigger\"");
        for (auto it = c.begin(); it != c.end(); ++it) {
            const std::string& k = it.key();
            const Json& v = it.value();
            if (k == "bool" || k == "float" || k == "trigger" || k == "comment") continue;
            if (k == "equals" && c.contains("bool")) {
                if (!v.is_boolean()) return fail(where, k, "expected a bool");
                out.kind = AnimCondition::BoolEquals;
                out.value = v.get<bool>() ? 1.0f : 0.0f;
            } else if ((k == "greater" || k == "less") && c.contains("float")) {
                if (!number(v, where, k.c_str(), out.value, false)) return false;
                out.kind = k == "greater" ? AnimCondition::Greater : AnimCondition::Less;
            } else {
                return fail(where, k, "unknown field for this condition");
            }
        }
        // A trigger has no comparison field, so the loop above never sets its kind.
        if (c.contains("trigger")) out.kind = AnimCondition::Trigger;
        if (c.contains("bool") && !c.contains("equals"))
            return fail(where, "equals", "a bool condition needs \"equals\"");
        // The two sides are equal when both bounds are present and when both are absent, so one
        // test refuses both cases. A range takes two conditions in the transition's list.
        if (c.contains("float") && (c.contains("greater") == c.contains("less")))
            return fail(where, "", "a float condition needs one of \"greater\" or \"less\"");
        return true;
    }

    // Resolves both state names to indices, so the states must already be in the output.
    // Transitions are appended in file order, which is also their priority during playback.
    bool transition(const Json& t, const std::string& where) {
        if (!t.is_object()) return fail(where, "", "expected {\"from\": ..., \"to\": ..., \"when\": [...]}");
        AnimTransition tr;
        bool hasFrom = false, hasTo = false;
        for (auto it = t.begin(); it != t.end(); ++it) {
            const std::string& k = it.key();
            const Json& v = it.value();
            if (k == "from" || k == "to") {
                std::string n = v.is_string() ? v.get<std::string>() : "";
                int s = stateIndex(n);
                // The star is special only in "from"; in "to" it is looked up like any other name.
                if (k == "from" && n == "*") {
                    tr.from = AnimTransition::kAnyState;
                } else if (s < 0) {
                    return fail(where, k,
                                "'" + n + "' names no state" + (k == "from" ? " (\"*\" is any state)" : ""));
                } else {
                    (k == "from" ? tr.from : tr.to) = s;
                }
                (k == "from" ? hasFrom : hasTo) = true;
            } else if (k == "when") {
                if (!v.is_array()) return fail(where, k, "expected an array of conditions");
                // Each condition is parsed directly into its own slot. An empty array is accepted
                // here and counts as having no condition below.
                tr.when.resize(v.size());
                for (size_t i = 0; i < v.size(); ++i)
                    if (!condition(v[i], tr.when[i], where + " when[" + std::to_string(i) + "]"))
                        return false;
            } else if (k == "exitTime") {
                // True is short for 1, the end of the clip, and false for no exit time. A number
                // counts clip lengths: 0.5 is halfway and 2 waits for two rounds of a loop, as the
                // state's clock does not wrap.
                if (v.is_boolean())
                    tr.exitTime = v.get<bool>() ? 1.0f : -1.0f;
                else if (!number(v, where, "exitTime", tr.exitTime, true))
                    return false;
            } else if (k == "duration") {
                if (!number(v, where, "duration", tr.duration, true)) return false;
            } else if (k != "comment") {
                return fail(where, k, "unknown field");
            }
        }
        if (!hasFrom) return fail(where, "from", "every transition needs \"from\" (a state or \"*\")");
        if (!hasTo) return fail(where, "to", "every transition needs \"to\"");
        // An exit time of 0 does pass this check, since only negative values mean that there is
        // none.
        if (tr.when.empty() && tr.exitTime < 0)
            return fail(where, "when",
                        "a transition needs a condition or an exit time, or it fires every frame");
        out_.transitions.push_back(std::move(tr));
        return true;
    }

    // References to the caller's objects; the Reader owns nothing and must not outlive the call
    // that created it.
    const std::string& file_;
    AnimController& out_;
    std::string& err_;
};

// Shared controllers by full file path: two content folders never mix.
std::map<std::string, std::shared_ptr<const AnimController>, std::less<>>& cache() {
    // Created on first use. The map holds a reference to each controller until the process ends,
    // so a controller stays in memory even after the last animator using it is gone.
    static std::map<std::string, std::shared_ptr<const AnimController>, std::less<>> c;
    return c;
}

}  // namespace

bool parseAnimController(std::string_view text, const std::string& file, AnimController& out,
                         std::string& err) {
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // The library's message starts with its own error prefix; cutting at "at line" leaves the
        // position and the reason. If that text is absent the whole message is used.
        std::string what = e.what();
        auto at = what.find("at line");
        err = file + ": not valid JSON (" + (at == std::string::npos ? what : what.substr(at)) + ")";
        return false;
    }
    // The Reader only appends, so states and channels left from an earlier use of `out` would mix
    // with the new ones and shift their indices. With invalid JSON this line is not reached and
    // `out` stays as it was.
    out = AnimController{};
    out.file = file;
    return Reader(file, out, err).document(doc);
}

std::shared_ptr<const AnimController> loadAnimController(const std::string& contentDir, std::string_view name,
                                                         std::string& err) {
    // The name must be one plain file name without its extension: "door" is accepted, while
    // "ui/door", "../door" and ".door" are refused before any file is touched.
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name.front() == '.') {
        err = "expected the name of a controller in animations/, got '" + std::string(name) + "'";
        return nullptr;
    }
    std::string file = "animations/" + std::string(name) + ".json";
    std::string full = contentDir + "/" + file;
    auto& c = cache();
    // A hit does not look at the file, so edits made after a successful load are not seen by this
    // process. `err` is left alone in this case.
    if (auto it = c.find(full); it != c.end()) return it->second;
    std::string text;
    if (!readTextFile(full, text)) {
        err = "unknown animation controller '" + std::string(name) + "' (no " + file + ")";
        return nullptr;
    }
    auto ctl = std::make_shared<AnimController>();
    if (!parseAnimController(text, file, *ctl, err)) return nullptr;
    // Only a fully parsed controller gets this far. `full` may be moved from because this is its
    // last use; the caller and the map then share the same object.
    c.emplace(std::move(full), ctl);
    return ctl;
}

}  // namespace zv
