// The speedometer, the countdown gauges and their mm:ss texts, on small canvases of their own.
#include <gtest/gtest.h>

#include <string>

#include "common/fixture.h"
#include "gameplay/LevelManager.h"
#include "gameplay/my_hehe.h"
#include "gameplay/my_hehe1.h"
#include "gameplay/my_hehe2.h"
#include "gameplay/playerControler.h"
#include "gameplay/timer.h"
#include "gameplay/timer2.h"
#include "platform/audio/audio.h"
#include "platform/loop/time.h"
#include "platform/ui/widgets.h"

using namespace zv;

// Puts a disabled playerControler beside a my_hehe gauge wired to its own texts, needle and bar. A
// case writes speed and gear into the controller, runs a frame and reads what the gauge made of
// them. The "?" texts and the half-full bar are start values that no expected reading shares, so
// an unwritten widget shows up.
class Speedometer : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The controller stays disabled: the cases set its speed and gear themselves.
        build(R"({"objects": [
            {"name": "Car", "components": [{"type": "playerControler", "enabled": false}]},
            {"name": "Gauge", "components": [{"type": "my_hehe", "pc": "@Car", "ui_gear": "@Gauge/Gear",
               "speed_value": "@Gauge/Speed", "KMHNeedle": "@Gauge/Needle", "MeterFill": "@Gauge/Fill",
               "delta": 20}],
             "children": [
               {"name": "Gear", "components": [{"type": "Text", "text": "?"}]},
               {"name": "Speed", "components": [{"type": "Text", "text": "?"}]},
               {"name": "Needle", "rotation": [10, 30, 0]},
               {"name": "Fill", "components": [{"type": "Image", "fillAmount": 0.5}]}]}]})");
        pc = findByPath("Car")->getComponent<playerControler>();
        gauge = findByPath("Gauge")->getComponent<my_hehe>();
        fill = findByPath("Gauge/Fill")->getComponent<Image>();
    }
    // Sets the inputs and runs exactly one frame, so a case sees the gauge's answer to this speed
    // alone. The divisor can carry over from an earlier call, which makes the order of calls
    // matter.
    void show(float speed, int gear = 0) {
        pc->speed = speed;
        pc->gear = gear;
        frames(1);
    }
    std::string text(const char* path) { return findByPath(path)->getComponent<Text>()->text; }
    playerControler* pc = nullptr;
    my_hehe* gauge = nullptr;
    Image* fill = nullptr;
};

