/*
 * Registers the component; start replaces any look value from scene data.
 */
#include "presentation/lookk.h"

#include "platform/scene/registry.h"

ZV_COMPONENT(lookk) {
    ZV_FIELDS(look);
}
