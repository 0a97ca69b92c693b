/*
 * Registers the component, with parent as scene data and abadisable as a handler.
 */
#include "presentation/disableaba.h"

#include "platform/scene/registry.h"

ZV_COMPONENT(disableaba) {
    ZV_FIELDS(parent);
    ZV_HANDLERS(abadisable);
}
