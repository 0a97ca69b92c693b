/*
 * Gathers static resets and summary lines in two lists as registrations run, then walks them to
 * reset, hash or report. Both lists keep registration order; the hash and the reports each sort a
 * separate list of pointers, which a later registration may invalidate.
 */
#include "platform/object/statics.h"

#include <algorithm>
#include <cstdio>

namespace zv {

// Built on first use, so a registration in another file's static initialisation finds the list
// ready whatever the order.
std::vector<StaticInfo>& Statics::list() {
    static std::vector<StaticInfo> l;
    return l;
}

std::vector<ReportInfo>& Statics::reportList() {
    static std::vector<ReportInfo> l;
    return l;
}

bool Statics::addReset(std::string name, std::function<void()> reset) {
    // No value is known here, so hashAll adds just the name and the print is a question mark.
    list().push_back(
        {std::move(name), std::move(reset), [](StateHasher&) {}, [] { return std::string("?"); }});
    return true;
}

bool Statics::addReport(int rank, std::string label, std::function<std::string()> value) {
    reportList().push_back({rank, std::move(label), std::move(value)});
    return true;
}

void Statics::resetAll() {
    for (auto& s : list())
        s.reset();
}

void Statics::hashAll(StateHasher& h) {
    // Registration order differs between builds (static initialisation across files): hash by name.
    std::vector<const StaticInfo*> sorted;
    for (auto& s : list())
        sorted.push_back(&s);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name < b->name; });
    for (auto* s : sorted) {
        h.add(s->name);
        s->hash(h);
    }
}

const std::vector<StaticInfo>& Statics::all() {
    return list();
}

std::vector<const ReportInfo*> Statics::reports() {
    std::vector<const ReportInfo*> r;
    for (auto& x : reportList())
        r.push_back(&x);
    // Equal ranks keep their registration order.
    std::stable_sort(r.begin(), r.end(), [](auto* a, auto* b) { return a->rank < b->rank; });
    return r;
}

std::string formatValue(const char* fmt, double v) {
    char b[64];
    // Text beyond 63 characters is cut.
    std::snprintf(b, sizeof b, fmt, v);
    return b;
}

std::string formatValue(const char* fmt, const char* v) {
    char b[64];
    std::snprintf(b, sizeof b, fmt, v);
    return b;
}

std::string formatValue(const char* fmt, int v) {
    char b[64];
    std::snprintf(b, sizeof b, fmt, v);
    return b;
}

}  // namespace zv
