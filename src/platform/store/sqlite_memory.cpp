#include "platform/store/sqlite_memory.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZV_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ZV_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ZV_POISON(p, n) ((void)(p), (void)(n))
#define ZV_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace zv {

namespace {

// What one game session takes at its peak (two connections with their page caches and lookaside, the
// schema, the statements) is under 1 MiB; a test that opens several stores at once may go past this and
// then uses the heap. Untouched pages of it cost nothing.
constexpr std::size_t kArenaBytes = 4u << 20;
// Each block starts with this header: its usable size while in use, the next free block while free.
// SQLite needs 8-byte alignment, and class sizes are multiples of 16, so every payload stays aligned.
constexpr std::size_t kHeader = 8;

// Four classes per doubling from 16 bytes to 128 KiB (a page cache's first bulk of pages, a connection's
// lookaside): at most a quarter of a block is slack.
constexpr std::size_t kClassCount = 48;
constexpr std::array<std::size_t, kClassCount> kClassSize = [] {
    std::array<std::size_t, kClassCount> s{};
    std::size_t size = 16, step = 16;
    for (std::size_t c = 0; c < kClassCount; ++c) {
        s[c] = size;
        if (c >= 3 && c % 4 == 3) step = size / 4;
        size += step;
    }
    return s;
}();
constexpr std::size_t kMaxClass = kClassSize[kClassCount - 1];
static_assert(kClassSize[3] == 64 && kClassSize[4] == 80 && kClassSize[7] == 128 && kClassSize[8] == 160);
static_assert(kMaxClass == 128 * 1024);

alignas(16) unsigned char g_arena[kArenaBytes];

struct Pool {
    std::mutex lock;  // the checkpointer's connection allocates on its own thread
    std::size_t carved = 0;
    std::array<unsigned char*, kClassCount> free{};
    std::atomic<std::uint64_t> fromHeap{0};
    bool installed = false;
};
Pool g_pool;  // never destroyed: its members are trivially destructible

std::size_t classOf(std::size_t n) {
    return static_cast<std::size_t>(std::lower_bound(kClassSize.begin(), kClassSize.end(), n) -
                                    kClassSize.begin());
}

bool inArena(const unsigned char* block) {
    return block >= g_arena && block < g_arena + kArenaBytes;
}

std::size_t& usable(unsigned char* block) {
    return *reinterpret_cast<std::size_t*>(block);
}

unsigned char*& nextFree(unsigned char* block) {
    return *reinterpret_cast<unsigned char**>(block);
}

int roundUp(int n) {
    const auto size = static_cast<std::size_t>(n);
    if (size <= kMaxClass) return static_cast<int>(kClassSize[classOf(size)]);
    return static_cast<int>((size + 7) & ~std::size_t{7});
}

unsigned char* takeFromArena(std::size_t cls) {
    Pool& p = g_pool;
    std::lock_guard<std::mutex> g(p.lock);
    if (unsigned char* b = p.free[cls]) {
        p.free[cls] = nextFree(b);
        return b;
    }
    const std::size_t need = kHeader + kClassSize[cls];
    if (kArenaBytes - p.carved < need) return nullptr;
    unsigned char* b = g_arena + p.carved;
    p.carved += need;
    ZV_UNPOISON(b, kHeader);
    return b;
}

void* poolMalloc(int n) {
    if (n <= 0) return nullptr;
    const auto size = static_cast<std::size_t>(n);
    unsigned char* b = nullptr;
    std::size_t have = 0;
    if (size <= kMaxClass) {
        const std::size_t cls = classOf(size);
        b = takeFromArena(cls);
        have = kClassSize[cls];
    }
    if (!b) {
        have = static_cast<std::size_t>(roundUp(n));
        b = static_cast<unsigned char*>(std::malloc(kHeader + have));
        if (!b) return nullptr;
        g_pool.fromHeap.fetch_add(1, std::memory_order_relaxed);
    }
    usable(b) = have;
    ZV_UNPOISON(b + kHeader, have);
    return b + kHeader;
}

void poolFree(void* ptr) {
    if (!ptr) return;
    unsigned char* b = static_cast<unsigned char*>(ptr) - kHeader;
    if (!inArena(b)) {
        std::free(b);
        return;
    }
    const std::size_t cls = classOf(usable(b));
    ZV_POISON(b + kHeader, kClassSize[cls]);
    Pool& p = g_pool;
    std::lock_guard<std::mutex> g(p.lock);
    nextFree(b) = p.free[cls];
    p.free[cls] = b;
}

int poolSize(void* ptr) {
    return ptr ? static_cast<int>(usable(static_cast<unsigned char*>(ptr) - kHeader)) : 0;
}

void* poolRealloc(void* ptr, int n) {
    if (!ptr) return poolMalloc(n);
    const int have = poolSize(ptr);
    if (n > 0 && roundUp(n) == have) return ptr;
    void* fresh = poolMalloc(n);
    if (!fresh) return nullptr;  // the old block stays the caller's
    std::memcpy(fresh, ptr, static_cast<std::size_t>(std::min(have, n)));
    poolFree(ptr);
    return fresh;
}

int poolInit(void*) {
    return SQLITE_OK;
}
void poolShutdown(void*) {}

}  // namespace

bool installSqliteMemory() {
    static const bool installed = [] {
        ZV_POISON(g_arena, kArenaBytes);
        static const sqlite3_mem_methods methods = {
            poolMalloc, poolFree,     poolRealloc, poolSize, [](int n) { return roundUp(n); },
            poolInit,   poolShutdown, nullptr};
        // Refused once SQLite is initialised: it then keeps the plain heap, which works, only not for free.
        g_pool.installed = sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
        return g_pool.installed;
    }();
    return installed;
}

SqliteMemoryStats sqliteMemoryStats() {
    SqliteMemoryStats s;
    s.installed = g_pool.installed;
    s.fromHeap = g_pool.fromHeap.load(std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> g(g_pool.lock);
        s.arenaUsed = g_pool.carved;
    }
    s.arenaSize = kArenaBytes;
    return s;
}

}  // namespace zv
