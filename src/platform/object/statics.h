#pragma once
// The game's process-wide statics (they survive scene loads): each is registered next to its class
// with a reset to its first value, so tests start from a fresh launch, and so the final-state hash and
// the headless summary can read them without the engine knowing the game's classes.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/object/foreach.h"

namespace zv {

// FNV-1a over bytes; floats are hashed by value (-0 and +0 alike).
class StateHasher {
  public:
    void bytes(const void* p, size_t n) {
        auto* c = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h_ = (h_ ^ c[i]) * 1099511628211ull;
    }
    void add(float f) {
        if (f == 0) f = 0;
        bytes(&f, sizeof f);
    }
    void add(int32_t i) { bytes(&i, sizeof i); }
    void add(bool b) { add(static_cast<int32_t>(b)); }
    void add(std::string_view s) {
        add(static_cast<int32_t>(s.size()));
        bytes(s.data(), s.size());
    }
    uint64_t value() const { return h_; }

  private:
    uint64_t h_ = 14695981039346656037ull;
};

struct StaticInfo {
    std::string name;  // "Class.field"
    std::function<void()> reset;
    std::function<void(StateHasher&)> hash;
    std::function<std::string()> print;
};

struct ReportInfo {
    int rank;  // order in the summary
    std::string label;
    std::function<std::string()> value;
};

class Statics {
  public:
    template <class T>
    static bool add(std::string name, T* field) {
        static_assert(std::is_trivially_copyable_v<T>, "a registered static is a plain value");
        T first = *field;  // registered at start-up, before anything changed it
        StaticInfo s;
        s.name = std::move(name);
        s.reset = [field, first] { *field = first; };
        s.hash = [field](StateHasher& h) {
            if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, float> || std::is_same_v<T, int>)
                h.add(*field);
        };
        s.print = [field] {
            if constexpr (std::is_same_v<T, bool>)
                return std::string(*field ? "true" : "false");
            else if constexpr (std::is_arithmetic_v<T>)
                return std::to_string(*field);
            else
                return std::string("?");
        };
        list().push_back(std::move(s));
        return true;
    }
    // A static that is not a plain value (an atomic flag, a pointer): only its reset is registered.
    static bool addReset(std::string name, std::function<void()> reset);
    static bool addReport(int rank, std::string label, std::function<std::string()> value);

    // Back to the values of a fresh launch (tests only: the game never resets them).
    static void resetAll();
    static void hashAll(StateHasher& h);
    static const std::vector<StaticInfo>& all();
    // The summary's reports, in rank order.
    static std::vector<const ReportInfo*> reports();

  private:
    static std::vector<StaticInfo>& list();
    static std::vector<ReportInfo>& reportList();
};

// printf-style formatting for report values.
std::string formatValue(const char* fmt, double v);
std::string formatValue(const char* fmt, int v);
std::string formatValue(const char* fmt, const char* v);

}  // namespace zv

#define ZV_STATIC_ONE(C, f) \
    [[maybe_unused]] static const bool zvStatic_##C##_##f = ::zv::Statics::add(#C "." #f, &C::f);
// Registers statics of a class: ZV_STATICS(PlayerChecks, NearMissStatic, Distance_traveled)
#define ZV_STATICS(C, ...) ZV_FOR_EACH(ZV_STATIC_ONE, C, __VA_ARGS__)

#define ZV_REPORT_CAT2(a, b) a##b
#define ZV_REPORT_CAT(a, b) ZV_REPORT_CAT2(a, b)
// A line of the headless summary: ZV_REPORT(60, "near misses", "%d", PlayerChecks::NearMissStatic)
#define ZV_REPORT(rank, label, fmt, expr)                                   \
    [[maybe_unused]] static const bool ZV_REPORT_CAT(zvReport_, __LINE__) = \
        ::zv::Statics::addReport(rank, label, [] { return ::zv::formatValue(fmt, (expr)); })
