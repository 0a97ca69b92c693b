/*
 * Recomputes zspeed each frame, so a player speed of 20 gives 80 and a scene value is overwritten.
 * Until a player controller is found the object stands still and the search repeats.
 */
#include "traffic/MyMove.h"

#include "gameplay/playerControler.h"
#include "platform/loop/time.h"
#include "platform/scene/registry.h"
#include "traffic/traffic_rules.h"

void MyMove::start() {
    pc = traffic::controllerOf(traffic::playerObject());
}

void MyMove::update() {
    playerControler* p = pc.get();
    if (!p) {
        pc = traffic::controllerOf(traffic::playerObject());
        return;
    }
    zspeed = p->speed + kLead;
    transform().translate(zv::Vec3{xspeed, yspeed, zspeed} * zv::Time::deltaTime(), zv::Space::Self);
}

ZV_COMPONENT(MyMove) {
    ZV_FIELDS(xspeed, yspeed, zspeed, pc);
}
