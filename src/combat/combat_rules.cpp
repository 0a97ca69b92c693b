#include "combat/combat_rules.h"

#include "core/SaveKeys.h"
#include "platform/fx/particle_system.h"
#include "platform/loop/time.h"
#include "platform/store/prefs.h"

namespace combat {

int selectedVehicle() {
    return zv::Prefs::GetInt(Key::SelectedPlayerCarIndex);
}

zv::Object* CopyPool::make(zv::Object* tmpl) {
    // Made beside the template, under its inactive holder, so a copy wakes only when it is first taken;
    // a template without a holder is copied as it is and switched off at once.
    zv::Object* c = zv::instantiate(*tmpl, tmpl->transform().parent());
    if (!tmpl->transform().parent()) c->setActive(false);
    // Its particle stores are made now, with the copy, not when it first wakes in the middle of a fight.
    std::vector<zv::ParticleSystem*> systems;
    c->getComponentsInChildren(systems, true);
    for (zv::ParticleSystem* p : systems)
        p->reservePool();
    slots_.push_back({c, 0, false});
    return c;
}

void CopyPool::reserve(zv::Object* tmpl, int count) {
    if (!tmpl) return;
    if (template_.get() != tmpl) {
        template_ = tmpl;
        slots_.clear();
    }
    slots_.reserve(count);
    while (size() < count)
        make(tmpl);
}

zv::Object* CopyPool::take(zv::Object* tmpl, zv::Vec3 pos, zv::Quat rot, float life) {
    if (!tmpl) return nullptr;
    if (template_.get() != tmpl) reserve(tmpl, 0);
    Slot* free = nullptr;
    const double now = zv::Time::time();
    for (Slot& s : slots_) {
        if (!s.copy) continue;  // destroyed by someone else: skipped, never handed out
        // A copy whose time is up is free even before tick() took it back: the owner may be off (a spent
        // round's sparks) and tick nothing until it is handed out again.
        if (!s.out || now >= s.until) {
            free = &s;
            break;
        }
    }
    if (!free) {
        make(tmpl);
        free = &slots_.back();
    }
    zv::Object* c = free->copy.get();
    if (c->transform().parent()) c->transform().setParent(nullptr);
    c->transform().setPosition(pos);
    c->transform().setRotation(rot);
    free->out = true;
    free->until = zv::Time::time() + life;
    // Off first: a copy taken back and handed out within one frame still enables anew.
    c->setActive(false);
    c->setActive(true);
    return c;
}

void CopyPool::tick() {
    double now = zv::Time::time();
    for (Slot& s : slots_) {
        if (!s.out || now < s.until) continue;
        s.out = false;
        if (zv::Object* c = s.copy.get()) c->setActive(false);
    }
}

void CopyPool::reclaimSpent() {
    for (Slot& s : slots_)
        if (s.out && s.copy && !s.copy->activeSelf()) s.out = false;
}

int CopyPool::live() const {
    int n = 0;
    for (const Slot& s : slots_)
        n += s.out && s.copy ? 1 : 0;
    return n;
}

}  // namespace combat
