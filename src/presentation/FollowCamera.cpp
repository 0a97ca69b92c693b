/*
 * Registers the target and offset; the header's update() does the following.
 */
#include "presentation/FollowCamera.h"

#include "platform/scene/registry.h"

ZV_COMPONENT(FollowCamera) {
    ZV_FIELDS(target, offset);
}