// One row of the table. The controller's speed is half of what the gauge shows, and divisor is the
// shown speed plus an amount that depends on its band: 40 shows as 80, the divisor is 80 + 112 =
// 192 and the bar fills to 80 / 192, about 0.42.
struct SpeedCase {
    float controllerSpeed;
    int gear;
    const char* digits;
    // Gears 0 to 4 read S1 to S5; the rows with -1 and 7 expect S1, the label for a gear outside
    // that range.
    const char* gearLabel;
    float divisor;
};
class SpeedometerShows : public Speedometer, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedometerShows, DigitsGearNeedleAndFill) {
    const SpeedCase& c = GetParam();
    show(c.controllerSpeed, c.gear);
    float shown = c.controllerSpeed * 2;
    EXPECT_EQ(text("Gauge/Speed"), c.digits);
    EXPECT_EQ(text("Gauge/Gear"), c.gearLabel);
    // Only the digits are rounded: at 29.75 the text says 60 while the gauge keeps 59.5, and the
    // divisor, fill and needle below are worked out from 59.5.
    EXPECT_FLOAT_EQ(gauge->speed, shown);
    EXPECT_FLOAT_EQ(gauge->delta2, c.divisor);
    EXPECT_FLOAT_EQ(fill->fillAmount, clamp01(shown / c.divisor));
    // The 20 is the scene's delta. A shown speed of 10 gives (10 - 20) * 1.5 = -15, so a slow
    // truck turns the needle to the other side of its zero.
    EXPECT_FLOAT_EQ(gauge->KMHNeedleRotation, (shown - 20) * 1.5f);
    Vec3 e = findByPath("Gauge/Needle")->transform().eulerAngles();
    EXPECT_NEAR(e.x, 10, 1e-3) << "the needle keeps its x and y angles";
    EXPECT_NEAR(e.y, 30, 1e-3);
    // The needle turns by the negated rotation about z. Comparing through deltaAngle ignores whole
    // turns, so -147 and 213 degrees count as the same angle.
    EXPECT_NEAR(deltaAngle(e.z, -(shown - 20) * 1.5f), 0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpeedometerShows,
    ::testing::Values(SpeedCase{29.75f, 0, "60", "S1", 59.5f + 123},  // 59.5 rounds to the even 60
                      SpeedCase{30.25f, 1, "60", "S2", 60.5f + 115},  // 60.5 rounds to 60
                      SpeedCase{30, 2, "60", "S3", 60 + 115}, SpeedCase{40, 3, "80", "S4", 80 + 112},
                      SpeedCase{45, 4, "90", "S5", 90 + 110}, SpeedCase{50, -1, "100", "S1", 100 + 100},
                      SpeedCase{59, 7, "118", "S1", 118 + 85}, SpeedCase{5, 0, "10", "S1", 10 + 123}));

// The first call must stay below 120 to set the divisor to 195. At 130 no band applies, so the bar
// shows 130 / 195, about two thirds, and the second frame at 65 proves the divisor holds.
TEST_F(Speedometer, FromOneHundredAndTwentyTheLastDivisorStays) {
    show(55);  // 110: 110 + 85
    show(65);  // a steady 130
    show(65);
    EXPECT_FLOAT_EQ(gauge->delta2, 195);
    EXPECT_FLOAT_EQ(fill->fillAmount, 130.0f / 195);
}

// With no slower frame before it, a speed of 120 finds a divisor that was never set, and the gauge
// has to skip the fill.
TEST_F(Speedometer, ADivisorOfZeroLeavesTheBarAsItIs) {
    show(60);  // 120 on the first frame: the divisor stays at its 0
    EXPECT_FLOAT_EQ(gauge->delta2, 0);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.5f) << "the scene's fill; no division by zero";
    EXPECT_EQ(text("Gauge/Speed"), "120");
}

// A countdown of `minutes` with its text, beside a failed panel and a level run that can complete.
class Countdown : public test::EngineFixture {
  protected:
    // Builds the scene around the named gauge: my_hehe1 is paired with timer, my_hehe2 with timer2
    // and the clock fields. With gaugeRuns false the gauge is disabled, but the text component
    // still refers to it through "he".
    void make(const char* gauge, int minutes, float delta2 = 100, bool gaugeRuns = true) {
        std::string g = gauge;
        std::string text = g == "my_hehe1" ? "timer" : "timer2";
        build(
            R"({"objects": [
            {"name": "Failed", "active": false},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
              {"name": "Gauge", "components": [
                 {"type": ")" +
            g + R"(", "TotalTime": )" + std::to_string(minutes) + R"(, "delta2": )" + std::to_string(delta2) +
            R"(, "MeterFill": "@Canvas/Gauge/Bar", "LevelFailed": "@Failed")" +
            (g == "my_hehe2" ? R"(, "clock": "@Canvas/Gauge/Clock", "ad_tick": "@Canvas/Gauge/Clock")" : "") +
            (gaugeRuns ? "" : R"(, "enabled": false)") +
            R"(},
                 {"type": ")" +
            text + R"(", "text": "@Canvas/Gauge/Time", "he": "@Canvas/Gauge"}],
               "children": [
                 {"name": "Time", "components": [{"type": "Text", "text": "--:--"}]},
                 {"name": "Bar", "components": [{"type": "Image", "fillAmount": 0.5}]},
                 {"name": "Clock", "active": false, "components": [
                   {"type": "AudioSource", "clip": "click", "enabled": false}]}]}]}]})");
        failed = findByPath("Failed");
        timeText = findByPath("Canvas/Gauge/Time")->getComponent<Text>();
        bar = findByPath("Canvas/Gauge/Bar")->getComponent<Image>();
        clock = findByPath("Canvas/Gauge/Clock");
        // Looked up by the base type, so one pointer serves both gauges; a case that needs more
        // casts it to the type it passed to make.
        countdown = findByPath("Canvas/Gauge")->getComponent<CountdownGauge>();
        // A failed run mutes the listener, so starting at full volume gives the later checks for 0
        // a meaning.
        AudioListener::setVolume(1);
    }
    // Runs `seconds` of game time at 50 frames a second (the physics step's own rate).
    void run(double seconds) { frames(static_cast<int>(seconds * 50 + 0.5), 0.02); }

    // These are null until make has run, so each case calls it first.
    Object* failed = nullptr;
    Object* clock = nullptr;
    Text* timeText = nullptr;
    Image* bar = nullptr;
    CountdownGauge* countdown = nullptr;
};

