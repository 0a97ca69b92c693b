// Every widget of every scene fits the screen: a child laid out in its parent's pixels instead of
// fractions of it comes out hundreds of screens wide and, translucent, costs a full-screen blend
// every frame.
#include <gtest/gtest.h>

#include <string>

#include "common/fixture.h"
#include "platform/desktop/ui_layer.h"
#include "platform/ui/widgets.h"

using namespace zv;

namespace {

bool insideCanvas(const Object& o) {
    for (Transform* t = o.transform().parent(); t; t = t->parent())
        if (t->object().getComponent<Canvas>()) return true;
    return false;
}

class SceneWidgets : public test::EngineFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(SceneWidgets, FitTheScreen) {
    loadGameScene(GetParam());
    const UiLayout layout;  // the reference screen
    int widgets = 0;
    for (Object* o : engine->objects()) {
        if (o->destroyed() || !insideCanvas(*o)) continue;
        if (!o->getComponent<Image>() && !o->getComponent<Button>() && !o->getComponent<Slider>()) continue;
        ++widgets;
        const ScreenRect r = layout.rectOf(*o);
        // Up to three screens: the fader's black covers windows far from 16:9.
        EXPECT_LE(r.x1 - r.x0, 3 * layout.width) << o->name() << " in " << GetParam();
        EXPECT_LE(r.y1 - r.y0, 3 * layout.height) << o->name() << " in " << GetParam();
    }
    EXPECT_GT(widgets, 0);
}

INSTANTIATE_TEST_SUITE_P(BuildList, SceneWidgets,
                         ::testing::Values("MainMenu", "Startup", "Stage_1", "ClassicMenu", "StageMenu"));

}  // namespace
