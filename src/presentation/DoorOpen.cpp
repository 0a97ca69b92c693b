/*
 * Hides the object tagged "Man" while a "passenger" collider stays in the trigger; the man is
 * looked up on each call, so no stale reference is kept.
 */
#include "presentation/DoorOpen.h"

#include "platform/physics/collider.h"
#include "platform/scene/registry.h"
#include "platform/services/log.h"

void DoorOpen::onTriggerStay(zv::Collider& other) {
    zv::Object* man = zv::findWithTag("Man");
    if (!other.object().compareTag("passenger")) return;
    zv::log("Collide");
    if (man) man->setActive(false);  // already gone: nothing left to hide
}

ZV_COMPONENT(DoorOpen) {
    ZV_FIELDS(player, i);
}
