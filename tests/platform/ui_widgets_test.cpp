// Images, sliders, panel motions, the pointer routed to them, number formats and the built-in
// sprites, without a window.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string_view>

#include "common/fixture.h"
#include "platform/audio/audio.h"
#include "platform/desktop/ui_layer.h"
#include "platform/input/input.h"
#include "platform/scene/registry.h"
#include "platform/ui/gui.h"
#include "platform/ui/number_format.h"
#include "platform/ui/sprites.h"
#include "platform/ui/widgets.h"

using namespace zv;

// Builds small JSON scenes without a window, then drives sliders, buttons, panels and canvases
// through code or a simulated pointer and reads the components' state back. buildSliderScene()
// fills the shared slider and speaker pointers, so a test that uses them calls it first; the
// listener fixture builds its own scene and fills slider itself. Speakers and a probe component
// stand at the far end of the bindings, so a listener call shows up as a play count or a recorded
// value. The later tests check the Gui's recorded draw commands, the number formatter and the
// sprite painter. Time scale, input state and the group separator outlive a single call, so the
// tests that change them put them back.
class UiWidgets : public test::EngineFixture {
  protected:
    // A canvas with a 0..100 slider of 400x40 at the centre, whose changes play a speaker.
    void buildSliderScene(bool whole) {
        // The raw string is cut in two so that `whole` lands in the JSON as a bare true or false.
        // With playOnAwake off, the speaker's play count starts at 0 and counts listener calls
        // alone.
        build(std::string(R"({"objects": [
            {"name": "Speaker", "components": [{"type": "AudioSource", "playOnAwake": false}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
              {"name": "Volume", "position": [640, 360, 0], "scale": [400, 40, 1],
               "components": [{"type": "Slider", "minValue": 0, "maxValue": 100, "value": 30,
                               "wholeNumbers": )") +
              (whole ? "true" : "false") + R"(,
                               "onValueChanged": [{"target": {"ref": "Speaker"}, "component": "AudioSource",
                                                   "method": "Play"}]}]}]}]})");
        frames(1);
        slider = findByPath("Canvas/Volume")->getComponent<Slider>();
        speaker = findByPath("Speaker")->getComponent<AudioSource>();
    }
    // Null until a scene is built. Both are plain pointers to components of that scene, which this
    // fixture does not own.
    Slider* slider = nullptr;
    AudioSource* speaker = nullptr;
};

// The canvases drawn and hit, in their sort order; ties in the order the scene made them, however
// often they were turned off and on since. One inside another is drawn with its parent, and one on an
// inactive object not at all.
TEST_F(UiWidgets, CanvasesComeInTheirSortOrderAndTiesInTheScenesOrder) {
    // Inner has the lowest sort order, so it would come first if nested canvases were listed on
    // their own. Hidden stands between A and B in the scene, and C is last there but sorts first
    // by its -1.
    build(R"({"objects": [
        {"name": "A", "components": [{"type": "Canvas"}],
         "children": [{"name": "Inner", "components": [{"type": "Canvas", "sortOrder": -5}]}]},
        {"name": "Hidden", "active": false, "components": [{"type": "Canvas"}]},
        {"name": "B", "components": [{"type": "Canvas"}]},
        {"name": "C", "components": [{"type": "Canvas", "sortOrder": -1}]}]})");
    frames(1);
    auto names = [] {
        std::vector<Canvas*> cs;
        activeCanvases(cs);
        std::string out;
        for (Canvas* c : cs)
            out += (out.empty() ? "" : " ") + c->object().name();
        return out;
    };
    EXPECT_EQ(names(), "C A B");
    Canvas* a = findByPath("A")->getComponent<Canvas>();
    // An order kept by time of enabling would give "C B A" after this off and on, because A would
    // join again behind B.
    a->setEnabled(false);
    EXPECT_EQ(names(), "C B");
    a->setEnabled(true);
    EXPECT_EQ(names(), "C A B") << "turned on again after B, still made before it";
    // Hidden becomes active for the first time here, long after B, and still takes its scene place
    // between A and B.
    findByPath("Hidden")->setActive(true);
    EXPECT_EQ(names(), "C A Hidden B");
}

// One call of setValue() on a slider that runs from 0 to 100 and starts at 30: `set` goes in,
// `expect` is what value() must then read.
struct SliderCase {
    bool whole;
    float set, expect;
};

