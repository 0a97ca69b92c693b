#include <gtest/gtest.h>

#include "app/game_app.h"
#include "platform/store/store.h"

using namespace zv;

// --pref stores what the game reads: a declared key by its declared type, whatever the text looks like.
TEST(PrefFlag, StoresTheTypeTheGameReads) {
    struct Row {
        const char* key;
        const char* value;
        KeyType type;
        float readBack;  // as the game's own reader of that type sees it
    };
    const Row rows[] = {
        {"CurVolALL", "1", KeyType::Float, 1.0f},
        {"CurVolALL", "0.25", KeyType::Float, 0.25f},
        {"selectedLevel", "3", KeyType::Int, 3},
        {"Cash", "int:1500", KeyType::Int, 1500},
        {"myFlag", "int:7", KeyType::Int, 7},
        {"myVolume", "float:2", KeyType::Float, 2.0f},
        {"lastgiftdatetime", "2026-12-23", KeyType::Text, 0},
    };
    for (const Row& r : rows) {
        PrefValue p;
        std::string err;
        ASSERT_TRUE(parsePref(r.key, r.value, p, err)) << r.key << "=" << r.value << ": " << err;
        EXPECT_EQ(p.type, r.type) << r.key;
        auto store = makeMemoryStore();
        applyPref(*store, p);
        if (r.type == KeyType::Float) {
            EXPECT_EQ(store->getFloat(r.key), r.readBack) << r.key;
        } else if (r.type == KeyType::Int) {
            EXPECT_EQ(store->getInt(r.key), static_cast<int>(r.readBack)) << r.key;
        } else {
            EXPECT_EQ(store->getString(r.key), r.value) << r.key;
        }
    }
}

TEST(PrefFlag, RejectsValuesThatDoNotParseAsTheKeysType) {
    const std::pair<const char*, const char*> bad[] = {
        {"CurVolALL", "loud"}, {"selectedLevel", "1.5"},         {"selectedMode", "float:1"},
        {"unknownKey", "1"},   {"selectedLevel", "99999999999"}, {"CurVolALL", "1e39"},
        {"selectedLevel", ""},
    };
    for (auto [k, v] : bad) {
        PrefValue p;
        std::string err;
        EXPECT_FALSE(parsePref(k, v, p, err)) << k << "=" << v;
        EXPECT_FALSE(err.empty()) << k;
    }
}
