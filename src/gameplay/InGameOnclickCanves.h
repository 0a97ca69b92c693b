/*
 * Turns button presses into held state: a Dn handler raises a flag on the controller and its Up
 * partner lowers it, so the flag stays true between the two calls.
 */
#pragma once
// The driving canvas's pedal and turn buttons: each handler writes one flag of the controller.
#include "gameplay/playerControler.h"
#include "platform/object/object.h"

class InGameOnclickCanves : public zv::Component {
  public:
    zv::Ref<playerControler> player;

    void btnacclratorDn() { set(&playerControler::accaratorDn, true); }
    void btnacclratorUp() { set(&playerControler::accaratorDn, false); }
    void btnBreakDn() { set(&playerControler::breakDn, true); }
    void btnBreakUP() { set(&playerControler::breakDn, false); }
    void btnleftDn() { set(&playerControler::leftTurn, true); }
    void btnleftUp() { set(&playerControler::leftTurn, false); }
    void btnRightDn() { set(&playerControler::rightTurn, true); }
    void btnRightUp() { set(&playerControler::rightTurn, false); }

  private:
    // Takes a pointer to member so one null check serves all the handlers; without a player the
    // press is dropped.
    void set(bool playerControler::*flag, bool v) {
        if (playerControler* p = player.get()) p->*flag = v;
    }
};
