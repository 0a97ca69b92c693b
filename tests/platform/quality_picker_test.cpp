// The settings panel's graphics quality: a choice is stored, its mark shows, and the next launch
// starts with it; a first launch shows the default.
#include <gtest/gtest.h>

#include "common/game_run.h"
#include "platform/render/quality_picker.h"
#include "platform/store/prefs.h"
#include "platform/ui/widgets.h"

using namespace zv;

namespace {

class GraphicsQuality : public test::GameRun, public ::testing::WithParamInterface<int> {
  protected:
    // The panel as the player opens it (it waits inactive until then).
    Object* panel(const std::string& path = "") {
        Transform* t =
            findByPath("Canvas")->transform().find("SettingsPanel" + (path.empty() ? "" : "/" + path));
        return t ? &t->object() : nullptr;
    }
    void open() {
        panel()->setActive(true);
        frames(1);
    }
    bool marked(const char* level) {
        Object* m = panel(std::string("SoundPage/Quality/") + level + "/Mark");
        return m && m->activeSelf();
    }
};

TEST_F(GraphicsQuality, AFirstLaunchShowsMedium) {
    start({{"selectedMode", "1"}});
    open();
    EXPECT_FALSE(marked("Low"));
    EXPECT_TRUE(marked("Medium"));
    EXPECT_FALSE(marked("High"));
    EXPECT_EQ(findObjectOfType<QualityPicker>()->chosen(), 1);
}

TEST_P(GraphicsQuality, AChoiceIsStoredMarkedAndKeptForTheNextLaunch) {
    const int level = GetParam();
    const char* names[] = {"Low", "Medium", "High"};
    start({{"selectedMode", "1"}});
    open();
    Object* button = panel(std::string("SoundPage/Quality/") + names[level]);
    ASSERT_NE(button, nullptr);
    button->getComponent<Button>()->click();
    frames(1);  // the frame's writes are committed at its end
    EXPECT_EQ(Prefs::GetInt("graphicsQuality", -1), level);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(marked(names[i]), i == level) << names[i];
    app.reset();
    start({{"selectedMode", "1"}});
    open();
    EXPECT_EQ(findObjectOfType<QualityPicker>()->chosen(), level);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(marked(names[i]), i == level) << names[i] << " after a relaunch";
}

INSTANTIATE_TEST_SUITE_P(Levels, GraphicsQuality, ::testing::Values(0, 1, 2));

}  // namespace
