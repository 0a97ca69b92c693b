// Bullet's heap: blocks are kept by size when Bullet frees them and handed back for the next request of
// that size. A body, collider, broadphase proxy or tree node that leaves the world and comes back (a pooled
// projectile, a traffic car re-placed ahead) then costs no trip to the system heap in a steady frame.
#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "platform/physics/world.h"

namespace zv::physics_detail {

namespace {

constexpr std::size_t kHeader = 16;  // keeps Bullet's own 16-byte alignment step working on the payload
constexpr std::size_t kGrain = 32;  // bytes between size classes
constexpr std::size_t kClasses = 64;  // up to 2 KiB kept; larger blocks (array growth) go to the heap
constexpr std::uint32_t kUnkept = ~0u;

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex lock;  // worlds are built on one thread, but nothing forbids two engines on two
    std::array<FreeBlock*, kClasses> free{};
    std::array<std::size_t, kClasses> idle{};  // blocks on each free list
};

std::size_t classOf(std::size_t size) {
    return size == 0 ? 0 : (size - 1) / kGrain;
}

Pool& pool() {
    static Pool* p = new Pool();  // never destroyed: Bullet may free blocks during static destruction
    return *p;
}

void* allocate(std::size_t size) {
    const std::size_t cls = classOf(size);
    char* raw = nullptr;
    if (cls < kClasses) {
        Pool& p = pool();
        std::lock_guard<std::mutex> g(p.lock);
        if (FreeBlock* b = p.free[cls]) {
            p.free[cls] = b->next;
            --p.idle[cls];
            raw = reinterpret_cast<char*>(b);
        }
    }
    if (!raw) raw = static_cast<char*>(std::malloc(kHeader + (cls < kClasses ? (cls + 1) * kGrain : size)));
    if (!raw) return nullptr;
    *reinterpret_cast<std::uint32_t*>(raw) = cls < kClasses ? static_cast<std::uint32_t>(cls) : kUnkept;
    return raw + kHeader;
}

void release(void* ptr) {
    if (!ptr) return;
    char* raw = static_cast<char*>(ptr) - kHeader;
    const std::uint32_t cls = *reinterpret_cast<std::uint32_t*>(raw);
    if (cls == kUnkept) {
        std::free(raw);
        return;
    }
    Pool& p = pool();
    std::lock_guard<std::mutex> g(p.lock);
    auto* b = reinterpret_cast<FreeBlock*>(raw);
    b->next = p.free[cls];
    p.free[cls] = b;
    ++p.idle[cls];
}

}  // namespace

void reserveBulletBlocks(std::initializer_list<BlockDemand> demand) {
    std::array<std::size_t, kClasses> want{};
    for (const BlockDemand& d : demand) {
        // Bullet's aligned allocation asks for the object, a pointer back to the block and the slack to
        // align it.
        const std::size_t asked = d.size + sizeof(void*) + 15;
        if (const std::size_t cls = classOf(asked); cls < kClasses) want[cls] += d.count;
    }
    Pool& p = pool();
    std::lock_guard<std::mutex> g(p.lock);
    // Idle blocks enough for all of it at once: what is in use now belongs to others of the class as much as
    // to these objects, so none of it is counted as theirs.
    for (std::size_t cls = 0; cls < kClasses; ++cls) {
        while (p.idle[cls] < want[cls]) {
            void* raw = std::malloc(kHeader + (cls + 1) * kGrain);
            if (!raw) return;
            auto* b = static_cast<FreeBlock*>(raw);  // `allocate` writes its class when it hands it out
            b->next = p.free[cls];
            p.free[cls] = b;
            ++p.idle[cls];
        }
    }
}

void installBulletMemory() {
    // Before Bullet's first allocation: a block from the plain heap must never reach `release`.
    static const bool installed = [] {
        btAlignedAllocSetCustom(allocate, release);
        return true;
    }();
    (void)installed;
}

}  // namespace zv::physics_detail
