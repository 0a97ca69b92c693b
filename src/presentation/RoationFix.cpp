/*
 * Registers no fields, as awake() captures the rotation to hold.
 */
#include "presentation/RoationFix.h"

#include "platform/scene/registry.h"

ZV_COMPONENT(RoationFix) {}
