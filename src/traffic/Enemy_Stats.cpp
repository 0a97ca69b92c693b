/*
 * Registers the component and exposes Enemy_health as a scene field.
 */
#include "traffic/Enemy_Stats.h"

#include "platform/scene/registry.h"

ZV_COMPONENT(Enemy_Stats) {
    ZV_FIELDS(Enemy_health);
}
