#include "presentation/CarCamera.h"

#include "platform/scene/registry.h"

void CarCamera::ChangeCamera() {
    int c = cameraSwitchCount;
    cameraSwitchCount = c + 1;
    zv::setActive(innerBody, c == 0);
    if (cameraSwitchCount > 1) cameraSwitchCount = 0;
}

ZV_COMPONENT(CarCamera) {
    t.field("cameraSwitchCount", &CarCamera::cameraSwitchCount)
        .field("hoodCam", &CarCamera::hoodCam)
        .field("tpsCam", &CarCamera::tpsCam)
        .field("playerCar", &CarCamera::playerCar)
        .field("gameover", &CarCamera::gameover)
        .field("DampingAngle", &CarCamera::DampingAngle)
        .field("mirrors", &CarCamera::mirrors)
        .field("innerBody", &CarCamera::innerBody)
        .field("SariBody", &CarCamera::SariBody)
        .handler("ChangeCamera", &CarCamera::ChangeCamera);
}
