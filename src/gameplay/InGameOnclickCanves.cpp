#include "gameplay/InGameOnclickCanves.h"

#include "platform/scene/registry.h"

ZV_COMPONENT(InGameOnclickCanves) {
    using C = InGameOnclickCanves;
    t.field("player", &C::player)
        .handler("btnacclratorDn", &C::btnacclratorDn)
        .handler("btnacclratorUp", &C::btnacclratorUp)
        .handler("btnBreakDn", &C::btnBreakDn)
        .handler("btnBreakUP", &C::btnBreakUP)
        .handler("btnleftDn", &C::btnleftDn)
        .handler("btnleftUp", &C::btnleftUp)
        .handler("btnRightDn", &C::btnRightDn)
        .handler("btnRightUp", &C::btnRightUp);
}
