/*
 * Turns the first accepted contact into an explosion copy and a sound, then disables the rocket's
 * body, collider and mesh. Enabling the object again undoes this, so one rocket can serve many
 * flights.
 */
#include "combat/ExplodeOnContact.h"

#include "combat/ProjectileSweep.h"
#include "platform/render/visuals.h"
#include "platform/scene/registry.h"

void ExplodeOnContact::start() {
    explosions_.reserve(explosion.get(), 1);
}

// Pooled rockets come back whole: what an explosion removed is switched back on.
void ExplodeOnContact::onEnable() {
    exploded_ = false;
    if (auto* b = object().getComponent<zv::Rigidbody>()) b->setEnabled(true);
    if (auto* c = object().getComponent<zv::BoxCollider>()) c->setEnabled(true);
    if (auto* m = object().getComponent<zv::MeshRenderer>()) m->setEnabled(true);
}

void ExplodeOnContact::update() {
    explosions_.tick();
}

void ExplodeOnContact::onCollisionEnter(zv::Collision& c) {
    // Later contacts of the same flight are dropped, as are those alreadySwept reports as handled.
    if (exploded_ || combat::alreadySwept(*this, c.object)) return;
    // Stays set until the next onEnable, which limits a flight to one explosion.
    exploded_ = true;
    if (zv::Object* e = explosion.get())
        explosions_.take(e, transform().position(), transform().rotation(), explosionLife);
    if (auto* a = object().getComponent<zv::AudioSource>()) a->playOneShot(sound);
    if (auto* b = object().getComponent<zv::Rigidbody>()) b->setEnabled(false);
    if (auto* col = object().getComponent<zv::BoxCollider>()) col->setEnabled(false);
    if (auto* m = object().getComponent<zv::MeshRenderer>()) m->setEnabled(false);
}

ZV_COMPONENT(ExplodeOnContact) {
    ZV_FIELDS(explosion, sound, explosionLife);
}
