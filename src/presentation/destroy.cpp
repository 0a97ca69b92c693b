/*
 * Registers the component with no scene fields, its lifetime being a constant.
 */
#include "presentation/destroy.h"

#include "platform/scene/registry.h"

ZV_COMPONENT(destroy) {}