TEST_F(Countdown, TwoMinutesShowTheFailedPanelAfterOneHundredAndTwentySecondsAndFreezeTheGame) {
    make("my_hehe2", 2);
    frames(1, 0.02);
    EXPECT_EQ(timeText->text, "01:59") << "the first tick is on the first frame";
    EXPECT_FLOAT_EQ(countdown->time_delta, 1);
    run(60.1);
    // Ticks fall at 0, 1, 2 and so on, so the 61st, at 60 s, leaves 120 - 61 = 59. A period of
    // 1.02 s would have ticked only 59 times by now and show 01:01.
    EXPECT_EQ(timeText->text, "00:59") << "a tick a second, not a second and a frame";
    EXPECT_NEAR(countdown->speed, 60.1, 0.1) << "with TotalTime 2 the gauge counts seconds";
    EXPECT_NEAR(bar->fillAmount, 1 - 60.1f / 100, 1e-3) << "the bar drains";
    // This brings the total to about 119.8 s. The text reached zero with the tick at 119 s, a
    // second before the panel is due.
    run(59.7);
    EXPECT_FALSE(failed->activeSelf());
    EXPECT_EQ(timeText->text, "00:00");
    run(0.4);
    EXPECT_TRUE(failed->activeSelf());
    EXPECT_EQ(AudioListener::volume(), 0);
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(timeText->text, "00:00");
    Time::setTimeScale(1);  // a resume from the pause panel
    AudioListener::setVolume(1);
    frames(1, 0.02);
    EXPECT_EQ(Time::timeScale(), 0) << "the failed run stays frozen";
    EXPECT_EQ(AudioListener::volume(), 0);
    EXPECT_EQ(timeText->text, "00:00") << "the text stops at zero";
}

// The two runs straddle the 100 s mark, at 99.9 s and 100.1 s.
TEST_F(Countdown, TheClockStartsBlinkingAndTickingAfterOneHundredSeconds) {
    make("my_hehe2", 2);
    auto* gauge = static_cast<my_hehe2*>(countdown);
    auto* tick = clock->getComponent<AudioSource>();
    run(99.9);
    EXPECT_FALSE(gauge->ad_tic);
    run(0.2);
    ASSERT_TRUE(gauge->ad_tic);
    EXPECT_TRUE(tick->enabled());
    int shown = 0, ticks0 = tick->timesPlayed();
    for (int f = 0; f < 250; ++f) {  // five seconds
        frames(1, 0.02);
        shown += clock->activeSelf();
    }
    // At 50 frames a second, 0.4 s is 20 frames, so five blinks make about 100; the 3 allows for
    // where in a blink the count starts.
    EXPECT_NEAR(shown, 5 * 20, 3) << "on 0.4 s of every second";
    EXPECT_EQ(tick->timesPlayed() - ticks0, 5) << "a tick each time it shows";
}

