/*
 * Hashes each active object on its own into a path and value pair, then feeds the sorted pairs
 * into one final hasher, followed by the store's entries and the registered statics. The sort in
 * between is what frees the result from creation order.
 */
#include "platform/object/state_hash.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/object/engine.h"
#include "platform/object/statics.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/store.h"

namespace zv {

namespace {
void addVec(StateHasher& h, Vec3 v) {
    h.add(v.x);
    h.add(v.y);
    h.add(v.z);
}
}  // namespace

uint64_t worldStateHash(const Engine& e) {
    // Objects are hashed by path, not creation order: a scene composed differently but placing the same
    // objects in the same poses hashes the same.
    std::vector<std::pair<std::string, uint64_t>> entries;
    for (const Object* o : e.objects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        StateHasher oh;
        addVec(oh, o->transform().position());
        Quat q = o->transform().rotation();
        oh.add(q.x);
        oh.add(q.y);
        oh.add(q.z);
        oh.add(q.w);
        for (auto& c : o->components())
            if (auto* rb = dynamic_cast<const Rigidbody*>(c.get()); rb && !c->destroyed()) {
                addVec(oh, rb->velocity());
                addVec(oh, rb->angularVelocity());
            }
        entries.emplace_back(o->path(), oh.value());
    }
    // Objects that share a path are ordered by their own hashes, so two siblings of one name made
    // in the other order still give the same sequence.
    std::sort(entries.begin(), entries.end());
    StateHasher h;
    for (auto& [path, v] : entries) {
        h.add(std::string_view(path));
        h.bytes(&v, sizeof v);
    }
    if (const Store* s = e.store()) {
        s->forEach([&](const StoreEntry& v) {
            h.add(v.key);
            // Int 0 and Float 0 are both four zero bytes, so without the kind they would hash
            // alike.
            h.add(static_cast<int32_t>(v.kind));
            if (v.kind == StoreEntry::Int) h.add(static_cast<int32_t>(v.i));
            if (v.kind == StoreEntry::Float) h.add(v.f);
            if (v.kind == StoreEntry::Text) h.add(v.s);
        });
    }
    Statics::hashAll(h);
    return h.value();
}

}  // namespace zv
