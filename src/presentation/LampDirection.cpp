/*
 * Takes the main camera's forward vector, drops its y and looks at the point that far ahead of
 * this object's own position.
 */
#include "presentation/LampDirection.h"

#include "platform/render/visuals.h"
#include "platform/scene/registry.h"

void LampDirection::update() {
    zv::Camera* cam = zv::Camera::main();
    if (!cam) return;
    zv::Vec3 f = cam->transform().forward();
    f.y = 0;
    if (f.x == 0 && f.z == 0) return;  // looking straight down: no level direction
    transform().lookAt(transform().position() + f);
}

ZV_COMPONENT(LampDirection) {}
