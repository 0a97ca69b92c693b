/*
 * Registers the component and exposes look, the object its update turns towards.
 */
#include "presentation/lookMine.h"

#include "platform/scene/registry.h"

ZV_COMPONENT(lookMine) {
    ZV_FIELDS(look);
}
