/*
 * Registers the component's player reference and its eight button handlers by name.
 */
#include "gameplay/InGameOnclickCanves.h"

#include "platform/scene/registry.h"

ZV_COMPONENT(InGameOnclickCanves) {
    ZV_FIELDS(player);
    ZV_HANDLERS(btnacclratorDn, btnacclratorUp, btnBreakDn, btnBreakUP, btnleftDn, btnleftUp, btnRightDn,
                btnRightUp);
}
