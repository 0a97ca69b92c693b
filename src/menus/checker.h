#pragma once
// The menu's return checker: entered through a finished level's Next button, the menu reopens the
// level list ready for the next level.
#include "platform/object/object.h"

class My_Game_Controller;

class checker : public zv::Component {
  public:
    zv::Ref<My_Game_Controller> mgc;
    static inline bool My_check_flag = false;  // no reader

    void start() override;
};
