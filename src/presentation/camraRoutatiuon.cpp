/*
 * Moves along its own right axis at 2 units a second, then turns to the tagged object, which bends
 * the slide into a path around it.
 */
#include "presentation/camraRoutatiuon.h"

#include "core/Tags.h"
#include "platform/loop/time.h"
#include "platform/scene/registry.h"

void camraRoutatiuon::update() {
    transform().translate(zv::Vec3::right() * (2 * zv::Time::deltaTime()), zv::Space::Self);
    if (zv::Object* e = zv::findWithTag("enemy")) transform().lookAt(e->transform().position());
}

ZV_COMPONENT(camraRoutatiuon) {
    ZV_FIELDS(target);
}
