/*
 * Copies the shared MyControl::Boost flag onto the particle object's active state, calling
 * setActive only when the two differ.
 */
#include "presentation/boost_show.h"

#include "platform/scene/registry.h"
#include "presentation/MyControl.h"

void boost_show::update() {
    zv::Object* p = Boost_particle.get();
    if (p && p->activeSelf() != MyControl::Boost) p->setActive(MyControl::Boost);
}

ZV_COMPONENT(boost_show) {
    ZV_FIELDS(Boost_particle);
}
