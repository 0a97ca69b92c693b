#pragma once
// SQLite's heap: blocks of a fixed arena, kept by size class and handed back for the next request of that
// class, so a commit in a steady frame (the page it dirties, the record it builds) costs no trip to the
// system heap. Requests the arena cannot serve go to the heap and are counted.
#include <cstddef>
#include <cstdint>

namespace zv {

struct SqliteMemoryStats {
    bool installed = false;  // false: SQLite was set up before the pool, it uses the plain heap
    std::uint64_t fromHeap = 0;  // requests the arena could not serve, since the start
    std::size_t arenaUsed = 0;  // bytes of the arena carved into blocks so far (never given back)
    std::size_t arenaSize = 0;
};

// Makes the pool SQLite's allocator. Must run before the first connection opens; later calls do nothing.
bool installSqliteMemory();
SqliteMemoryStats sqliteMemoryStats();

}  // namespace zv
