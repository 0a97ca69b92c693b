#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/SaveKeys.h"
#include "platform/store/sqlite_memory.h"
#include "platform/store/store.h"

#if ZV_HEAP_COUNTER
#include "../../bench/alloc_counter.h"
#endif

namespace zv {
namespace {

namespace fs = std::filesystem;

// Every heap allocation of the process when the counting heap is linked in (the sanitizers keep their
// own heap, and then only SQLite's own requests to the heap are seen).
std::uint64_t heapAllocations() {
#if ZV_HEAP_COUNTER
    return bench::heapAllocations();
#else
    return 0;
#endif
}

struct ScratchDir {
    std::string path;
    ScratchDir() {
        std::string tmpl = (fs::temp_directory_path() / "zv-store-alloc-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

struct KillCase {
    const char* name;
    const IntKey* counter;
    int onFile;  // the count a past session left in the file; -1: the key was never written
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

class CommittedKillTest : public ::testing::TestWithParam<KillCase> {
  protected:
    void SetUp() override { ASSERT_FALSE(dir_.path.empty()); }
    std::unique_ptr<Store> open() { return openSqliteStore(path_); }

    ScratchDir dir_;
    std::string path_ = dir_.path + "/progress.db";
};

// A kill in a steady frame: the counter goes up by one beside the drive's own writes, and the frame loop
// commits it to the file. Neither the store nor SQLite may take memory from the heap for it.
TEST_P(CommittedKillTest, AllocatesNothingOnceWarmAndReachesTheFile) {
    const KillCase& c = GetParam();
    if (c.onFile >= 0) {
        auto past = open();
        past->setInt(c.counter->name, c.onFile);
        past->setFloat(Key::totaldistance.name, 1.0f);
    }
    auto store = open();
    ASSERT_TRUE(sqliteMemoryStats().installed) << "the store must set SQLite's allocator up before it opens";
    EXPECT_EQ(store->hasKey(c.counter->name), c.onFile >= 0);

    auto frame = [&](int f) {
        store->setFloat(Key::totaltime.name, 0.02f * static_cast<float>(f));
        store->setFloat(Key::totaldistance.name, 0.5f * static_cast<float>(f));
        store->commitFrame();
    };
    for (int f = 0; f < 30; ++f)
        frame(f);

    constexpr int kKills = 3;
    std::vector<std::uint64_t> heap, sqliteHeap;
    heap.reserve(kKills);
    sqliteHeap.reserve(kKills);
    for (int k = 0; k < kKills; ++k) {
        const std::uint64_t h0 = heapAllocations();
        const std::uint64_t s0 = sqliteMemoryStats().fromHeap;
        store->setInt(c.counter->name, store->getInt(c.counter->name) + 1);
        frame(30 + k);
        heap.push_back(heapAllocations() - h0);
        sqliteHeap.push_back(sqliteMemoryStats().fromHeap - s0);
        frame(40 + k);  // a frame without a kill between two kills
    }
    for (int k = 0; k < kKills; ++k) {
        EXPECT_EQ(heap[k], 0u) << "kill " << k + 1 << " took memory from the heap";
        EXPECT_EQ(sqliteHeap[k], 0u) << "kill " << k + 1 << ": SQLite went past its arena";
    }

    // Committed, not just held: a second connection reads the file as a crash would leave it.
    const int expected = (c.onFile > 0 ? c.onFile : 0) + kKills;
    EXPECT_EQ(open()->getInt(c.counter->name, -1), expected);
    store.reset();
    EXPECT_EQ(open()->getInt(c.counter->name, -1), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kills, CommittedKillTest,
    ::testing::Values(KillCase{"FirstEnemyOfAProfile", &Key::Enemies_killed_by_Player, -1},
                      KillCase{"EnemyAfterPastSessions", &Key::Enemies_killed_by_Player, 41},
                      KillCase{"FirstTrafficCarOfAProfile", &Key::Traffic_killed_by_Player, -1},
                      KillCase{"TrafficCarAfterPastSessions", &Key::Traffic_killed_by_Player, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// Declared keys are ready in memory before their first write, yet read as missing and reach the file only
// once written; a deleted key keeps its place and can be set again.
TEST(SqliteStoreDeclaredKeys, ReadAsMissingUntilWritten) {
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string path = dir.path + "/progress.db";
    auto store = openSqliteStore(path);
    store->setInt("odometer", 3);
    store->commitFrame();
    std::vector<std::string> listed;
    store->forEach([&](const StoreEntry& e) { listed.emplace_back(e.key); });
    EXPECT_EQ(listed, std::vector<std::string>{"odometer"});
    EXPECT_FALSE(store->hasKey(Key::Cash.name));
    EXPECT_EQ(store->getInt(Key::Cash.name, -5), -5);
    EXPECT_FALSE(openSqliteStore(path)->hasKey(Key::Cash.name));

    store->setInt(Key::Cash.name, 250);
    store->commitFrame();
    EXPECT_EQ(openSqliteStore(path)->getInt(Key::Cash.name), 250);
    store->deleteKey(Key::Cash.name);
    store->commitFrame();
    EXPECT_FALSE(store->hasKey(Key::Cash.name));
    EXPECT_FALSE(openSqliteStore(path)->hasKey(Key::Cash.name));
    store->setInt(Key::Cash.name, 90);
    store->commitFrame();
    EXPECT_EQ(openSqliteStore(path)->getInt(Key::Cash.name), 90);
}

}  // namespace
}  // namespace zv
