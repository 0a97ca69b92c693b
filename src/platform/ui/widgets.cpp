#include "platform/ui/widgets.h"

#include "platform/input/input.h"
#include "platform/scene/registry.h"

namespace zv {

void Binding::invoke() const {
    Object* o = target.get();
    if (!o || !handler) return;
    for (auto& c : o->components())
        if (c->type() == type && !c->destroyed()) {
            handler->call(*c, arg);
            return;
        }
}

void invokeAll(const std::vector<Binding>& list) {
    // Copy: a handler may load a scene or change the list.
    for (size_t i = 0; i < list.size(); ++i)
        list[i].invoke();
}

template <>
struct FieldCodec<Binding> {
    static bool read(const Value& v, Binding& out, LoadContext& ctx, std::string& err) {
        if (v.kind != Value::Map) {
            err = "expected a binding {\"target\": {\"ref\": ...}, \"component\": ..., \"method\": ...}";
            return false;
        }
        for (auto& [k, _] : v.map)
            if (k != "target" && k != "component" && k != "method" && k != "arg") {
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
        out.type = Registry::instance().byName(c->str);
        if (!out.type) {
            err = "binding names unknown component '" + c->str + "'";
            return false;
        }
        out.handler = out.type->handler(m->str);
        if (!out.handler) {
            err = "component '" + c->str + "' has no handler '" + m->str + "'";
            return false;
        }
        out.component = c->str;
        out.method = m->str;
        if (const Value* a = v.member("arg")) {
            if (!FieldCodec<int>::read(*a, out.arg, ctx, err)) return false;
        }
        std::string path;
        if (!readRefPath(*t, path, err)) return false;
        Binding* slot = &out;
        ctx.deferRef(path, [slot](Object* o, std::string& e) {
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
    static void remap(Binding& b, const RemapFn& fn) { b.target.setHandle(fn(b.target.handle(), true)); }
};

void Button::press() {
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
    if (!held_) return;
    held_ = false;
    invokeAll(onUp);
}

void Button::click() {
    if (!clickable()) return;
    invokeAll(onClick);
}

void Button::update() {
    if (control.empty()) return;
    Control c;
    if (!controlFromName(control, c)) return;
    if (Input::getKeyDown(c)) pointerDown();
    if (Input::getKeyUp(c) && held_) {
        pointerUp();
        click();
    }
}

ZV_COMPONENT(Button) {
    t.field("onClick", &Button::onClick)
        .field("onDown", &Button::onDown)
        .field("onUp", &Button::onUp)
        .field("interactable", &Button::interactable)
        .field("control", &Button::control);
}
ZV_COMPONENT(Text) {
    t.field("text", &Text::text)
        .field("size", &Text::size)
        .field("color", &Text::color)
        .field("alignment", &Text::alignment);
}
ZV_COMPONENT(Canvas) {
    t.field("inputEnabled", &Canvas::inputEnabled).field("sortOrder", &Canvas::sortOrder);
}

}  // namespace zv
