// Every scene of the build list and every prefab of the content folder loads as shipped, naming
// only built-in sprites.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/fixture.h"
#include "platform/ui/sprites.h"
#include "platform/ui/widgets.h"

using namespace zv;

class Content : public test::EngineFixture {
  protected:
    // A misspelt sprite would quietly draw as a plain rect.
    void expectBuiltInSprites(const std::string& where) {
        for (Object* o : engine->objects()) {
            auto* img = o->getComponent<Image>();
            if (img && !img->sprite.empty()) {
                EXPECT_NE(Sprites::find(img->sprite), nullptr)
                    << where << ": " << o->path() << " " << img->sprite;
            }
        }
    }
};

TEST_F(Content, EverySceneOfTheBuildListLoadsAndRunsAFewFrames) {
    BuildList list;
    std::string err;
    ASSERT_TRUE(list.load(ZV_CONTENT_DIR, err)) << err;
    for (const SceneEntry& e : list.scenes()) {
        scenes.reset();
        loadGameScene(e.name);
        frames(3);
        EXPECT_FALSE(scenes->error().has_value()) << e.name << ": " << scenes->error().value_or("");
        EXPECT_FALSE(engine->objects().empty()) << e.name;
        expectBuiltInSprites(e.name);
    }
}

// Prefabs that reach into a stage ("/GameManager") are made inside one, as the game makes them.
TEST_F(Content, EveryPrefabInstantiatesInsideAStage) {
    loadGameScene("Stage_1");
    int n = 0;
    for (auto& f : std::filesystem::directory_iterator(std::string(ZV_CONTENT_DIR) + "/prefabs")) {
        if (f.path().extension() != ".json") continue;
        std::string err;
        Object* o = scenes->instantiatePrefab(f.path().stem().string(), err);
        EXPECT_NE(o, nullptr) << f.path().filename() << ": " << err;
        ++n;
    }
    EXPECT_GT(n, 10);
    frames(2);
    expectBuiltInSprites("prefabs");
}