class SliderValues : public UiWidgets, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderValues, AreClampedAndRoundedAndEachChangeRunsTheListenersOnce) {
    const SliderCase& c = GetParam();
    buildSliderScene(c.whole);
    ASSERT_FLOAT_EQ(slider->value(), 30) << "the scene's value";
    slider->setValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.expect);
    int plays = speaker->timesPlayed();
    // A change is judged on the stored value, not on the one passed in: 30.4 with whole numbers
    // rounds back to the starting 30, so the listener does not run.
    EXPECT_EQ(plays, c.expect == 30 ? 0 : 1);
    // The raw argument is passed again, not the stored result. For 150 the slider already holds
    // 100, so the comparison has to come after clamping, or the speaker would play a second time.
    slider->setValue(c.set);
    EXPECT_EQ(speaker->timesPlayed(), plays) << "the same value again is no change";
}

// The two halves pin down the rounding: 42.5 goes to 42 and 43.5 to 44, so ties go to the even
// number. Rounding halves up would give 43 for the first.
INSTANTIATE_TEST_SUITE_P(Cases, SliderValues,
                         ::testing::Values(SliderCase{false, 150, 100}, SliderCase{false, -5, 0},
                                           SliderCase{false, 42.25f, 42.25f}, SliderCase{true, 42.5f, 42},
                                           SliderCase{true, 43.5f, 44}, SliderCase{true, 30.4f, 30}));

TEST_F(UiWidgets, APointerDragsASliderAlongItsRectUntilReleased) {
    buildSliderScene(true);
    UiLayout l;  // the reference resolution itself
    UiPointer p;
    // The rect is 400 wide around x 640, so it spans 440 to 840 and the value is (x - 440) / 400 *
    // 100: 440 gives 0, 640 gives 50 and 740 gives 75.
    p.press(0, {440, 360}, l);  // the left end
    EXPECT_FLOAT_EQ(slider->value(), 0);
    p.move(0, {640, 360}, l);
    EXPECT_FLOAT_EQ(slider->value(), 50);
    // The release brings a new position without a move before it, and the slider must still take
    // that last point.
    p.release(0, {740, 360}, l);
    EXPECT_FLOAT_EQ(slider->value(), 75);
    p.move(0, {440, 360}, l);
    EXPECT_FLOAT_EQ(slider->value(), 75) << "released: no longer dragged";
    // The rect covers y 340 to 380, so this press misses it; its x alone would have set 50.
    p.press(0, {640, 100}, l);
    EXPECT_FLOAT_EQ(slider->value(), 75) << "a press off the slider";
}

// Menu rules raise clicks on buttons of hidden panels: code runs the bindings whatever the state, while a
// pointer (or a scripted press) only reaches a button that is shown and interactable.
TEST_F(UiWidgets, ClicksFromCodeRunTheBindingsWhateverTheStatePointersDoNot) {
    build(R"({"objects": [
        {"name": "Speaker", "components": [{"type": "AudioSource", "playOnAwake": false, "clip": "click"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Panel", "children": [
            {"name": "Go", "position": [640, 360, 0], "scale": [200, 80, 1],
             "components": [{"type": "Button", "onClick": [{"target": {"ref": "Speaker"},
                             "component": "AudioSource", "method": "Play"}]}]}]}]}]})");
    frames(1);
    auto* go = findByPath("Canvas/Panel/Go")->getComponent<Button>();
    auto* speaker = findByPath("Speaker")->getComponent<AudioSource>();
    Object* panel = findByPath("Canvas/Panel");
    struct Row {
        const char* state;
        bool panelActive, interactable;
    };
    // The second and third rows each break just one of the two conditions, so dropping either
    // check in the pointer's path makes a row fail.
    for (Row r :
         {Row{"shown", true, true}, Row{"panel hidden", false, true}, Row{"not interactable", true, false}}) {
        panel->setActive(r.panelActive);
        go->interactable = r.interactable;
        const bool reachable = r.panelActive && r.interactable;
        // Stopped before each of the three attempts, so that isPlaying() tells of the latest one
        // and not of a sound left from the one before.
        speaker->stop();
        UiLayout l;
        UiPointer p;
        p.click({640, 360}, l);
        EXPECT_EQ(speaker->isPlaying(), reachable) << r.state << ": a pointer click";
        speaker->stop();
        go->press();
        EXPECT_EQ(speaker->isPlaying(), reachable) << r.state << ": a whole press";
        speaker->stop();
        go->click();
        EXPECT_TRUE(speaker->isPlaying()) << r.state << ": a click raised from code";
    }
}