TEST_F(Countdown, ACompletedRunStopsItsCountdownSoItNeverFailsOrTicks) {
    make("my_hehe2", 2);
    run(101);
    ASSERT_TRUE(clock->activeSelf() || static_cast<my_hehe2*>(countdown)->ad_tic);
    LevelManager::levelCompletednow = true;  // the completion sequence has started
    // Gives the gauge and its text a second to notice the completion before their values are taken
    // as the frozen ones. The 60 s that follow pass the 120 s limit, so a countdown still running
    // would fail here.
    run(1);
    std::string frozen = timeText->text;
    float frozenTime = countdown->time;
    run(60);
    EXPECT_FALSE(failed->activeSelf()) << "no failed panel over a completed run";
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(countdown->time, frozenTime);
    EXPECT_EQ(timeText->text, frozen);
    EXPECT_FALSE(clock->activeSelf()) << "the clock stops blinking";
}

// 30 s and 200 s together exceed the three minutes, so the gauge would have frozen the time scale
// had the active panel not stopped it.
TEST_F(Countdown, AFailureOnTheRoadStopsItToo) {
    make("my_hehe1", 3);
    run(30);
    failed->setActive(true);  // a wreck on the last life
    float at = countdown->time;
    run(200);
    EXPECT_FLOAT_EQ(countdown->time, at);
    EXPECT_EQ(Time::timeScale(), 1) << "the countdown does not freeze a run that failed elsewhere";
}

// 60 s over a time_delta of 2 give a speed of 30: a tenth of the 300 for the bar, and 45 degrees
// for the needle, as make sets no delta to subtract. This bar fills where the one of my_hehe2
// drains.
TEST_F(Countdown, TheNeedleGaugeFillsAndTurnsOverHalfTheMinutes) {
    make("my_hehe1", 5, 300);
    auto* gauge = static_cast<my_hehe1*>(countdown);
    run(60);
    EXPECT_FLOAT_EQ(gauge->time_delta, 2) << "5 / 2 truncated";
    EXPECT_NEAR(gauge->speed, 30, 0.1);
    EXPECT_NEAR(bar->fillAmount, 30.0f / 300, 1e-3);
    EXPECT_NEAR(gauge->KMHNeedleRotation, 30 * 1.5f, 0.2f);
}

struct HalfCase {
    int minutes;
    float timeDelta;
};
class TimeDelta : public Countdown, public ::testing::WithParamInterface<HalfCase> {};

// Integer halving with a floor of 1: 9 gives 4 and 3 gives 1, while 0 and 1 would give 0 and are
// raised to 1, which keeps the divisor of the elapsed time from being zero.
TEST_P(TimeDelta, IsHalfTheMinutesTruncatedOrOne) {
    make("my_hehe1", GetParam().minutes);
    frames(1, 0.02);
    EXPECT_FLOAT_EQ(countdown->time_delta, GetParam().timeDelta);
}

INSTANTIATE_TEST_SUITE_P(Table, TimeDelta,
                         ::testing::Values(HalfCase{0, 1}, HalfCase{1, 1}, HalfCase{2, 1}, HalfCase{3, 1},
                                           HalfCase{4, 2}, HalfCase{9, 4}));

TEST_F(Countdown, ADivisorOfZeroLeavesTheBar) {
    make("my_hehe1", 2, 0);
    run(10);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.5f);
}

// A running gauge of no minutes would fail the run at once; the text alone is the case.
TEST_F(Countdown, NoMinutesNeverTicksButStillBlinks) {
    make("my_hehe1", 0, 100, false);
    int shown = 0;
    run(1);
    for (int f = 0; f < 100; ++f) {  // two seconds
        frames(1, 0.02);
        // The blink switches the Text component on and off, not its object, so enabled is what
        // gets counted.
        shown += timeText->enabled();
    }
    EXPECT_EQ(timeText->text, "--:--") << "the scene's text stays";
    EXPECT_NEAR(shown, 2 * 20, 2) << "visible 0.4 s of every second";
}

// The first tick takes 6060 s to 6059, which is 100 minutes and 59 seconds; the minutes are padded
// to two digits but not cut to two.
TEST_F(Countdown, MinutesOfOneHundredOrMoreShowAllTheirDigits) {
    make("my_hehe1", 101);
    frames(1, 0.02);
    EXPECT_EQ(timeText->text, "100:59");
}
