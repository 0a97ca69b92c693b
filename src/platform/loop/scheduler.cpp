#include "platform/loop/scheduler.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/object/object.h"
#include "platform/scene/registry.h"

namespace zv {

// ---- coroutine frame pool ----

namespace {
// Free lists by size class of 64 bytes; frames of sequences are small and short-lived.
constexpr std::size_t kClass = 64;
constexpr std::size_t kClasses = 32;
// Frames a class carves at its first use: a kind of sequence started for many objects at once (a revival
// per car wrecked in one volley) finds them all there instead of growing the pool frame by frame.
constexpr std::size_t kFirstSlab = 64;
struct FreeNode {
    FreeNode* next;
};
struct Slab {
    Slab* next;
};
FreeNode* g_free[kClasses] = {};
std::size_t g_carved[kClasses] = {};  // frames carved per class, free or running
Slab* g_slabs = nullptr;  // kept for the life of the process, as the frames in them are

// One block of frames for class `c`, each on its free list: as many as the class holds already (at least
// kFirstSlab), so the pool doubles and a new high costs one trip to the heap.
void carve(std::size_t c) {
    const std::size_t frames = std::max(kFirstSlab, g_carved[c]);
    const std::size_t bytes = c * kClass;
    // The header is a whole class wide so that each frame keeps malloc's alignment.
    auto* slab = static_cast<Slab*>(std::malloc(kClass + frames * bytes));
    if (!slab) return;
    slab->next = g_slabs;
    g_slabs = slab;
    char* at = reinterpret_cast<char*>(slab) + kClass;
    for (std::size_t i = 0; i < frames; ++i, at += bytes) {
        auto* f = reinterpret_cast<FreeNode*>(at);
        f->next = g_free[c];
        g_free[c] = f;
    }
    g_carved[c] += frames;
}
}  // namespace

void* Seq::promise_type::operator new(std::size_t n) {
    std::size_t c = (n + kClass - 1) / kClass;
    if (c == 0 || c >= kClasses) return std::malloc(n);
    if (!g_free[c]) carve(c);
    if (FreeNode* f = g_free[c]) {
        g_free[c] = f->next;
        return f;
    }
    return std::malloc(c * kClass);  // no memory for a slab: one frame, kept in its class all the same
}

void Seq::promise_type::operator delete(void* p, std::size_t n) {
    std::size_t c = (n + kClass - 1) / kClass;
    if (c != 0 && c < kClasses) {
        auto* f = static_cast<FreeNode*>(p);
        f->next = g_free[c];
        g_free[c] = f;
        return;
    }
    std::free(p);
}

void WaitAwaiter::await_suspend(Seq::Handle h) const noexcept {
    auto& p = h.promise();
    p.kind = kind;
    TimeState& t = Engine::current().time();
    p.fromFrame = t.frameCount;
    p.until = t.time + seconds;
}

// ---- scheduler ----

Scheduler::~Scheduler() {
    clear();
}

void Scheduler::clear() {
    for (auto& r : seqs_)
        if (r.h) r.h.destroy();
    seqs_.clear();
    invokes_.clear();
    destroys_.clear();
}

void Scheduler::start(Component& owner, Seq seq) {
    Seq::Handle h = seq.release();
    if (!h) return;
    // Listed before it first runs, so that it can stop itself (or be stopped) before its first wait.
    size_t i = seqs_.size();
    seqs_.push_back({h, owner.handle(), false});
    ++depth_;
    h.resume();  // the part before the first wait runs now
    --depth_;
    if (h.done()) seqs_[i].stopped = true;
    if (depth_ == 0) compact();
}

void Scheduler::expectOwners(size_t components) {
    if (seqs_.capacity() >= components) return;
    // Doubling: a load of n components moves the list log n times.
    seqs_.reserve(std::max(components, seqs_.capacity() * 2));
}

void Scheduler::stopAll(const Component& owner) {
    for (auto& r : seqs_)
        if (r.owner == owner.handle()) r.stopped = true;
    if (depth_ == 0) compact();
}

void Scheduler::resumeWhere(bool endOfFrame, double now, uint64_t frame) {
    ++depth_;
    const size_t n = seqs_.size();  // sequences started while resuming wait for their own wait
    for (size_t i = 0; i < n; ++i) {
        Running& r = seqs_[i];
        if (r.stopped || !r.h) continue;
        auto& p = r.h.promise();
        bool due = false;
        if (endOfFrame) {
            due = p.kind == WaitKind::EndOfFrame;
        } else if (p.fromFrame < frame) {
            // A small tolerance: 180 frames of 1/60 s must count as 3 s.
            due = p.kind == WaitKind::NextFrame || (p.kind == WaitKind::Seconds && now >= p.until - 1e-6);
        }
        if (!due) continue;
        Seq::Handle h = r.h;
        h.resume();  // may push to seqs_: `r` is not used after this
        if (h.done()) seqs_[i].stopped = true;
    }
    --depth_;
    if (depth_ == 0) compact();
}

void Scheduler::compact() {
    std::erase_if(seqs_, [](Running& r) {
        if (!r.stopped) return false;
        if (r.h) r.h.destroy();
        return true;
    });
}

void Scheduler::resumeDue(double now, uint64_t frame) {
    resumeWhere(false, now, frame);
}
void Scheduler::resumeEndOfFrame(uint64_t frame) {
    resumeWhere(true, 0, frame);
}

void Scheduler::invoke(Component& owner, const Handler* h, double at, float period) {
    invokes_.push_back({owner.handle(), h, at, period, false});
}

void Scheduler::cancelInvokes(const Component& owner) {
    for (auto& i : invokes_)
        if (i.owner == owner.handle()) i.dead = true;
}

bool Scheduler::invoking(const Component& owner) const {
    for (auto& i : invokes_)
        if (!i.dead && i.owner == owner.handle()) return true;
    return false;
}

void Scheduler::fireInvokes(double now) {
    const size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        if (invokes_[i].dead || now < invokes_[i].at - 1e-6) continue;
        Component* c = resolveComponent(invokes_[i].owner);
        if (!c) {
            invokes_[i].dead = true;
            continue;
        }
        const Handler* h = invokes_[i].handler;
        if (invokes_[i].period > 0)
            invokes_[i].at += invokes_[i].period;
        else
            invokes_[i].dead = true;
        h->call(*c, 0);  // may append to invokes_: index again afterwards
    }
    std::erase_if(invokes_, [](const Invoke& i) { return i.dead; });
}

void Scheduler::destroyLater(Handle object, double at) {
    destroys_.push_back({object, at});
}

void Scheduler::fireDestroys(double now) {
    if (destroys_.empty()) return;
    for (auto& d : destroys_)
        if (now >= d.at - 1e-6)
            if (Object* o = resolveObject(d.object)) destroy(o, 0);
    std::erase_if(destroys_, [now](const LateDestroy& d) { return now >= d.at - 1e-6; });
}

}  // namespace zv
