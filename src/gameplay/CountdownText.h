#pragma once
// The blinking mm:ss text of a timed stage, counting down one second a tick from its gauge's minutes.
// It never ends the run; the gauge does. Shared by `timer` (over my_hehe1) and `timer2` (my_hehe2).
#include "platform/loop/sequence.h"
#include "platform/loop/time.h"
#include "platform/object/object.h"
#include "platform/ui/widgets.h"

// "mm:ss" of whole minutes and seconds, at least two digits each.
void showCountdown(zv::Text* text, float timeLeft, float& mins, float& secs);

template <class Gauge>
class CountdownText : public zv::Component {
  public:
    float timeLeft = 120;  // seconds
    zv::Ref<zv::Text> text;
    bool clock = false;  // a one-second tick is in progress
    float mins = 0, secs = 0;  // last shown
    zv::Ref<Gauge> he;

    void TimeOn() { zv::setEnabled(text, true); }
    void TimeOff() { zv::setEnabled(text, false); }

    void awake() override {
        if (Gauge* g = he.get()) timeLeft = static_cast<float>(g->TotalTime) * 60;
        // Shown 0.4 s of every second.
        invokeRepeating("TimeOn", 0.1f, 1);
        invokeRepeating("TimeOff", 0.5f, 1);
    }
    void update() override {
        if (!(timeLeft > 0) || clock) return;
        if (Gauge* g = he.get(); g && g->stopped()) return;  // the run has ended: the text stays
        clock = true;
        startSequence(Wait());
    }

  private:
    zv::Seq Wait() {
        timeLeft -= 1;
        showCountdown(text.get(), timeLeft, mins, secs);
        // The next tick starts on the frame after this wait ends: waiting that frame less keeps the
        // ticks a second apart, so the text reaches 00:00 when its gauge's minutes are up.
        double now = zv::Time::time();
        if (!ticking_) due_ = now;
        ticking_ = true;
        float late = static_cast<float>(now - due_);
        due_ += 1;
        co_await zv::wait(late < 1 ? 1 - late : 0);
        clock = false;
    }
    double due_ = 0;  // game time the current tick was due
    bool ticking_ = false;
};
