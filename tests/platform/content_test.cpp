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

// Prefabs that reach into their scene ("/GameManager", "/Menu") are made inside a scene that places them,
// as the game makes them; a prefab no scene places directly is made inside a stage.
TEST_F(Content, EveryPrefabInstantiatesInsideASceneThatPlacesIt) {
    BuildList list;
    std::string err;
    ASSERT_TRUE(list.load(ZV_CONTENT_DIR, err)) << err;
    auto placedBy = [&](const std::string& prefab) {
        for (const SceneEntry& e : list.scenes()) {
            std::string text;
            EXPECT_TRUE(readTextFile(std::string(ZV_CONTENT_DIR) + "/" + e.file, text)) << e.file;
            if (text.find("\"prefab\": \"" + prefab + "\"") != std::string::npos) return e.name;
        }
        return std::string("Stage_1");
    };
    int n = 0;
    for (auto& f : std::filesystem::directory_iterator(std::string(ZV_CONTENT_DIR) + "/prefabs")) {
        if (f.path().extension() != ".json") continue;
        std::string prefab = f.path().stem().string();
        scenes.reset();
        loadGameScene(placedBy(prefab));
        Object* o = scenes->instantiatePrefab(prefab, err);
        EXPECT_NE(o, nullptr) << f.path().filename() << ": " << err;
        frames(2);
        ++n;
    }
    EXPECT_GT(n, 10);
    expectBuiltInSprites("prefabs");
}
