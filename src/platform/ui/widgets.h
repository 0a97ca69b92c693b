#pragma once
// UI widgets the game's components talk to. Layout and drawing live beside them in ui/.
#include <string>
#include <vector>

#include "platform/object/object.h"

namespace zv {

struct Handler;

// A handler bound in scene data: target object, component type, method, optional int argument.
struct Binding {
    Ref<Object> target;
    std::string component;
    std::string method;
    int arg = 0;
    const Handler* handler = nullptr;
    const ComponentType* type = nullptr;

    void invoke() const;
};
void invokeAll(const std::vector<Binding>& list);

class Button : public Component {
  public:
    std::vector<Binding> onClick, onDown, onUp;
    bool interactable = true;
    std::string control;  // a named control ("accelerate", "horn"...) that presses this button too

    bool clickable() const { return interactable && isActiveAndEnabled(); }
    // A whole press: down, up, click.
    void press();
    void pointerDown();
    void pointerUp();
    // Raises the click from code, as the game's components sometimes do.
    void click();
    bool held() const { return held_; }

    void update() override;

  private:
    bool held_ = false;
};

class Text : public Component {
  public:
    std::string text;
    float size = 24;
    Color color{1, 1, 1, 1};
    int alignment = 1;  // 0 left, 1 centre, 2 right
};

class Canvas : public Component {
  public:
    bool inputEnabled = true;  // the canvas's raycaster: off, its widgets ignore the pointer
    int sortOrder = 0;
};

}  // namespace zv