TEST_F(UiWidgets, ImageFillIsClampedFromCodeAndFromTheScene) {
    // No frame is run before the first check, so the 3 must already be cut to 1 when the scene is
    // built.
    build(R"({"objects": [{"name": "Bar", "components": [{"type": "Image", "fillAmount": 3}]}]})");
    auto* img = findByPath("Bar")->getComponent<Image>();
    EXPECT_FLOAT_EQ(img->fillAmount, 1);
    img->setFillAmount(-0.5f);
    EXPECT_FLOAT_EQ(img->fillAmount, 0);
    img->setFillAmount(0.25f);
    EXPECT_FLOAT_EQ(img->fillAmount, 0.25f);
}

TEST_F(UiWidgets, APanelSlidesInWhenEnabledAndOutBeforeItHides) {
    // The panel starts inactive, so that setActive(true) below is what sets the motion off. The
    // button inside it and the canvas above it are there for the input switches further down.
    build(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "active": false, "position": [640, 360, 0],
         "components": [{"type": "PanelMotion", "offset": [0, 720, 0], "duration": 0.25}],
         "children": [{"name": "Ok", "components": [{"type": "Button"}]}]}]}]})");
    Object* panel = findByPath("Canvas/Panel");
    auto* motion = panel->getComponent<PanelMotion>();
    // The jump to the offset happens inside this call. No frame runs before the check, so the
    // panel is not seen at home first.
    panel->setActive(true);
    EXPECT_FLOAT_EQ(panel->transform().localPosition().y, 360 + 720) << "starts at its offset";
    Time::setTimeScale(0);  // panels move while the game is paused
    // Frames are a sixtieth of a second: 6 of them are 0.1 s of the 0.25 s slide, so the panel is
    // between its ends. The 20 that follow take it well past the finish.
    frames(6);
    float mid = panel->transform().localPosition().y;
    EXPECT_GT(mid, 360);
    EXPECT_LT(mid, 360 + 720);
    frames(20);
    EXPECT_FLOAT_EQ(panel->transform().localPosition().y, 360);
    EXPECT_FALSE(motion->moving());

    // The two switches work in opposite directions from the panel: one reaches down to the buttons
    // among its children, the other up to the canvas that holds it.
    motion->setAllButtons(false);
    EXPECT_FALSE(findByPath("Canvas/Panel/Ok")->getComponent<Button>()->interactable);
    motion->setCanvasInput(false);
    EXPECT_FALSE(findByPath("Canvas")->getComponent<Canvas>()->inputEnabled);

    // Hiding has to wait for the slide, so the object stays active until the motion ends. Only
    // then is it turned off and its position put back; left at the offset, it would have the wrong
    // home when next shown.
    motion->moveOut();
    frames(6);
    EXPECT_TRUE(panel->activeSelf()) << "still moving out";
    frames(20);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FLOAT_EQ(panel->transform().localPosition().y, 360) << "back home for the next time in";
    Time::setTimeScale(1);
}

class GuiFacade : public UiWidgets {
  protected:
    // The Gui is used through static calls, so its commands and colour are not tied to one fixture
    // object. Clearing on both sides keeps one test's drawing out of the next.
    void SetUp() override {
        UiWidgets::SetUp();
        Gui::clear();
    }
    void TearDown() override {
        Gui::clear();
        UiWidgets::TearDown();
    }
};

