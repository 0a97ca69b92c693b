#pragma once
// UI widgets the game's components talk to. Layout and drawing live beside them in ui/.
#include <string>
#include <vector>

#include "platform/object/object.h"

namespace zv {

struct Handler;
struct FieldInfo;

// A handler bound in scene data: target object, component type, method, optional int argument. A handler
// taking a record gets it from a field of a component named in the binding (`argSource`), read when the
// binding runs, so a button starts a dialogue that another component owns and may have edited.
struct Binding {
    Ref<Object> target;
    std::string component;
    std::string method;
    int arg = 0;
    const Handler* handler = nullptr;
    const ComponentType* type = nullptr;
    Ref<Object> argSource;
    const ComponentType* argType = nullptr;
    const FieldInfo* argField = nullptr;

    // A binding made in code, to a handler `c`'s type registers (asserts that it does).
    static Binding to(Component& c, std::string_view method);
    void invoke() const;
    // From a slider: a handler taking a float receives `value`, the others run as invoke() runs them.
    void invoke(float value) const;
};
void invokeAll(const std::vector<Binding>& list);
void invokeAll(const std::vector<Binding>& list, float value);

class Button : public Component {
  public:
    std::vector<Binding> onClick, onDown, onUp;
    bool interactable = true;
    std::string control;  // a named control ("accelerate", "horn"...) that presses this button too

    bool clickable() const { return interactable && isActiveAndEnabled(); }
    // A whole press as a pointer gives it (down, up, click): nothing on a hidden or non-interactable button.
    void press();
    void pointerDown();
    void pointerUp();
    // Raises the click from code, as the game's components sometimes do: runs the bindings whatever the
    // button's state (pointer input checks clickable() itself).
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

// A coloured rect, optionally partly filled from the left (health bars, timers).
class Image : public Component {
  public:
    Color color{1, 1, 1, 1};
    std::string sprite;  // a named sprite; drawn as its colour
    float fillAmount = 1;  // 0..1; scene values are clamped when the image wakes

    void setFillAmount(float f) { fillAmount = clamp01(f); }
    void awake() override { fillAmount = clamp01(fillAmount); }
};

// A value in a range, dragged along its rect; listeners run on every change of the value, and those
// whose handler takes a float receive the new value.
class Slider : public Component {
  public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    std::vector<Binding> onValueChanged;

    float value() const { return value_; }
    // Clamped to the range and, with whole numbers, rounded; listeners run only when it changes.
    void setValue(float v);
    // The value at a fraction 0..1 of the range (a pointer along the slider).
    void setNormalized(float t) { setValue(minValue + clamp01(t) * (maxValue - minValue)); }
    float normalized() const { return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0; }
    int changes() const { return changes_; }
    void awake() override;

    float initialValue = 0;  // the scene's value, clamped at wake

  private:
    float value_ = 0;
    int changes_ = 0;
    bool assigned_ = false;  // set from code before it woke (a hidden panel's slider): wake keeps it
};

// A panel's "in" and "out" motions: it slides from an offset and fades with its children, then an
// "out" deactivates it. Switches turn all its buttons and its canvas's input on or off.
class PanelMotion : public Component {
  public:
    Vec3 offset{0, 720, 0};  // reference pixels the panel starts "in" from and ends "out" at
    float duration = 0.3f;  // seconds of unscaled time: panels move while the game is paused
    bool automatic = true;  // enabling the panel plays "in"

    void moveIn();
    void moveOut();
    bool moving() const { return dir_ != 0; }
    void setAllButtons(bool interactable);
    void setCanvasInput(bool on);
    // The same switches for scene bindings: an int argument, 0 off.
    void allButtons(int on) { setAllButtons(on != 0); }
    void canvasInput(int on) { setCanvasInput(on != 0); }

    void awake() override;
    void onEnable() override;
    void update() override;

  private:
    Vec3 home_;
    float t_ = 1;  // 0 at the offset, 1 at home
    int dir_ = 0;
};

class Canvas : public Component {
  public:
    bool inputEnabled = true;  // the canvas's raycaster: off, its widgets ignore the pointer
    int sortOrder = 0;

    void onEnable() override;
    void onDisable() override;
    // Enabled canvases, in the order they were enabled: asked for every frame, so kept as they come
    // and go instead of searched for among all objects.
    static const std::vector<Handle>& enabledList();
};

}  // namespace zv
