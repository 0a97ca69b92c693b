#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The runner runs round(seconds / dt) frames: a frame time too small to count, or a pair of flags that
// makes no frame or an endless run, is a bad flag and not a silent empty run.
TEST(FrameFlags, FrameTimesAndDurationsThatRunNoSaneNumberOfFrames) {
    struct Row {
        std::vector<const char*> args;
        const char* says;  // empty: accepted
    };
    const Row rows[] = {
        {{"--dt", "1e-300"}, "--dt: expected a frame time from 0.0001 to 1 second, got '1e-300'"},
        {{"--dt", "0.00009"}, "--dt"},
        {{"--dt", "-0.1"}, "--dt"},
        {{"--dt", "2"}, "--dt"},
        {{"--seconds", "0.001", "--dt", "0.1"}, "--seconds 0.001 with --dt 0.1 runs no frame"},
        {{"--dt", "0.1", "--seconds", "0.001"}, "runs no frame"},
        {{"--seconds", "86400", "--dt", "0.0001"}, "864000000 frames, more than 10000000"},
        {{"--dt", "0.0001"}, ""},
        {{"--seconds", "0", "--dt", "0.5"}, ""},
        {{"--seconds", "0.06", "--dt", "0.1"}, ""},
        {{"--seconds", "86400", "--dt", "0.01"}, ""},
    };
    for (const Row& r : rows) {
        std::vector<char*> argv{const_cast<char*>("zorvanta"), const_cast<char*>("--headless")};
        std::string joined;
        for (const char* a : r.args) {
            argv.push_back(const_cast<char*>(a));
            joined += std::string(" ") + a;
        }
        AppOptions o;
        std::string err;
        bool ok = parseArgs(static_cast<int>(argv.size()), argv.data(), o, err);
        if (*r.says) {
            EXPECT_FALSE(ok) << joined;
            EXPECT_NE(err.find(r.says), std::string::npos) << joined << ": " << err;
        } else {
            EXPECT_TRUE(ok) << joined << ": " << err;
        }
    }
}
