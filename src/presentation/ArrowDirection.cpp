/*
 * Registers the flag and both targets; the turning is inline in the header.
 */
#include "presentation/ArrowDirection.h"

#include "platform/scene/registry.h"

ZV_COMPONENT(ArrowDirection) {
    ZV_FIELDS(collide, target_start, target_end);
}
