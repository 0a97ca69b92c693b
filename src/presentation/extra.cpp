/*
 * Registers the spinner, whose speed follows the frame rate, not elapsed time.
 */
#include "presentation/extra.h"

#include "platform/scene/registry.h"

ZV_COMPONENT(extra) {}