TEST_F(GuiFacade, RotationAroundAPivotTurnsClockwiseOnScreenAndStateRestores) {
    Gui::setColor({1, 0, 0, 1});
    // Saves the red colour and the unrotated matrix together; the rotation and the green set
    // afterwards are undone by one popState().
    Gui::pushState();
    Gui::rotateAroundPivot(90, {100, 100});
    Gui::setColor({0, 1, 0, 1});
    // The command keeps the matrix and colour in force at this moment, so the pops that follow do
    // not alter it.
    Gui::drawTexture({100, 100, 100, 10}, "bar");
    Gui::popState();
    Gui::popState();  // unmatched: ignored
    Gui::label({5, 5, 50, 20}, "score");
    const auto& cmds = Gui::commands();
    ASSERT_EQ(cmds.size(), 2u);
    // The point lies 100 to the right of the pivot (100, 100). A quarter turn clockwise carries it
    // to 100 below, which is (100, 200).
    Vec2 p = cmds[0].matrix.apply({200, 100});
    EXPECT_NEAR(p.x, 100, 1e-4);
    EXPECT_NEAR(p.y, 200, 1e-4) << "right of the pivot turns to below it, y being down";
    EXPECT_EQ(cmds[0].color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(cmds[1].color, (Color{1, 0, 0, 1}));
    // The label was drawn after the pops, so its matrix must leave the point where it was. Its red
    // colour also shows that the unmatched pop did not reset anything.
    Vec2 q = cmds[1].matrix.apply({200, 100});
    EXPECT_FLOAT_EQ(q.x, 200);
    EXPECT_EQ(Gui::text(cmds[1]), "score");
    EXPECT_EQ(Gui::text(cmds[0]), "bar");
    frames(1);
    EXPECT_TRUE(Gui::commands().empty()) << "a new frame starts with no commands";
}

TEST_F(GuiFacade, AWindowMovesWithThePointerDraggingItsTitleBarAndItsContentsFollow) {
    InputState& in = Input::state();
    Rect win{100, 100, 200, 150};
    // The body works in window coordinates: the drag area is the window's top 20 pixels, on screen
    // x 100 to 300 and y 100 to 120 at first. dragWindow() comes before the label, so the label is
    // placed with the moved window.
    auto body = [](int) {
        Gui::dragWindow({0, 0, 200, 20});
        Gui::label({10, 30, 100, 20}, "inside");
    };
    in.pointer = {150, 110};  // on the title bar
    in.pointerHeld = true;
    // Held now but not before marks the moment of the press. That call takes hold of the window
    // without moving it.
    in.pointerWasHeld = false;
    win = Gui::window(7, win, body, "Stats");
    EXPECT_FLOAT_EQ(win.x, 100) << "the drag starts on the press";
    in.pointerWasHeld = true;
    // The delta is added to the window's corner: 100 + 30 = 130 and 100 - 20 = 80.
    in.pointerDelta = {30, -20};
    win = Gui::window(7, win, body, "Stats");
    EXPECT_FLOAT_EQ(win.x, 130);
    EXPECT_FLOAT_EQ(win.y, 80);
    const auto& cmds = Gui::commands();
    // The last command is the second call's label: its own x of 10 plus the window's new 130.
    EXPECT_FLOAT_EQ(cmds.back().rect.x, 140) << "contents are placed in window coordinates";
    // The window has to be called once with the pointer up for the drag to end. In the next call
    // pointerWasHeld is still true, so there is no new press, and the leftover delta would move
    // the window to 160 if the drag were still on.
    in.pointerHeld = false;
    win = Gui::window(7, win, body, "Stats");
    in.pointerHeld = true;
    win = Gui::window(7, win, body, "Stats");
    EXPECT_FLOAT_EQ(win.x, 130) << "released: a later hold elsewhere does not drag";
    in = InputState{};
}

// A listener that keeps what it was called with.
class ValueProbe : public Component {
  public:
    std::vector<float> values;
    std::vector<int> ints;
    // Counts the calls of ping(), which takes no argument and so leaves nothing else to record.
    int plain = 0;
    void take(float v) { values.push_back(v); }
    void takeInt(int v) { ints.push_back(v); }
    void ping() { ++plain; }
};
// Makes the type known to scenes by its name and its three methods known to bindings by theirs; a
// method left out of the list could not be named in onValueChanged.
ZV_COMPONENT(ValueProbe) {
    ZV_HANDLERS(take, takeInt, ping);
}

class SliderListeners : public UiWidgets {
  protected:
    void SetUp() override {
        UiWidgets::SetUp();
        // The short binding form is object, component.method, then an optional fixed argument. The
        // panel is inactive, so the slider has not woken when a test begins, and no range is
        // given, so the slider runs from 0 to 1.
        build(R"({"objects": [
            {"name": "Probe", "components": [{"type": "ValueProbe"}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
              {"name": "Panel", "active": false, "children": [
                {"name": "Volume", "position": [640, 360, 0], "scale": [400, 40, 1],
                 "components": [{"type": "Slider", "value": 0.8, "onValueChanged": [
                    "@Probe ValueProbe.take", "@Probe ValueProbe.takeInt 7", "@Probe ValueProbe.ping"]}]}]}]}]})");
        frames(1);
        probe = findByPath("Probe")->getComponent<ValueProbe>();
        panel = findByPath("Canvas/Panel");
        slider = findByPath("Canvas/Panel/Volume")->getComponent<Slider>();
    }
    ValueProbe* probe = nullptr;
    Object* panel = nullptr;
};

TEST_F(SliderListeners, AFloatHandlerReceivesTheNewValueOthersTheirArgument) {
    panel->setActive(true);
    ASSERT_FLOAT_EQ(slider->value(), 0.8f);
    // The recorded lists hold two entries at the end, one for this call and one for the press, so
    // showing the panel with its 0.8 must not have run the listeners.
    slider->setValue(0.25f);
    UiLayout l;
    UiPointer p;
    p.press(0, {740, 360}, l);  // three quarters along
    EXPECT_EQ(probe->values, (std::vector<float>{0.25f, 0.75f}));
    EXPECT_EQ(probe->ints, (std::vector<int>{7, 7}));
    EXPECT_EQ(probe->plain, 2);
}

