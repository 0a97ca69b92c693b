#pragma once
// Taps as a player's finger gives them: through the pointer routing of the window (topmost button on a
// canvas that takes input, blockers of modal panels included), once the button has come to rest.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/desktop/ui_layer.h"
#include "platform/object/object.h"
#include "platform/ui/widgets.h"

namespace zv::test {

inline bool panelsAtRest(const Object& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (auto* p = t->object().getComponent<PanelMotion>(); p && p->moving()) return false;
    return true;
}

inline Vec2 centreOf(const Object& o) {
    UiLayout layout;
    ScreenRect r = layout.rectOf(o);
    return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
}

// What a tap at the button's centre would press now, or null.
inline Button* reachable(const std::string& path) {
    Object* o = findByPath(path);
    Button* b = o ? o->getComponent<Button>() : nullptr;
    if (!b || !panelsAtRest(*o)) return nullptr;
    UiLayout layout;
    return buttonAt(centreOf(*o), layout) == b ? b : nullptr;
}

// The path of the button a tap at the centre of `o` would press now, or "nothing".
inline std::string topAt(const Object& o) {
    UiLayout layout;
    Button* t = buttonAt(centreOf(o), layout);
    return t ? t->object().path() : "nothing";
}

// Runs frames until the button can be tapped (at most `maxFrames`), then taps it. False, with what lies
// on top instead, when it never could.
inline ::testing::AssertionResult tapWhenReady(const std::string& path, const std::function<void()>& frame,
                                               int maxFrames = 240) {
    for (int i = 0; i <= maxFrames; ++i) {
        if (Button* b = reachable(path)) {
            UiPointer pointer;
            pointer.click(centreOf(b->object()), UiLayout{});
            return ::testing::AssertionSuccess();
        }
        frame();
    }
    Object* o = findByPath(path);
    const std::string top = o ? topAt(*o) : "nothing";
    return ::testing::AssertionFailure()
           << "no tap reaches '" << path << "' (" << (o ? "exists" : "missing") << ", on top: " << top << ")";
}

}  // namespace zv::test
