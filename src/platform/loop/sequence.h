#pragma once
// Timed sequences as coroutines: `co_await wait(0.5f);` reads like the rule it implements.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>

namespace zv {

enum class WaitKind : uint8_t { None, Seconds, NextFrame, EndOfFrame };

class Seq {
  public:
    struct promise_type {
        WaitKind kind = WaitKind::None;
        double until = 0;  // game time when a Seconds wait is over
        uint64_t fromFrame = 0;  // frame in which the wait began

        Seq get_return_object() { return Seq{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        // Frames come from a pool so that a steady stream of short sequences does not hit the heap.
        static void* operator new(std::size_t n);
        static void operator delete(void* p, std::size_t n);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Seq() = default;
    explicit Seq(Handle h) : h_(h) {}
    Seq(Seq&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Seq& operator=(Seq&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    Seq(const Seq&) = delete;
    ~Seq() {
        if (h_) h_.destroy();
    }
    Handle release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

  private:
    Handle h_;
};

struct WaitAwaiter {
    float seconds;
    WaitKind kind;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Seq::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Game time, frozen at time scale 0; 0 (or less) resumes on the next frame.
inline WaitAwaiter wait(float seconds) {
    return {seconds, seconds > 0 ? WaitKind::Seconds : WaitKind::NextFrame};
}
inline WaitAwaiter nextFrame() {
    return {0, WaitKind::NextFrame};
}
inline WaitAwaiter endOfFrame() {
    return {0, WaitKind::EndOfFrame};
}

}  // namespace zv
