/*
 * Replaces the global operator new and delete and the C allocation functions, so that allocations
 * pass through two counters before glibc serves them. An operator new call adds to the first
 * counter and then goes through the malloc or posix_memalign defined here, which adds to the
 * second, so it shows up in both totals. A C call shows up in the second only. With tracing on,
 * the same counting step also writes the caller's stack to stderr.
 */
#include "alloc_counter.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<std::uint64_t> g_allocations{0};  // operator new
std::atomic<std::uint64_t> g_heap{0};  // every heap allocation, operator new's included (it calls malloc)

void* allocate(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0) size = 1;  // new must return a unique pointer even for zero bytes
    if (void* p = std::malloc(size)) return p;
    throw std::bad_alloc();
}

// Goes through the posix_memalign below, so an aligned new also reaches both counters.
void* allocateAligned(std::size_t size, std::align_val_t align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    if (size == 0) size = a;
    void* p = nullptr;
    // posix_memalign rejects an alignment smaller than a pointer, which would turn a valid request
    // into bad_alloc. On a 64-bit build an alignment of 4 is therefore raised to 8.
    if (posix_memalign(&p, a < sizeof(void*) ? sizeof(void*) : a, size) == 0) return p;
    throw std::bad_alloc();
}

std::atomic<bool> g_trace{false};
// Per thread, so one thread writing its trace does not silence the others.
thread_local bool t_tracing = false;

// One line per allocation: "alloc" and the callers as module+offset, for addr2line (-e module offset).
void trace() {
    t_tracing = true;  // backtrace and dladdr may allocate the first time
    // Both buffers are on the stack, since heap memory taken here would itself be counted.
    void* frames[24];
    const int n = backtrace(frames, 24);
    char line[2048];
    int len = std::snprintf(line, sizeof line, "alloc");
    for (int i = 2; i < n && len < static_cast<int>(sizeof line) - 64; ++i) {
        Dl_info info;
        if (!dladdr(frames[i], &info) || !info.dli_fname) continue;
        const char* base = std::strrchr(info.dli_fname, '/');
        // The return address minus one lies inside the calling instruction.
        const auto offset = static_cast<unsigned long>(static_cast<char*>(frames[i]) -
                                                       static_cast<char*>(info.dli_fbase) - 1);
        len += std::snprintf(line + len, sizeof line - len, " %s+0x%lx", base ? base + 1 : info.dli_fname,
                             offset);
    }
    // Written straight to descriptor 2 rather than through stdio, as a stream may allocate a
    // buffer of its own.
    line[len++] = '\n';
    (void)!write(2, line, static_cast<std::size_t>(len));
    t_tracing = false;
}

// The total is raised before the tracing check, so what trace() allocates is still counted. It is
// just not traced, which would recurse without end.
void count() {
    g_heap.fetch_add(1, std::memory_order_relaxed);
    if (g_trace.load(std::memory_order_relaxed) && !t_tracing) trace();
}

}  // namespace

// The C heap too, so what libraries take with malloc (Bullet, SQLite, the GL driver) is counted with what
// C++ takes with new: glibc's own entry points do the work.
extern "C" {
// Calling these directly keeps the wrappers from calling themselves, and needs no symbol lookup
// that might allocate before the wrappers are ready.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) {
    count();
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    count();
    return __libc_calloc(n, size);
}
// Each call counts as one allocation, even if the block is only resized in place.
void* realloc(void* p, std::size_t n) {
    count();
    return __libc_realloc(p, n);
}
void* memalign(std::size_t align, std::size_t n) {
    count();
    return __libc_memalign(align, n);
}
void* aligned_alloc(std::size_t align, std::size_t n) {
    count();
    return __libc_memalign(align, n);
}
int posix_memalign(void** out, std::size_t align, std::size_t n) {
    // A power of two shares no bit with the number below it: 16 & 15 is 0, while 24 & 23 is 16 and
    // is refused. Refused calls are not counted.
    if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
    count();
    void* p = __libc_memalign(align, n);
    // Failure is told by the return value, and the caller's pointer is left as it was.
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
// Frees are not counted, so the totals measure allocations made, not blocks still live.
void free(void* p) {
    __libc_free(p);
}
}

namespace zv::bench {
// Relaxed order is enough: the counter guards no other data, and callers use the difference of two
// readings.
std::uint64_t allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}
std::uint64_t heapAllocations() {
    return g_heap.load(std::memory_order_relaxed);
}
void traceAllocations(bool on) {
    g_trace.store(on, std::memory_order_relaxed);
}
}  // namespace zv::bench

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
// The exception has to be caught here, because one leaving a noexcept function ends the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return allocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return allocateAligned(size, align);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return allocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return allocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}

// Every delete form ends in free, which accepts blocks from malloc and posix_memalign alike, so
// the size and alignment arguments can be ignored.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