TEST_F(SliderListeners, AValueSetOnAHiddenPanelSurvivesItsFirstShowingAndCodeCanListen) {
    // The scene's bindings go first, so the 0.3 set while hidden is not recorded. The new one is
    // added after it, and the single 0.6 at the end then also shows that waking reports no change.
    slider->onValueChanged.clear();
    slider->setValue(0.3f);  // the slider has not woken yet: the panel was never shown
    slider->onValueChanged.push_back(Binding::to(*probe, "take"));
    panel->setActive(true);
    EXPECT_FLOAT_EQ(slider->value(), 0.3f) << "waking must not put the scene's value back";
    slider->setValue(0.6f);
    EXPECT_EQ(probe->values, (std::vector<float>{0.6f}));
}

struct FormatCase {
    int64_t value;
    const char* pattern;
    const char* expect;
};
// GoogleTest finds this overload by the argument's type and uses it to print a parameter, which it
// would otherwise show as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.value << " as " << c.pattern;
}
class NumberFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormat, FollowsThePattern) {
    const FormatCase& c = GetParam();
    // Text is already in the string, so appending instead of replacing would fail, even in the row
    // that expects an empty result.
    std::string out = "left over";
    formatNumber(out, c.value, c.pattern);
    EXPECT_EQ(out, c.expect) << c.value << " as " << c.pattern;
}

// "#" shows no digit for a lone zero, while "00" pads to two digits and does not cut longer
// numbers. INT64_MIN has no positive counterpart in int64_t, so simply negating the value before
// taking its digits would overflow.
INSTANTIATE_TEST_SUITE_P(Table, NumberFormat,
                         ::testing::Values(FormatCase{1500, "#,#", "1,500"}, FormatCase{0, "#,#", ""},
                                           FormatCase{999, "#,#", "999"}, FormatCase{1000, "#,#", "1,000"},
                                           FormatCase{-1234567, "#,#", "-1,234,567"},
                                           FormatCase{INT64_MIN, "#,#", "-9,223,372,036,854,775,808"},
                                           FormatCase{7, "00", "07"}, FormatCase{0, "00", "00"},
                                           FormatCase{123, "00", "123"}, FormatCase{1500, "0", "1500"}));

TEST(NumberFormatCulture, TheGroupSeparatorIsTheCulturesOwn) {
    std::string out;
    // The comma in the pattern only asks for grouping; the character written comes from this
    // setting. It holds for later calls too, so the comma is put back, as the table above expects
    // it.
    setGroupSeparator('.');
    formatNumber(out, 2500000, "#,#");
    setGroupSeparator(',');
    EXPECT_EQ(out, "2.500.000");
}

TEST(BuiltInSprites, EachPaintsSomethingInsideATransparentBorder) {
    std::set<std::string_view> names;
    for (const SpriteInfo& s : Sprites::all()) {
        // The sprite is painted by looking its name up, so with a duplicate one of the two would
        // go untested.
        EXPECT_TRUE(names.insert(s.name).second) << "two sprites named " << s.name;
        // The fill gives an alpha of 171, which is over the border's limit of 8 and under the 200
        // that counts as opaque. Border pixels the painter skips are therefore caught, and skipped
        // ones inside do not pass as painted.
        std::vector<uint8_t> px(static_cast<size_t>(s.width) * s.height * 4, 0xAB);  // garbage under it
        Sprites::paint(Sprites::indexOf(s.name), px.data(), s.width);
        int opaque = 0, border = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                uint8_t a = px[(static_cast<size_t>(y) * s.width + x) * 4 + 3];
                opaque += a > 200;
                // Atlas neighbours are sampled across the edge when scaled: the edge must be clear.
                if ((x == 0 || y == 0 || x == s.width - 1 || y == s.height - 1) && a > 8) ++border;
            }
        // More than a twentieth of the pixels must be nearly opaque; a 64 by 64 sprite would need
        // over 204 of its 4096.
        EXPECT_GT(opaque, s.width * s.height / 20) << s.name;
        EXPECT_EQ(border, 0) << s.name;
    }
    for (const char* wanted :
         {"needle", "dial", "clock", "coin", "heart", "lock", "tick", "arrow_left", "arrow_right"})
        EXPECT_NE(Sprites::find(wanted), nullptr) << wanted;
    EXPECT_EQ(Sprites::find("nope"), nullptr);
}
