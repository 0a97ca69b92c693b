#pragma once
// The on-screen frame-rate counter: an average over `frequency` seconds in a draggable window.
#include <string>

#include "platform/object/object.h"
#include "platform/ui/gui.h"

class FPSScript : public zv::Component {
  public:
    bool updateColor = true;
    bool allowDrag = true;
    zv::Rect startRect{10, 10, 75, 50};
    float frequency = 0.5f;  // seconds
    int nbDecimal = 1;
    zv::Color color{1, 1, 1, 1};
    std::string sFPS;
    float accum = 0;
    int frames = 0;

    void start() override;
    void update() override;
    void onGUI() override;
    void FPS();

    static zv::Color colorFor(float fps);
    static std::string format(float fps, int decimals);
};
