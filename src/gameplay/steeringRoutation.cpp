#include "gameplay/steeringRoutation.h"

#include "platform/input/input.h"
#include "platform/scene/registry.h"

void steeringRoutation::update() {
    zv::Object* ref = zv::find(referenceName);
    player = ref;
    if (!ref) return;
    float y = ref->transform().rotation().y;
    if (!(y > -1 && y < 1)) return;
    steringRoutation();
}

void steeringRoutation::steringRoutation() {
    float reading = zv::Input::acceleration().x;
    difference = reading - firstPosition;
    firstPosition = secomdPosition = reading;
    // A steady tilt leaves the wheel; each change turns it further, so the angle accumulates.
    if (difference > 0.005f || difference < -0.005f)
        transform().rotate({0, 0, reading * -8}, zv::Space::Self);
}

ZV_COMPONENT(steeringRoutation) {
    ZV_FIELDS(referenceName);
}
