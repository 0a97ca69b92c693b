#pragma once
// The start-up screen: asks once for privacy consent; with consent given, the spinner turns a little
// over a third of a turn and the menu "Main menu" loads.
#include "platform/loop/sequence.h"
#include "platform/object/object.h"

class SimpleLoading : public zv::Component {
  public:
    float rotateSpeed = 200;  // degrees per second
    zv::Ref<zv::Object> privacy_policy;  // the consent panel

    void privacy_acept();
    void read_more();

    void start() override;
    void update() override;

  private:
    zv::Seq loadMenu();
    bool loading_ = false;
};
