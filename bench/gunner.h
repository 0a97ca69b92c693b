#pragma once
// The game's own autopilot at the wheel with both fire buttons held on top, sampled every frame as a
// player's held keys are. The autopilot keeps clear of the traffic and of the enemy's rams and bombs;
// a lane keeper alone is wrecked within seconds of the enemy coming out, and a wrecked run's frames
// show the crash, the revive offer and the result panel, not a fight.
#include "core/Tags.h"
#include "gameplay/PlayerChecks.h"
#include "platform/input/input.h"
#include "platform/object/object.h"

namespace zv::bench {

class Gunner : public InputSource {
  public:
    // Takes over from the driver the game booted with (AppOptions::autopilot), and hands back.
    Gunner() : pilot_(Input::driver()) { Input::setDriver(this); }
    ~Gunner() override { Input::setDriver(pilot_); }
    Gunner(const Gunner&) = delete;
    Gunner& operator=(const Gunner&) = delete;

    void sample(InputState& s, double t) override {
        if (pilot_) pilot_->sample(s, t);
        s.held[static_cast<int>(Control::Fire)] = true;
        s.held[static_cast<int>(Control::Rocket)] = true;
    }

    // The player's vehicle is wrecked (or gone): this frame is no frame of the fight.
    bool wrecked() {
        if (!checks_) {
            Object* player = find(Name::player);
            checks_ = player ? player->getComponent<PlayerChecks>() : nullptr;
        }
        PlayerChecks* c = checks_.get();
        return !c || c->jaja;
    }

  private:
    InputSource* pilot_;
    Ref<PlayerChecks> checks_;
};

}  // namespace zv::bench
