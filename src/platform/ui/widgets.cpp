/*
 * Implements the widgets' behaviour and the bindings that connect their events to component
 * methods. A binding is filled by Binding::to() in code or by FieldCodec<Binding> from scene data,
 * which defers the object lookups; each invoke then searches the target's components anew and does
 * nothing when the target is gone. Button and Slider run their listeners through invokeAll(),
 * PanelMotion animates its panel from update(), and the canvases share one list of those enabled.
 * The registration blocks supply the component, field and handler names that bindings refer to.
 */
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/input/input.h"
#include "platform/loop/time.h"
#include "platform/scene/registry.h"

namespace zv {

namespace {
Component* bindingTarget(const Binding& b) {
    Object* o = b.target.get();
    if (!o || !b.handler) return nullptr;
    // Takes the first live component of the bound type, so the component order decides when an
    // object has several.
    for (auto& c : o->components())
        if (c->type() == b.type && !c->destroyed()) return c.get();
    return nullptr;
}
}  // namespace

Binding Binding::to(Component& c, std::string_view method) {
    Binding b;
    b.type = c.type();
    b.handler = b.type ? b.type->handler(method) : nullptr;
    assert(b.handler && "the component's type registers no handler of that name");
    // The object is kept, not the component: invoke() finds the component again by type, so one
    // destroyed in the meantime is skipped.
    b.target = &c.object();
    b.component = b.type ? b.type->name : std::string();
    b.method = std::string(method);
    return b;
}

namespace {
// The record a record handler's binding names, or null when its owner is gone.
const void* bindingRecord(const Binding& b) {
    Object* o = b.argSource.get();
    if (!o || !b.argField) return nullptr;
    for (auto& c : o->components())
        if (c->type() == b.argType && !c->destroyed()) return b.argField->address(*c);
    return nullptr;
}
}  // namespace

void Binding::invoke() const {
    Component* c = bindingTarget(*this);
    if (!c) return;
    // A record handler is called only with a record; if the record's owner is gone, the call is
    // dropped instead of passing null.
    if (handler->callRecord) {
        if (const void* r = bindingRecord(*this)) handler->callRecord(*c, r);
        return;
    }
    handler->call(*c, arg);
}

void Binding::invoke(float value) const {
    Component* c = bindingTarget(*this);
    if (!c) return;
    // The handler's kind decides what it gets: a record handler its record, a float handler the
    // new value, and the rest the fixed argument. A slider bound with argument 3 to an int handler
    // thus passes 3 wherever it is dragged.
    if (handler->callRecord)
        invoke();
    else if (handler->takesFloat)
        handler->callValue(*c, value);
    else
        handler->call(*c, arg);
}

// By index: a handler may load a scene or append to the list.
void invokeAll(const std::vector<Binding>& list) {
    // The size is read again on each pass, so a binding appended by a handler runs in the same
    // call. An append may also move the bindings, which works because invoke() reads no member
    // after its handler returns; keep it so.
    for (size_t i = 0; i < list.size(); ++i)
        list[i].invoke();
}

void invokeAll(const std::vector<Binding>& list, float value) {
    for (size_t i = 0; i < list.size(); ++i)
        list[i].invoke(value);
}

template <>
struct FieldCodec<Binding> {
    // "@Target/Path Component.method" or "@Target/Path Component.method 3", or the long form
    // {"target": "@Target/Path", "component": "Component", "method": "method", "arg": 3}. A handler taking
    // a record names the field that supplies it: "@Box DialogueManager.StartDialogue @Owner Trigger.dialogue"
    // (long form: "with": "@Owner Trigger.dialogue").
    static bool read(const Value& v, Binding& out, LoadContext& ctx, std::string& err) {
        Value target;
        std::string component, method, with;
        if (v.kind == Value::String) {
            // The target's own "@" opens the text, so the first " @" starts the record's source.
            // "@Box DialogueManager.StartDialogue @Owner Trigger.dialogue" splits into "@Box
            // DialogueManager.StartDialogue" and "@Owner Trigger.dialogue"; at + 1 drops the space
            // and keeps the "@".
            auto at = v.str.find(" @");
            std::string line = v.str;
            if (at != std::string::npos) {
                with = v.str.substr(at + 1);
                line = v.str.substr(0, at);
            }
            if (!splitLine(line, target, component, method, out.arg, err)) return false;
        } else if (v.kind == Value::Map) {
            // Unknown keys are errors, so a misspelled "arg" or "with" is reported rather than
            // ignored.
            for (auto& [k, _] : v.map)
                if (k != "target" && k != "component" && k != "method" && k != "arg" && k != "with") {
                    err = "unknown key '" + k + "' in a binding";
                    return false;
                }
            const Value* c = v.member("component");
            const Value* m = v.member("method");
            const Value* t = v.member("target");
            if (!c || c->kind != Value::String || !m || m->kind != Value::String || !t) {
                err = "a binding needs \"target\", \"component\" and \"method\"";
                return false;
            }
            target = *t;
            component = c->str;
            method = m->str;
            if (const Value* a = v.member("arg"))
                if (!FieldCodec<int>::read(*a, out.arg, ctx, err)) return false;
            if (const Value* w = v.member("with")) {
                if (w->kind != Value::String) {
                    err = "a binding's \"with\" is \"@Owner Component.field\"";
                    return false;
                }
                with = w->str;
            }
        } else {
            err = "expected a binding \"@Target Component.method\"";
            return false;
        }
        // The type comes first because the handler is looked up in it, and the handler must be
        // known before the record's source can be checked against it.
        out.type = Registry::instance().byName(component);
        if (!out.type) {
            err = "binding names unknown component '" + component + "'";
            return false;
        }
        out.handler = out.type->handler(method);
        if (!out.handler) {
            err = "component '" + component + "' has no handler '" + method + "'";
            return false;
        }
        out.component = component;
        out.method = method;
        if (out.handler->recordType && with.empty()) {
            err = "handler '" + method + "' takes a record: name its field (\"@Owner Component.field\")";
            return false;
        }
        if (!with.empty() && !readArgSource(with, out, ctx, err)) return false;
        std::string path;
        if (!readRefPath(target, path, err)) return false;
        // The deferred lookup writes through this pointer, so the binding must stay at its address
        // until the references are resolved; a list of bindings must not grow in between.
        Binding* slot = &out;
        ctx.deferRef(path, [slot](Object* o, std::string& e) {
            // Checking for the component now turns a wrong target into a load error, where
            // invoke() would just do nothing.
            for (auto& comp : o->components())
                if (comp->type() == slot->type) {
                    slot->target = o;
                    return true;
                }
            e = "the target has no component '" + slot->component + "'";
            return false;
        });
        return true;
    }
    static bool splitLine(const std::string& line, Value& target, std::string& component, std::string& method,
                          int& arg, std::string& err) {
        std::istringstream in(line);
        std::string t, cm, a, extra;
        in >> t >> cm;
        auto dot = cm.find('.');
        // Needs at least one character after the "@" and text on both sides of the first dot.
        if (t.size() < 2 || t[0] != '@' || dot == std::string::npos || dot == 0 || dot + 1 == cm.size()) {
            err = "expected a binding \"@Target Component.method [int]\", got '" + line + "'";
            return false;
        }
        if (in >> a) {
            char* end = nullptr;
            long n = std::strtol(a.c_str(), &end, 10);
            // Rejects trailing characters as in "3x" and a second word as in "3 4". With no
            // argument at all, `arg` is left as it was.
            if (*end != 0 || (in >> extra)) {
                err = "a binding's argument is one whole number, got '" + line + "'";
                return false;
            }
            arg = static_cast<int>(n);
        }
        target.kind = Value::String;
        target.str = t;
        component = cm.substr(0, dot);
        method = cm.substr(dot + 1);
        return true;
    }
    static bool readArgSource(const std::string& with, Binding& out, LoadContext& ctx, std::string& err) {
        Value target;
        std::string component, field;
        int unused = 0;
        // The source has the same "@Target Component.name" shape as a binding, with a field in the
        // method's place. read() must have set out.handler and out.method before this runs.
        if (!splitLine(with, target, component, field, unused, err)) return false;
        if (!out.handler->recordType) {
            err = "handler '" + out.method + "' takes no record";
            return false;
        }
        out.argType = Registry::instance().byName(component);
        out.argField = out.argType ? out.argType->field(field) : nullptr;
        if (!out.argField) {
            err = "the record's owner '" + component + "." + field + "' is not a registered field";
            return false;
        }
        // The record reaches the handler as an untyped pointer, so this comparison is what stops a
        // field of another type from being read as the record.
        if (*out.argField->valueType != *out.handler->recordType) {
            err = "field '" + component + "." + field + "' is not of the type handler '" + out.method +
                  "' takes";
            return false;
        }
        std::string path;
        if (!readRefPath(target, path, err)) return false;
        Binding* slot = &out;
        ctx.deferRef(path, [slot](Object* o, std::string& e) {
            for (auto& comp : o->components())
                if (comp->type() == slot->argType) {
                    slot->argSource = o;
                    return true;
                }
            e = "the record's owner has no component of its type";
            return false;
        });
        return true;
    }
    // Only the two object references need translating; the type, handler and field pointers
    // describe types, not objects, and carry over unchanged.
    static void remap(Binding& b, const RemapFn& fn) {
        b.target.setHandle(fn(b.target.handle(), true));
        b.argSource.setHandle(fn(b.argSource.handle(), true));
    }
};

void Button::press() {
    if (!clickable()) return;
    pointerDown();
    pointerUp();
    click();
}

void Button::pointerDown() {
    if (!clickable()) return;
    held_ = true;
    invokeAll(onDown);
}

void Button::pointerUp() {
    // Tests held_ and not clickable(), so a button switched off during a press still runs onUp,
    // and whatever onDown started can be ended. Clearing held_ first makes a nested call from a
    // handler return at once.
    if (!held_) return;
    held_ = false;
    invokeAll(onUp);
}

void Button::click() {
    invokeAll(onClick);  // from code: whatever the button's state, as the game's menu rules expect
}

void Button::update() {
    if (control.empty()) return;
    Control c;
    // The name is looked up on each update, so a changed `control` takes effect at once; an
    // unknown name leaves the button to the pointer.
    if (!controlFromName(control, c)) return;
    if (Input::getKeyDown(c)) pointerDown();
    if (Input::getKeyUp(c) && held_) {
        pointerUp();
        // Asked again because the button may have been switched off since the press began, even by
        // its own onUp handlers.
        if (clickable()) click();
    }
}

ZV_COMPONENT(Button) {
    ZV_FIELDS(onClick, onDown, onUp, interactable, control);
}
ZV_COMPONENT(Text) {
    ZV_FIELDS(text, size, color, alignment);
}
void Slider::setValue(float v) {
    // Ordering the ends lets a reversed range, with minValue above maxValue, clamp correctly.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = clamp(v, lo, hi);
    // Rounding can leave the range, hence the second clamp: in 0 to 2.6, the value 2.6 rounds to 3
    // and is brought back to 2.
    if (wholeNumbers) v = clamp(round(v), std::ceil(lo), std::floor(hi));
    // Must precede the early return: setting 0 on a slider that has not woken changes nothing, yet
    // awake() must not replace it with initialValue.
    assigned_ = true;
    if (v == value_) return;
    // Stored before the listeners run, so one that sets the same value again ends at the check
    // above instead of recursing.
    value_ = v;
    ++changes_;
    invokeAll(onValueChanged, v);
}

// Applies the same limits as setValue() but runs no listeners and counts no change, since the
// starting value is not an edit.
void Slider::awake() {
    if (assigned_) return;
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    float v = clamp(initialValue, lo, hi);
    value_ = wholeNumbers ? clamp(round(v), std::ceil(lo), std::floor(hi)) : v;
}

void PanelMotion::awake() {
    // The resting place that both motions are computed from, so it has to be read before the first
    // move shifts the panel.
    home_ = transform().localPosition();
}

void PanelMotion::onEnable() {
    if (automatic) moveIn();
}

void PanelMotion::moveIn() {
    if (!object().activeSelf()) object().setActive(true);  // enabling may start "in" already
    // If enabling has already begun the motion, this sets the same start again.
    dir_ = 1;
    t_ = 0;
    transform().setLocalPosition(home_ + offset);
    // Without a duration the step is 1, so this single update finishes the motion before a frame
    // can show the panel at its offset.
    if (duration <= 0) update();
}

void PanelMotion::moveOut() {
    if (!object().activeInHierarchy()) return;
    // t_ is not reset, so an "out" that interrupts an "in" at 0.4 runs back from 0.4 without a
    // jump.
    dir_ = -1;
    if (duration <= 0) update();
}

void PanelMotion::update() {
    if (dir_ == 0) return;
    float step = duration > 0 ? Time::unscaledDeltaTime() / duration : 1;
    t_ = clamp01(t_ + static_cast<float>(dir_) * step);
    // At t_ = 0.5 this gives 0.75, so a panel with an offset of 720 is 180 from home. An "out"
    // follows the same curve backwards, starting gently and speeding up.
    float e = 1 - (1 - t_) * (1 - t_);  // eases out: fast start, gentle stop
    transform().setLocalPosition(home_ + offset * (1 - e));
    if (dir_ > 0 && t_ >= 1) dir_ = 0;
    if (dir_ < 0 && t_ <= 0) {
        dir_ = 0;
        // Back home before hiding, so a panel enabled later with `automatic` off appears in place
        // and not at its offset.
        transform().setLocalPosition(home_);
        object().setActive(false);
    }
}

void PanelMotion::setAllButtons(bool on) {
    std::vector<Button*> buttons;
    object().getComponentsInChildren(buttons, true);
    // Overwrites each button's own flag: one that was off before its panel was switched off comes
    // back on with the rest.
    for (Button* b : buttons)
        b->interactable = on;
}

void PanelMotion::setCanvasInput(bool on) {
    // Climbs from the panel itself to the nearest canvas and stops there, so outer canvases keep
    // their input; without a canvas nothing happens.
    for (Transform* t = &transform(); t; t = t->parent())
        if (auto* c = t->object().getComponent<Canvas>()) {
            c->inputEnabled = on;
            return;
        }
}

ZV_COMPONENT(Image) {
    ZV_FIELDS(color, sprite, fillAmount);
}
ZV_COMPONENT(Slider) {
    ZV_FIELDS(minValue, maxValue, wholeNumbers, interactable, onValueChanged);
    // Scene data sets initialValue under the name "value"; awake() then limits it to the range.
    t.field("value", &Slider::initialValue);
}
ZV_COMPONENT(PanelMotion) {
    ZV_FIELDS(offset, duration, automatic);
    // The two switches are registered through their int forms because a scene binding carries an
    // int: "PanelMotion.SetAllButtons 0" calls allButtons(0).
    t.handler("MoveIn", &PanelMotion::moveIn)
        .handler("MoveOut", &PanelMotion::moveOut)
        .handler("SetAllButtons", &PanelMotion::allButtons)
        .handler("SetCanvasInput", &PanelMotion::canvasInput);
}
namespace {
std::vector<Handle> g_canvases;
}  // namespace

void Canvas::onEnable() {
    trackEnabled(g_canvases, handle());
}
void Canvas::onDisable() {
    untrackEnabled(g_canvases, handle());
}
// Returns the live list, so enabling or disabling a canvas while walking it changes it underfoot.
const std::vector<Handle>& Canvas::enabledList() {
    return g_canvases;
}

ZV_COMPONENT(Canvas) {
    ZV_FIELDS(inputEnabled, sortOrder);
}

}  // namespace zv
