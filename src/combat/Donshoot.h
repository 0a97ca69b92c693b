#pragma once
// The enemy vehicle's gun: fires by itself every ReloadRate seconds while active.
#include "combat/combat_rules.h"
#include "platform/loop/sequence.h"

class Donshoot : public zv::Component {
  public:
    zv::Ref<zv::Object> bullet_template;
    zv::Ref<zv::Object> gun;  // mount
    float ReloadRate = 3;  // seconds
    bool chalja = true;
    bool fired = false;

    void FireIsPressed() { chalja = true; }
    void FireIsReleased() { chalja = false; }
    void start() override;
    void update() override;
    // A deactivated gun's reload is stopped with its sequences: it must be ready when it comes back.
    void onEnable() override { fired = false; }

    combat::CopyPool bullets;

  private:
    zv::Seq reload();
};
