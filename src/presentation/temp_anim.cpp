/*
 * Registers the component; start replaces any anim given in scene data.
 */
#include "presentation/temp_anim.h"

#include "platform/scene/registry.h"

ZV_COMPONENT(temp_anim) {
    ZV_FIELDS(anim);
    ZV_HANDLERS(anim_setter);
}
