/*
 * Destroys the object holding the entering collider if it has the road tag; others stay.
 */
#include "traffic/destoryroad.h"

#include "core/Tags.h"
#include "platform/physics/collider.h"
#include "platform/scene/registry.h"

void destoryroad::onTriggerEnter(zv::Collider& other) {
    if (other.object().compareTag(Tag::road)) zv::destroy(&other.object());
}

ZV_COMPONENT(destoryroad) {}
