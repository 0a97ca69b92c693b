/*
 * Checks when the engine calls a component's hooks and for how long sequences, delayed calls,
 * handles and object searches keep working. Two test components do the recording: one writes its
 * hook calls to a global list shared by all its instances, the other keeps the steps its
 * coroutines reached in a list of its own. Objects come from JSON scenes or from direct creation,
 * frames are then stepped by count, and the lists and counters are compared with exact
 * expectations. At 60 frames a second the frame counts stand for game time, so changing a count
 * changes what a test proves. The last test needs no stepping and checks transform arithmetic
 * alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fixture.h"
#include "platform/loop/sequence.h"
#include "platform/object/object.h"
#include "platform/scene/registry.h"

using namespace zv;

namespace {
// One list for every Probe, so the order of calls between different objects can be compared. It
// outlives each test, so the fixture has to empty it.
std::vector<std::string> g_calls;

// Records its lifecycle calls as "name:call".
class Probe : public Component {
  public:
    std::string tag = "p";
    Ref<Object> other;
    int fixed = 0, updates = 0, hits = 0;
    void awake() override { g_calls.push_back(tag + ":awake"); }
    void onEnable() override { g_calls.push_back(tag + ":enable"); }
    void start() override { g_calls.push_back(tag + ":start"); }
    void update() override {
        ++updates;
        // Only the first update is logged, so a test can run many frames without flooding the
        // list; the counter still sees each one.
        if (updates == 1) g_calls.push_back(tag + ":update");
    }
    void fixedUpdate() override { ++fixed; }
    void onDisable() override { g_calls.push_back(tag + ":disable"); }
    void onDestroy() override { g_calls.push_back(tag + ":destroy"); }
    void Hit() { ++hits; }
    void HitBy(int n) { hits += n; }
};

class Sequencer : public Component {
  public:
    std::vector<std::string> steps;
    Seq twoWaits() {
        steps.push_back("begin");
        // Half a second is 30 frames at 60 a second. The three waits cover a timed wait, the next
        // frame and the end of the same frame.
        co_await zv::wait(0.5f);
        steps.push_back("half");
        co_await zv::wait(0);
        steps.push_back("next");
        co_await endOfFrame();
        steps.push_back("eof");
    }
    Seq selfStop() {
        steps.push_back("a");
        // The stop is asked for while this coroutine is still running, so the body carries on to
        // the wait below and is not resumed from there.
        stopAllSequences();
        co_await zv::wait(0);
        steps.push_back("never");
    }
    Seq forever() {
        for (;;) {
            // The wait comes before the push, so starting the sequence adds no tick and each later
            // frame adds one. Without a wait in the loop, startSequence would never return.
            co_await zv::wait(0);
            steps.push_back("tick");
        }
    }
};
}  // namespace

// The names given here are what scene JSON, sendMessage and invoke use to reach the members. A
// member left out cannot be set or called by name.
ZV_COMPONENT(Probe) {
    t.field("tag", &Probe::tag)
        .field("other", &Probe::other)
        .handler("Hit", &Probe::Hit)
        .handler("HitBy", &Probe::HitBy);
}
ZV_COMPONENT(Sequencer) {}

class Lifecycle : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_calls.clear();
    }
};

TEST_F(Lifecycle, WakeEnableThenStartBeforeFirstUpdateInCreationOrder) {
    build(R"({"objects": [
        {"name": "A", "components": [{"type": "Probe", "tag": "a"}]},
        {"name": "B", "components": [{"type": "Probe", "tag": "b"}]},
        {"name": "C", "active": false, "components": [{"type": "Probe", "tag": "c"}]}]})");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:awake", "a:enable", "b:awake", "b:enable"}));
    // Both starts come before either update: the frame finishes starting the new components before
    // it updates the first of them.
    frames(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:awake", "a:enable", "b:awake", "b:enable", "a:start",
                                                 "b:start", "a:update", "b:update"}));
    g_calls.clear();
    // The calls come from within setActive, before another frame runs, which is why no start is
    // expected yet.
    findByPath("C")->setActive(true);  // an inactive object wakes on its first activation
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c:awake", "c:enable"}));
}

TEST_F(Lifecycle, DisabledAndInactiveComponentsGetNoCallsAndDeactivationStopsSequences) {
    Object* o = Object::create("o");
    auto* p = o->addComponent<Probe>();
    auto* s = o->addComponent<Sequencer>();
    frames(1);
    s->startSequence(s->forever());
    p->setEnabled(false);
    frames(3);
    EXPECT_EQ(p->updates, 1);
    // Three ticks for three frames, while the disabled probe's count stayed at the 1 it had from
    // the first frame.
    EXPECT_EQ(s->steps.size(), 3u);  // disabling another component does not touch sequences
    o->setActive(false);
    frames(3);
    EXPECT_EQ(s->steps.size(), 3u);
    o->setActive(true);
    frames(3);
    EXPECT_EQ(s->steps.size(), 3u) << "a stopped sequence stays stopped";
}

TEST_F(Lifecycle, FixedStepsAreFiftyASecondAndNoneAtTimeScaleZero) {
    auto* p = Object::create("o")->addComponent<Probe>();
    frames(60);
    EXPECT_EQ(p->fixed, 50);
    Time::setTimeScale(0);
    frames(30);
    EXPECT_EQ(p->fixed, 50);
    Time::setTimeScale(1);
    // At 0.02 s a step, 1/3 s holds 16.67 steps, so 16 whole ones run and 50 + 16 = 66.
    engine->frame(5.0);  // a long hitch is clamped to 1/3 s: 16 steps, not 250
    EXPECT_EQ(p->fixed, 66);
}

TEST_F(Lifecycle, SequencesRunToTheFirstWaitAtOnceAndCountGameTime) {
    auto* s = Object::create("o")->addComponent<Sequencer>();
    frames(1);
    s->startSequence(s->twoWaits());
    EXPECT_EQ(s->steps, (std::vector<std::string>{"begin"}));
    frames(29);  // 29 frames = 0.483 s
    EXPECT_EQ(s->steps.size(), 1u);
    Time::setTimeScale(0);
    frames(100);
    EXPECT_EQ(s->steps.size(), 1u) << "waits are frozen at time scale 0";
    Time::setTimeScale(1);
    // The 30th counted frame reaches 0.5 s; the 100 frames at scale zero added nothing to the
    // wait.
    frames(1);
    EXPECT_EQ(s->steps.back(), "half");
    frames(1);
    EXPECT_EQ(s->steps, (std::vector<std::string>{"begin", "half", "next", "eof"}))
        << "wait 0 is the next frame; end of frame the same frame";
}

TEST_F(Lifecycle, ThreeSecondsAtSixtyFramesAreExactlyOneHundredEightyFrames) {
    auto* s = Object::create("o")->addComponent<Sequencer>();
    frames(1);
    bool done = false;
    // The coroutine reads its captures through the lambda object, so the lambda is kept in a named
    // local that lives until the sequence has ended. A temporary would leave the captures dangling
    // at the first wait.
    auto seq = [&]() -> Seq {
        co_await zv::wait(3);
        done = true;
    };
    s->startSequence(seq());
    // 180 steps of 1/60 s must add up to 3 s with no rounding drift, which would end the wait a
    // frame early or late.
    frames(179);
    EXPECT_FALSE(done);
    frames(1);
    EXPECT_TRUE(done);
}

TEST_F(Lifecycle, StopAllFromInsideASequenceEndsItAtItsNextWait) {
    auto* s = Object::create("o")->addComponent<Sequencer>();
    s->startSequence(s->selfStop());
    frames(3);
    EXPECT_EQ(s->steps, (std::vector<std::string>{"a"}));
}

TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrameAndHandlesReadMissing) {
    Object* o = Object::create("o");
    o->addComponent<Probe>()->tag = "x";
    Object* child = Object::create("child");
    child->transform().setParent(&o->transform());
    Ref<Object> ro = o, rc = child;
    Ref<Probe> rp = o->getComponent<Probe>();
    frames(1);
    destroy(o);
    // destroy only marks the object, so the handle still reads as present until the next frame has
    // run.
    EXPECT_TRUE(ro);
    frames(1);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rc) << "children go with their parent";
    EXPECT_FALSE(rp);
    EXPECT_EQ(g_calls.back(), "x:destroy");
    Object* reuse = Object::create("new");  // may take the freed slot: the old handle must not see it
    EXPECT_FALSE(ro);
    EXPECT_TRUE(Ref<Object>(reuse));
}

TEST_F(Lifecycle, DelayedDestroyCountsGameTime) {
    Ref<Object> o = Object::create("o");
    destroy(o.get(), 0.5f);
    // Thirty frames make 0.5 s, yet the object is still there after them; it goes in the 31st.
    frames(30);
    EXPECT_TRUE(o);
    frames(1);
    EXPECT_FALSE(o);
}

TEST_F(Lifecycle, InstantiateCopiesFieldsAndRemapsReferencesIntoTheCopy) {
    auto roots = build(R"({"objects": [
        {"name": "Outside"},
        {"name": "T", "tag": "coin", "components": [{"type": "Probe", "tag": "t", "other": {"ref": "T/Kid"}}],
         "children": [{"name": "Kid", "position": [0, 1, 0],
                       "components": [{"type": "Probe", "tag": "k", "other": {"ref": "Outside"}}]}]}]})");
    // The roots come back in the order of the JSON: Outside is 0 and T is 1.
    Object* t = roots[1];
    g_calls.clear();
    Object* copy = instantiate(*t, Vec3{5, 0, 0}, Quat::identity());
    // The tags read t and k, not the default p, so the fields are copied before awake runs, and
    // the parent wakes before its child.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"t:awake", "t:enable", "k:awake", "k:enable"}))
        << "the copy wakes at once";
    EXPECT_EQ(copy->tag(), "coin");
    Object* kid = &copy->transform().find("Kid")->object();
    EXPECT_EQ(copy->getComponent<Probe>()->other.get(), kid);
    EXPECT_EQ(kid->getComponent<Probe>()->other.get(), roots[0]) << "references out of the copy stay";
    // Kid's local (0, 1, 0) under a copy placed at (5, 0, 0) gives (5, 1, 0) in the world.
    EXPECT_FLOAT_EQ(kid->transform().position().x, 5);
    EXPECT_FLOAT_EQ(kid->transform().position().y, 1);
}

TEST_F(Lifecycle, MessagesAndInvokesCallHandlersByName) {
    Object* o = Object::create("o");
    auto* p = o->addComponent<Probe>();
    EXPECT_TRUE(o->sendMessage("Hit"));
    EXPECT_TRUE(o->sendMessage("HitBy", 3));
    EXPECT_FALSE(o->sendMessage("Nobody"));
    // One from Hit and three from HitBy; the unknown name added nothing.
    EXPECT_EQ(p->hits, 4);
    frames(1);
    p->invokeRepeating("Hit", 0.5f, 0.25f);
    p->setEnabled(false);  // delayed calls keep firing on a disabled component
    // 30 frames reach the first call at 0.5 s (4 + 1 = 5), and 15 more reach the repeat 0.25 s
    // later.
    frames(30);
    EXPECT_EQ(p->hits, 5);
    frames(15);
    EXPECT_EQ(p->hits, 6);
    p->cancelInvoke();
    frames(60);
    EXPECT_EQ(p->hits, 6);
    p->invoke("Hit", 0.1f);
    frames(10);
    EXPECT_EQ(p->hits, 7);
    EXPECT_FALSE(p->isInvoking()) << "a period of 0 runs once";
}

TEST_F(Lifecycle, FindSeesActiveObjectsOnly) {
    build(R"({"objects": [{"name": "On", "tag": "enemy"}, {"name": "Off", "tag": "enemy", "active": false},
                           {"name": "P", "children": [{"name": "Deep", "tag": "mine"}]}]})");
    EXPECT_NE(find("On"), nullptr);
    EXPECT_EQ(find("Off"), nullptr);
    EXPECT_NE(findByPath("Off"), nullptr) << "paths reach inactive objects";
    std::vector<Object*> all;
    findAllWithTag("enemy", all);
    EXPECT_EQ(all.size(), 1u);
    findByPath("P")->setActive(false);
    EXPECT_EQ(findWithTag("mine"), nullptr) << "an inactive parent hides its children";
}

TEST(Transform, ParentingKeepsWorldPlacementAndLocalAxesMove) {
    // There is no fixture here, so the test makes its own engine before the first object.
    Engine e;
    Object* a = Object::create("a");
    Object* b = Object::create("b");
    a->transform().setPosition({10, 0, 0});
    a->transform().setRotation(Quat::euler(0, 90, 0));
    b->transform().setPosition({10, 0, 5});
    b->transform().setParent(&a->transform());
    EXPECT_NEAR(b->transform().position().z, 5, 1e-4);
    EXPECT_NEAR(b->transform().localPosition().x, -5, 1e-4)
        << "world +z is the parent's local -x after a 90° yaw";
    a->transform().translate({0, 0, 1});  // self space: forward is world +x now
    EXPECT_NEAR(a->transform().position().x, 11, 1e-4);
    EXPECT_NEAR(b->transform().position().x, 11, 1e-4);
    b->transform().setParent(nullptr);
    EXPECT_NEAR(b->transform().position().z, 5, 1e-4);
    Object* c = Object::create("c");
    // c sits on the pivot, so this turns it without moving it. The same call from (0, 0, 2) below
    // swings it to (2, 0, 0).
    c->transform().rotateAround({0, 0, 0}, {0, 1, 0}, 90);
    c->transform().setPosition({0, 0, 2});
    c->transform().rotateAround({0, 0, 0}, {0, 1, 0}, 90);
    EXPECT_NEAR(c->transform().position().x, 2, 1e-4);
    c->transform().lookAt({0, 0, 10});
    // From (2, 0, 0) to (0, 0, 10) is (-2, 0, 10), whose length is the square root of 4 + 100. The
    // turns made before do not matter, since lookAt sets the facing outright.
    EXPECT_NEAR(c->transform().forward().x, -2 / std::sqrt(104.0f), 1e-4);
}
