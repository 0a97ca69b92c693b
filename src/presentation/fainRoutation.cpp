/*
 * Registers the component without fields, as its turn per update is a constant.
 */
#include "presentation/fainRoutation.h"

#include "platform/scene/registry.h"

ZV_COMPONENT(fainRoutation) {}
