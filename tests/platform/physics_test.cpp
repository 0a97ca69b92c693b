/*
 * Runs small scenes of box colliders through the engine with physics installed and checks which
 * contact callbacks, ray hits, motions and errors come out. A scene is built from objects carrying
 * a listener component that counts or balances callbacks; steps() then advances the engine by
 * frames of one fixed step, and the test compares the counts with numbers worked out from sizes
 * and speeds. Ray tests query the world directly, often with no step in between. The listeners
 * differ in purpose: some count, one writes a timeline, some change the scene from inside a
 * callback. The last test hashes the final poses of a long simulation, so it depends on every bit
 * of the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/object/engine.h"
#include "platform/object/object.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_manager.h"

using namespace zv;

namespace {

// Frame time in seconds. The tests rely on one frame of this length running exactly one fixed
// step: 60 frames must give a 60-character timeline, and n frames of an existing contact must give
// n stays.
constexpr double kStep = 0.02;

// Counts every contact callback its object hears, and who the other side was.
class Recorder : public Component {
  public:
    // Plain running totals that are never reset, so a test that goes through several phases
    // compares against sums or keeps an earlier value.
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
    std::vector<std::string> others;  // "enter:Name" for every enter, trigger or collision
    // Copy of the latest enter or stay. An exit leaves it alone, so it still describes the touch
    // after the contact has ended.
    Collision lastCollision;

    void onTriggerEnter(Collider& c) override {
        // The collider's own object is named here, not that of the body it belongs to, which lets
        // a test tell the parts of a compound body apart.
        ++triggerEnter;
        others.push_back("enter:" + c.object().name());
    }
    void onTriggerStay(Collider&) override { ++triggerStay; }
    void onTriggerExit(Collider&) override { ++triggerExit; }
    void onCollisionEnter(Collision& c) override {
        ++collisionEnter;
        lastCollision = c;
        others.push_back("enter:" + c.collider->object().name());
    }
    void onCollisionStay(Collision& c) override {
        ++collisionStay;
        lastCollision = c;
    }
    void onCollisionExit(Collision&) override { ++collisionExit; }
    // Trigger and collision counts added together, for checks that no contact of either sort was
    // heard.
    int enters() const { return triggerEnter + collisionEnter; }
    int exits() const { return triggerExit + collisionExit; }
};

// The order matters: kindName uses the enumerator's value as a column index, so a new or moved
// entry needs the same change in its table.
enum class Kind { Static, Kinematic, Dynamic };

struct Role {
    Kind kind;
    bool trigger;
};

const char* kindName(Role s) {
    // Rows are picked by the trigger flag (false is 0, true is 1) and columns by Kind. For example
    // {Dynamic, true} reads names[1][2], "DynamicTrigger".
    static const char* names[2][3] = {{"Static", "Kinematic", "Dynamic"},
                                      {"StaticTrigger", "KinematicTrigger", "DynamicTrigger"}};
    return names[s.trigger][static_cast<int>(s.kind)];
}

// Fixture holding one engine. GoogleTest builds a new fixture object for each test, so no bodies
// or contacts carry over from one test to the next.
class PhysicsWorld : public ::testing::Test {
  protected:
    // Physics goes in before any test body creates an object. A derived fixture that overrides
    // this must call it before building its own scene.
    void SetUp() override { installPhysics(engine); }

    void steps(int n) {
        for (int i = 0; i < n; ++i)
            engine.frame(kStep);
    }

    // A box of the given kind; dynamic ones float (no gravity) unless told otherwise.
    Object* box(const std::string& name, Vec3 pos, Role role, Vec3 size = Vec3::one()) {
        Object* o = Object::create(name);
        o->transform().setPosition(pos);
        // A static box is simply a collider with no Rigidbody, so body() must not be called on
        // one: it dereferences the lookup without a check.
        if (role.kind != Kind::Static) {
            auto* rb = o->addComponent<Rigidbody>();
            rb->isKinematic = role.kind == Kind::Kinematic;
            rb->useGravity = false;
        }
        auto* c = o->addComponent<BoxCollider>();
        // Full edge lengths, not half extents: the default one-metre box reaches 0.5 m either side
        // of its centre.
        c->size = size;
        c->isTrigger = role.trigger;
        // Boxes made here carry a Recorder, so rec() works on them. Objects made with
        // Object::create directly have none unless the test adds it.
        o->addComponent<Recorder>();
        return o;
    }
    static Recorder& rec(Object* o) { return *o->getComponent<Recorder>(); }
    static Rigidbody& body(Object* o) { return *o->getComponent<Rigidbody>(); }

    Engine engine;
};

// ---- which pairs report ----

struct PairCase {
    // The two roles are unordered: the table lists a pair once, and the test expects the same
    // callbacks on both sides.
    Role a, b;
    bool triggers;  // trigger callbacks expected on both sides
    bool collisions;  // collision callbacks expected on both sides
};

// Short names for the six roles, to keep the table of pairs readable. A trailing t marks a
// trigger.
const Role S{Kind::Static, false}, St{Kind::Static, true}, K{Kind::Kinematic, false},
    Kt{Kind::Kinematic, true}, D{Kind::Dynamic, false}, Dt{Kind::Dynamic, true};

class PhysicsPairs : public PhysicsWorld, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PhysicsPairs, ReportOnlyTheConventionalPairs) {
    const PairCase& p = GetParam();
    Object* a = box("A", {0, 0, 0}, p.a);
    // Unit boxes offset by 0.5 and 0.2 overlap by 0.5 m in x, 0.8 m in y and 1 m in z, so the very
    // first step has a contact to report or to ignore.
    Object* b = box("B", {0.5f, 0.2f, 0}, p.b);
    steps(1);
    for (Object* o : {a, b}) {
        SCOPED_TRACE(o->name());
        // Both counters are checked in all cases, so a trigger pair that also raised a collision
        // would fail, and so would the reverse.
        EXPECT_EQ(rec(o).triggerEnter, p.triggers ? 1 : 0);
        EXPECT_EQ(rec(o).collisionEnter, p.collisions ? 1 : 0);
    }
}

// All 21 unordered pairs of the six roles, a role with itself included. They follow two rules: if
// either side is a trigger, the pair reports trigger callbacks when at least one side has a body;
// if both are solid, it reports collisions when at least one is dynamic. So K with K is silent,
// while K with D collides.
INSTANTIATE_TEST_SUITE_P(AllKinds, PhysicsPairs,
                         ::testing::Values(PairCase{S, S, false, false}, PairCase{S, St, false, false},
                                           PairCase{S, K, false, false}, PairCase{S, Kt, true, false},
                                           PairCase{S, D, false, true}, PairCase{S, Dt, true, false},
                                           PairCase{St, St, false, false}, PairCase{St, K, true, false},
                                           PairCase{St, Kt, true, false}, PairCase{St, D, true, false},
                                           PairCase{St, Dt, true, false}, PairCase{K, K, false, false},
                                           PairCase{K, Kt, true, false}, PairCase{K, D, false, true},
                                           PairCase{K, Dt, true, false}, PairCase{Kt, Kt, true, false},
                                           PairCase{Kt, D, true, false}, PairCase{Kt, Dt, true, false},
                                           PairCase{D, D, false, true}, PairCase{D, Dt, true, false},
                                           PairCase{Dt, Dt, true, false}),
                         [](const auto& info) {
                             // Gives names such as "Static_KinematicTrigger". GoogleTest needs
                             // these unique and made of letters, digits and underscores.
                             return std::string(kindName(info.param.a)) + "_" + kindName(info.param.b);
                         });

// ---- enter, stay, exit ----

// Records, step by step, what one side heard: 'E'nter, 'S'tay, 'X' exit, '.' nothing.
class Timeline : public Component {
  public:
    std::string line;
    // Opens a new slot for the step. Contact callbacks arrive later in the same step and overwrite
    // the dot, so a step with no contact keeps it.
    void fixedUpdate() override { line += '.'; }
    void put(char c) {
        // The first event of a step replaces its dot; a second one in the same step is appended,
        // which makes the line longer than the number of steps and so fails a comparison.
        if (!line.empty() && line.back() == '.')
            line.back() = c;
        else
            line += c;
    }
    void onTriggerEnter(Collider&) override { put('E'); }
    void onTriggerStay(Collider&) override { put('S'); }
    void onTriggerExit(Collider&) override { put('X'); }
    void onCollisionEnter(Collision&) override { put('E'); }
    void onCollisionStay(Collision&) override { put('S'); }
    void onCollisionExit(Collision&) override { put('X'); }
};

TEST_F(PhysicsWorld, ABodyPassingThroughATriggerEntersOnceStaysEveryStepAndExitsOnce) {
    Object* gate = box("Gate", {0, 0, 0}, St);
    Object* car = box("Car", {-3.05f, 0, 0}, D);
    // The start at -3.05 puts positions at odd multiples of 0.05, so the car is never exactly at
    // the limits -1 and 1, where rounding would decide the outcome.
    body(car).setVelocity({5, 0, 0});  // 0.1 m a step: overlapping while x is in (-1, 1), 20 steps
    auto* seen = gate->addComponent<Timeline>();
    rec(car).setEnabled(false);  // contacts reach disabled components too
    steps(60);
    // Contacts are found from where the step begins. Step 22 begins at -3.05 + 21 * 0.1 = -0.95,
    // the first overlap, and step 41 at 0.95, the last one. That gives 21 quiet steps, one enter,
    // 19 stays, the exit in step 42 and 18 quiet steps: 60 in all.
    std::string expected = std::string(21, '.') + "E" + std::string(19, 'S') + "X" + std::string(18, '.');
    EXPECT_EQ(seen->line, expected);
    EXPECT_EQ(rec(car).triggerEnter, 1);
    EXPECT_EQ(rec(car).triggerStay, 19);
    EXPECT_EQ(rec(car).triggerExit, 1);
    // One side is a trigger, so neither side may hear a collision.
    EXPECT_EQ(rec(gate).collisionEnter + rec(car).collisionEnter, 0);
}

TEST_F(PhysicsWorld, ABoxRestingOnTheFloorCollidesOnceThenStaysEveryStepUntilLifted) {
    Object* floor = box("Floor", {0, -0.5f, 0}, S, {20, 1, 20});
    // The floor's top is at y = 0 and the crate's underside starts at 0.1, so the crate has a
    // short fall before the first contact.
    Object* crate = box("Crate", {0, 0.6f, 0}, D);
    body(crate).useGravity = true;
    steps(100);
    EXPECT_EQ(rec(crate).collisionEnter, 1);
    EXPECT_EQ(rec(floor).collisionEnter, 1);
    // Falling 0.1 m takes about 0.14 s, some 7 or 8 steps of the 100. The bound of 85 leaves slack
    // for the exact landing step but none for a contact that flickers.
    EXPECT_GT(rec(crate).collisionStay, 85);
    EXPECT_EQ(rec(crate).collisionStay, rec(floor).collisionStay);
    EXPECT_EQ(rec(crate).collisionExit, 0);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);  // resting on the top face
    // The crate's side: the floor pushes it up, and the other object is the floor.
    EXPECT_EQ(rec(crate).lastCollision.object, floor);
    EXPECT_GT(rec(crate).lastCollision.normal.y, 0.99f);
    EXPECT_NEAR(rec(crate).lastCollision.point.y, 0, 0.05f);

    // Kept so that the last check can show that the step with the exit adds no further stay.
    int stays = rec(crate).collisionStay;
    crate->transform().setPosition({0, 5, 0});  // a move through the transform takes it away
    steps(1);
    EXPECT_EQ(rec(crate).collisionExit, 1);
    EXPECT_EQ(rec(floor).collisionExit, 1);
    EXPECT_EQ(rec(crate).collisionStay, stays);
}

// A way to end the contact of a body sitting in a trigger, done to the body.
struct Ending {
    const char* name;
    // A plain function pointer; the lambdas in the table convert to it because they capture
    // nothing.
    void (*end)(Object* mover);
    bool moverHearsExit;  // a destroyed object's components are gone by the time anyone could look
    int staysBefore;  // a destroy waits for the end of the frame, so that frame's step still stays
};

class PhysicsEndings : public PhysicsWorld, public ::testing::WithParamInterface<Ending> {};

TEST_P(PhysicsEndings, SendOneExitAndNothingAfter) {
    // The 4 m zone surrounds the 1 m mover, which has no gravity or velocity, so nothing but the
    // chosen ending can break the contact.
    Object* zone = box("Zone", {0, 0, 0}, St, {4, 4, 4});
    Object* mover = box("Mover", {0, 0, 0}, D);
    steps(3);
    // These are assertions that stop the test: the later totals build on one enter in step 1 and
    // stays in steps 2 and 3.
    ASSERT_EQ(rec(zone).triggerEnter, 1);
    ASSERT_EQ(rec(zone).triggerStay, 2);
    GetParam().end(mover);
    steps(5);
    EXPECT_EQ(rec(zone).triggerExit, 1);
    // For "Destroyed" this is 2 + 1: the object is still there for the next step, which sends a
    // third stay, and the exit follows. For "Deactivated" it is 2 + 0.
    EXPECT_EQ(rec(zone).triggerStay, 2 + GetParam().staysBefore);
    EXPECT_EQ(rec(zone).triggerEnter, 1);
    // When the object itself was destroyed, mover no longer points to a live object, so it must
    // not be read here.
    if (GetParam().moverHearsExit) {
        EXPECT_EQ(rec(mover).triggerExit, 1);
        EXPECT_EQ(rec(mover).triggerStay, 2 + GetParam().staysBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PhysicsEndings,
    ::testing::Values(
        Ending{"Destroyed", [](Object* o) { destroy(o); }, false, 1},
        Ending{"Deactivated", [](Object* o) { o->setActive(false); }, true, 0},
        Ending{"ColliderSwitchedOff", [](Object* o) { o->getComponent<BoxCollider>()->setEnabled(false); },
               true, 0},
        Ending{"ColliderDestroyed", [](Object* o) { destroy(o->getComponent<BoxCollider>()); }, true, 1},
        // Without its body the mover is a static box, and a static trigger ignores it.
        Ending{"BodyDestroyed", [](Object* o) { destroy(o->getComponent<Rigidbody>()); }, true, 1},
        Ending{"ParentDeactivated",
               [](Object* o) {
                   // The mover's own active flag is not touched. It leaves the world because an
                   // ancestor is switched off, and that must end the contact just as its own
                   // deactivation does.
                   Object* p = Object::create("Parent");
                   o->transform().setParent(&p->transform());
                   p->setActive(false);
               },
               true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsWorld, AReactivatedObjectEntersAgain) {
    Object* zone = box("Zone", {0, 0, 0}, St, {4, 4, 4});
    Object* mover = box("Mover", {0, 0, 0}, D);
    steps(2);
    mover->setActive(false);
    EXPECT_EQ(rec(zone).triggerExit, 1);  // at once: the object is out of the world now
    steps(2);
    mover->setActive(true);
    steps(2);
    EXPECT_EQ(rec(zone).triggerEnter, 2);
    // One stay from each visit: the two steps before the deactivation give enter and stay, and so
    // do the two after the return. The two steps in between add nothing.
    EXPECT_EQ(rec(zone).triggerStay, 2);
    EXPECT_EQ(rec(zone).triggerExit, 1);
}

// Ends contacts from inside a callback.
class Remover : public Component {
  public:
    // The modes differ in timing: destroy() takes effect at the end of the frame, while
    // setActive(false) takes the object out at once, in the middle of the callbacks being handed
    // out.
    enum Mode { DestroyOther, DeactivateOther, DeactivateSelf } mode = DestroyOther;
    void onTriggerEnter(Collider& other) override {
        switch (mode) {
            case DestroyOther:
                destroy(&other.object());
                break;
            case DeactivateOther:
                other.object().setActive(false);
                break;
            case DeactivateSelf:
                object().setActive(false);
                break;
        }
    }
};

TEST_F(PhysicsWorld, CallbacksMayDestroyOrDeactivateEitherSide) {
    for (auto mode : {Remover::DestroyOther, Remover::DeactivateOther, Remover::DeactivateSelf}) {
        SCOPED_TRACE(mode);
        Object* zone = box("Zone", {0, 0, 0}, St, {4, 4, 4});
        zone->addComponent<Remover>()->mode = mode;
        // The movers span -1.5 to -0.5 and 0.5 to 1.5: both lie inside the zone, with a gap of 1 m
        // between them. So there are two pairs, each with the zone, and none between the movers.
        Object* first = box("First", {-1, 0, 0}, D);
        Object* second = box("Second", {1, 0, 0}, D);
        Ref<Object> all[] = {zone, first, second};  // weak: DestroyOther frees the movers
        steps(1);
        // Safe to hold as a reference for the whole round: in no mode is the zone destroyed before
        // the clean-up below, only deactivated.
        Recorder& z = rec(zone);
        // When the zone switches itself off on the first enter, the second is not delivered. In
        // the other modes the zone stays in place and hears both.
        EXPECT_EQ(z.triggerEnter, mode == Remover::DeactivateSelf ? 1 : 2);
        EXPECT_EQ(z.triggerStay, 0);
        if (mode == Remover::DeactivateOther) {
            // Each mover heard its enter, then its exit once it was out of the world.
            EXPECT_EQ(rec(first).triggerEnter, 1);
            // The exit comes within the same step as the enter, since the mover was deactivated
            // from inside the enter callback.
            EXPECT_EQ(rec(first).triggerExit, 1);
            EXPECT_EQ(rec(second).triggerExit, 1);
            EXPECT_EQ(z.triggerExit, 2);
        }
        if (mode == Remover::DeactivateSelf) {
            // The zone left before the second pair's enter ran: that pair never began, so it owes no exit.
            EXPECT_EQ(rec(first).triggerEnter, 1);
            EXPECT_EQ(rec(first).triggerExit, 1);
            // Relies on the pair with First being handled before the pair with Second, in the
            // order the movers were made.
            EXPECT_EQ(rec(second).enters() + rec(second).exits(), 0);
            EXPECT_EQ(z.triggerExit, 1);
        }
        steps(3);
        EXPECT_EQ(z.triggerStay, 0);
        if (mode == Remover::DestroyOther) {
            // Both movers were destroyed in the first step's callbacks, and the zone still gets
            // one exit for each.
            EXPECT_EQ(z.triggerExit, 2);  // at the end of the first frame
        }
        // Refs to movers that were already freed test false, so nothing is destroyed twice.
        for (Ref<Object>& o : all)
            if (o) destroy(o.get());
        // Lets the pending destroys happen, so the next mode does not start with leftovers
        // overlapping the new zone.
        steps(1);
    }
}

// Hears enters and exits, and has no stay handler: the world skips it for stays.
class EnterExitOnly : public Component {
  public:
    // Trigger and collision events share the counters, so the same component serves both values of
    // the test parameter.
    int enters = 0, exits = 0;
    void onTriggerEnter(Collider&) override { ++enters; }
    void onTriggerExit(Collider&) override { ++exits; }
    void onCollisionEnter(Collision&) override { ++enters; }
    void onCollisionExit(Collision&) override { ++exits; }
};

// Its stay handlers come from its base class.
class InheritedRecorder : public Recorder {};

class PhysicsStayListeners : public PhysicsWorld, public ::testing::WithParamInterface<bool> {};

TEST_P(PhysicsStayListeners, StaysReachOnlyTheirHandlersWhileEntersAndExitsReachAll) {
    const bool trigger = GetParam();
    Object* ground = box("Ground", {0, -0.5f, 0}, {Kind::Static, trigger}, {20, 1, 20});
    // The crate's underside is at -0.05, already 5 cm inside the ground, so the contact exists
    // from the first step whether the ground is solid or a trigger.
    Object* crate = box("Crate", {0, 0.45f, 0}, D);  // resting on the floor, or sunk in the zone
    // A solid ground needs gravity to keep the crate pressed against it. A trigger would not hold
    // it up, so there the crate floats where it was put.
    body(crate).useGravity = !trigger;
    auto* plainGround = ground->addComponent<EnterExitOnly>();
    auto* plainCrate = crate->addComponent<EnterExitOnly>();
    auto* inherited = crate->addComponent<InheritedRecorder>();
    steps(30);
    for (EnterExitOnly* c : {plainGround, plainCrate}) {
        EXPECT_EQ(c->enters, 1);
        EXPECT_EQ(c->exits, 0);
    }
    const int stays = trigger ? inherited->triggerStay : inherited->collisionStay;
    // 30 steps less the one that sent the enter. The stays must arrive through an inherited
    // override, and with listeners lacking a stay handler on the same object.
    EXPECT_EQ(stays, 29);
    EXPECT_EQ(trigger ? rec(ground).triggerStay : rec(ground).collisionStay, 29);
    // Lifts the crate clear of the ground, so both listeners without a stay handler must still
    // hear the end of a contact whose stays they never got.
    crate->transform().setPosition({0, 10, 0});
    steps(1);
    for (EnterExitOnly* c : {plainGround, plainCrate})
        EXPECT_EQ(c->exits, 1);
    EXPECT_EQ(trigger ? inherited->triggerExit : inherited->collisionExit, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PhysicsStayListeners, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Trigger" : "Collision"; });

TEST_F(PhysicsWorld, AStayHandlerAddedToAContactNoOneHeardHearsTheNextStay) {
    for (bool trigger : {true, false}) {
        SCOPED_TRACE(trigger);
        // No stay handler on either side: the world hands out no stays for the pair.
        Object* ground = Object::create("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        auto* shape = ground->addComponent<BoxCollider>();
        shape->size = {20, 1, 20};
        shape->isTrigger = trigger;
        Object* crate = Object::create("Crate");
        crate->transform().setPosition({0, 0.45f, 0});
        crate->addComponent<Rigidbody>()->useGravity = !trigger;
        crate->addComponent<BoxCollider>();
        // The contact opens here with nobody listening. Both later listeners join it half way and
        // so get stays without an enter of their own.
        steps(3);
        auto* late = crate->addComponent<Recorder>();  // on the body's side
        steps(2);
        // Two steps, two stays: the handler must be noticed from the first step after it was
        // added, although the pair had been skipped until then.
        EXPECT_EQ(trigger ? late->triggerStay : late->collisionStay, 2);
        auto* later = ground->addComponent<Recorder>();  // and on the other side
        steps(2);
        EXPECT_EQ(trigger ? later->triggerStay : later->collisionStay, 2);
        // Clears the scene between the two modes; the step after it carries out the destroys.
        destroy(ground);
        destroy(crate);
        steps(1);
    }
}

// ---- moving through the transform ----

// Moves its object through the transform in every frame update, as the player's vehicle does.
class Driver : public Component {
  public:
    // World-space distance per frame, not per second. With one step per frame, 0.25 m amounts to
    // 0.25 / 0.02 = 12.5 m/s.
    Vec3 perFrame;
    void update() override { transform().translate(perFrame, Space::World); }
};

TEST_F(PhysicsWorld, AKinematicBodyMovedByItsTransformEntersAndLeavesATrigger) {
    Object* coin = box("Coin", {0, 0, 0}, St);
    Object* player = box("Player", {0, 0, -10}, K, {2, 1, 4});
    Object* nose = box("Nose", {0, 0, 5}, St);  // a trigger child rides along with the body
    // Passing false keeps the local position, so z = 5 is now measured from the player: the nose
    // moves from world z = 5 to -10 + 5 = -5.
    nose->transform().setParent(&player->transform(), false);
    player->addComponent<Driver>()->perFrame = {0, 0, 0.25f};  // 12.5 m/s
    steps(10);  // the nose's front at z = -10 + 5.5 + 10 * 0.25 = -2: not there yet
    EXPECT_EQ(rec(coin).triggerEnter, 0);
    // After 60 frames the player is at -10 + 60 * 0.25 = 5 with its back at 3, past the coin's far
    // face at 0.5, so both the nose and the body have come and gone.
    steps(50);
    // The nose has no Rigidbody of its own. It counts as part of the player's kinematic body,
    // which is why it reports against a static trigger at all.
    EXPECT_EQ(rec(coin).triggerEnter, 2);  // the nose, then the body
    EXPECT_EQ(rec(coin).triggerExit, 2);
    EXPECT_EQ(rec(player).triggerEnter, 2);  // the body object hears its child's contacts too
    EXPECT_EQ(rec(nose).triggerEnter, 1);
    EXPECT_EQ(rec(coin).others, (std::vector<std::string>{"enter:Nose", "enter:Player"}));
    // The body was moved by its transform and never given a velocity, so this value must come from
    // the distance covered per step: 0.25 m in 0.02 s.
    EXPECT_NEAR(body(player).velocity().z, 12.5f, 1e-3f);  // how fast the transform moved it
}

TEST_F(PhysicsWorld, MovingAParentMovesItsChildCollidersForTheNextQuery) {
    Object* rack = Object::create("Rack");
    Object* sign = box("Sign", {0, 0, 0}, S);
    sign->transform().setParent(&rack->transform(), false);
    sign->transform().setLocalPosition({0, 0, 10});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    // The sign's centre is at z = 10 and its near face half a metre closer. No step has run in
    // this test, so a query alone must pick up new colliders and moves.
    EXPECT_FLOAT_EQ(hit.distance, 9.5f);
    rack->transform().setPosition({0, 0, 20});  // no step in between
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_FLOAT_EQ(hit.distance, 29.5f);
    rack->transform().setRotation(Quat::euler(0, 90, 0));  // the child swings round to +x
    // The old place on the z axis must be empty. With the rack at z = 20, the sign is now at (10,
    // 0, 20), where the next ray finds its near face at 9.5.
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 100));
    ASSERT_TRUE(Physics::raycast({0, 0, 20}, {1, 0, 0}, 100, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    EXPECT_EQ(hit.object, sign);
}

TEST_F(PhysicsWorld, FieldChangesTakeEffectAtTheNextStep) {
    Object* zone = box("Zone", {0, 0, 0}, St);
    Object* puck = box("Puck", {3, 0, 0}, D);
    steps(2);
    EXPECT_EQ(rec(puck).enters(), 0);
    // The puck spans x = 2.5 to 3.5. The zone used to end at 0.5 and now ends at 3.5, so they
    // overlap without either having moved.
    zone->getComponent<BoxCollider>()->size = {7, 1, 1};  // now reaches x = 3.5
    steps(1);
    EXPECT_EQ(rec(puck).triggerEnter, 1);
    zone->getComponent<BoxCollider>()->isTrigger = false;  // the same overlap, now between solids
    steps(1);
    // A change of kind closes the old contact before it opens the new one: the trigger exit and
    // the collision enter both come in the same step.
    EXPECT_EQ(rec(puck).triggerExit, 1);
    EXPECT_EQ(rec(puck).collisionEnter, 1);
    body(puck).isKinematic = true;  // kinematic against static: nothing to report
    steps(1);
    EXPECT_EQ(rec(puck).collisionExit, 1);
    Vec3 at = puck->transform().position();
    body(puck).isKinematic = false;
    body(puck).useGravity = true;
    steps(10);
    // Ten steps of free fall would be about 0.2 m. Half of that is enough to show that the body is
    // dynamic again and feels gravity.
    EXPECT_LT(puck->transform().position().y, at.y - 0.1f);
}

TEST_F(PhysicsWorld, CollidersRegroupWhenBodiesComeAndGoOrParentsChange) {
    box("Floor", {0, -0.5f, 0}, S, {40, 1, 40});
    Object* crate = box("Crate", {0, 3, 0}, S);
    steps(5);
    EXPECT_EQ(crate->transform().position().y, 3);  // a static box stays where it is
    auto* rb = crate->addComponent<Rigidbody>();  // its collider becomes the body's
    // The new body falls under gravity without being told to. Dropping 2.5 m takes about 0.7 s,
    // some 36 steps, so 80 leave time to settle.
    steps(80);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(rec(crate).collisionEnter, 1);
    EXPECT_EQ(crate->getComponent<BoxCollider>()->attachedRigidbody(), rb);

    Object* flag = box("Flag", {0, 0.5f, 10}, S);  // static until put under the crate
    // The flag keeps its world position here, as the ray below shows: it meets a face at z = 10.5,
    // which is 9.5 from its start at z = 20.
    flag->transform().setParent(&crate->transform());
    rb->useGravity = false;
    rb->setVelocity({5, 0, 0});
    steps(10);  // 1 m along x
    RaycastHit hit;
    // Aimed at x = 1, where the flag is once the crate has carried it 10 * 0.02 * 5 = 1 m. The
    // flag's owner is now the crate's body, so collider and object differ in the hit.
    ASSERT_TRUE(Physics::raycast({1, 0.5f, 20}, {0, 0, -1}, 100, hit));
    EXPECT_EQ(hit.collider, flag->getComponent<BoxCollider>());
    EXPECT_EQ(hit.object, crate);  // reported as the body's
    EXPECT_NEAR(hit.distance, 9.5f, 0.01f);

    flag->transform().setParent(nullptr);  // on its own again: it stays behind
    steps(10);
    // The crate has gone on for another ten steps. The same ray finding the flag at x = 1 shows
    // that the body no longer carries it.
    ASSERT_TRUE(Physics::raycast({1, 0.5f, 20}, {0, 0, -1}, 100, hit));
    EXPECT_EQ(hit.object, flag);
    EXPECT_EQ(flag->getComponent<BoxCollider>()->attachedRigidbody(), nullptr);
}

TEST_F(PhysicsWorld, BoundsAreTheWorldBoxAroundTheScaledTurnedCollider) {
    Object* o = box("Plank", {1, 2, 3}, S, {1, 3, 1});
    o->getComponent<BoxCollider>()->center = {0, 1, 0};
    // The scale gives a box of 2 x 3 x 1 before the turn. The quarter turn about z swaps x and y,
    // so the half sizes become (1.5, 1, 0.5).
    o->transform().setLocalScale({2, 1, 1});
    o->transform().setRotation(Quat::euler(0, 0, 90));  // local +y now points along world -x
    Bounds b = o->getComponent<BoxCollider>()->bounds();
    // The local centre (0, 1, 0) turns into (-1, 0, 0); added to the position (1, 2, 3) that is
    // (0, 2, 3).
    EXPECT_NEAR(distance(b.center, {0, 2, 3}), 0, 1e-5f);
    EXPECT_NEAR(distance(b.extents, {1.5f, 1, 0.5f}), 0, 1e-5f);
    EXPECT_TRUE(b.contains({-1.4f, 2.9f, 3.4f}));
    EXPECT_FALSE(b.contains({0, 3.1f, 3}));
    // Bounds takes a centre and half sizes. The other box starts at x = 2 - 0.6 = 1.4, inside the
    // edge at 1.5; with 0.4 it starts at 1.6 and misses.
    EXPECT_TRUE(b.intersects({{2, 2, 3}, {0.6f, 0.1f, 0.1f}}));
    EXPECT_FALSE(b.intersects({{2, 2, 3}, {0.4f, 0.1f, 0.1f}}));
}

// ---- bodies made of several colliders ----

class PhysicsCompound : public PhysicsWorld {
  protected:
    void SetUp() override {
        // Must come first: it installs physics, and the truck and its parts are created right
        // after.
        PhysicsWorld::SetUp();
        truck = Object::create("Truck");
        truck->addComponent<Rigidbody>()->useGravity = false;
        truck->addComponent<Recorder>();
        cab = part("Cab", {0, 0, 2});
        bed = part("Bed", {0, 0, -2});
    }
    // Adds a collider without a Rigidbody, so the part belongs to the truck's body. The part's own
    // Recorder shows which callbacks reach the part and which the body's object.
    Object* part(const char* name, Vec3 local) {
        Object* o = Object::create(name);
        o->transform().setParent(&truck->transform(), false);
        o->transform().setLocalPosition(local);
        o->addComponent<BoxCollider>()->size = {2, 2, 3};
        o->addComponent<Recorder>();
        return o;
    }
    Object *truck, *cab, *bed;
};

TEST_F(PhysicsCompound, APartsContactNamesThatPartAndReachesItAndItsBody) {
    // The gate spans z = -3.5 to -2.5. The bed covers -3.5 to -0.5 and the cab 0.5 to 3.5, so the
    // cab must hear nothing.
    Object* gate = box("Gate", {0, 0, -3}, St);  // overlaps the bed only
    steps(1);
    EXPECT_EQ(rec(gate).others, std::vector<std::string>{"enter:Bed"});
    EXPECT_EQ(rec(bed).triggerEnter, 1);
    EXPECT_EQ(rec(truck).triggerEnter, 1);
    EXPECT_EQ(rec(cab).triggerEnter, 0);
    EXPECT_EQ(bed->getComponent<BoxCollider>()->attachedRigidbody(), &body(truck));
}

TEST_F(PhysicsCompound, RaysHitThePartAndReportTheBodysObject) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 10}, {0, 0, -1}, 100, hit));
    EXPECT_EQ(hit.collider, cab->getComponent<BoxCollider>());
    EXPECT_EQ(hit.object, truck);
    EXPECT_EQ(hit.rigidbody, &body(truck));
    // The cab's front face is at 2 + 1.5 = 3.5, and 10 - 3.5 = 6.5. Moving the cab to local z = 5
    // puts the face at 6.5, which gives 3.5.
    EXPECT_NEAR(hit.distance, 6.5f, 1e-4f);
    cab->transform().setLocalPosition({0, 0, 5});  // a part moved on its body counts at once
    ASSERT_TRUE(Physics::raycast({0, 0, 10}, {0, 0, -1}, 100, hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);
    body(truck).setVelocity({0, 0, 10});
    steps(10);  // the body carries its parts: 2 m further
    ASSERT_TRUE(Physics::raycast({0, 0, 10}, {0, 0, -1}, 100, hit));
    // Ten steps at 10 m/s carry the face on from 6.5 to 8.5, leaving 1.5 m to the ray's start.
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
    EXPECT_NEAR(truck->transform().position().z, 2, 1e-3f);
}

// Records and Bullet blocks that leave the world are reused by the next to join: whoever takes them over
// must carry nothing of the last user (its parts, its body, its place).
TEST_F(PhysicsCompound, BodiesComingAndGoingTakeNothingFromTheRecordsTheyReuse) {
    Object* gate = box("Gate", {0, 0, -3}, St);
    steps(2);
    RaycastHit hit;
    // Several rounds, so that records are taken over more than once and in both directions: truck
    // to shell and shell to truck.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        truck->setActive(false);
        steps(2);  // the truck's records are spare now
        // Unlike the truck, this is a single small collider on a kinematic body at another place,
        // so parts, pose or body kind left behind would show up in the rays.
        Object* shell = box("Shell", {6, 0, 0}, K, {0.5f, 0.5f, 0.5f});
        steps(1);
        ASSERT_TRUE(Physics::raycast({6, 0, 10}, {0, 0, -1}, 100, hit));
        EXPECT_EQ(hit.object, shell);
        EXPECT_NEAR(hit.distance, 9.75f, 1e-4f);
        // With a reach of 12 the ray ends at z = -2, half a metre short of the gate's face at
        // -2.5. Along the way it crosses the places of both the cab and the bed.
        EXPECT_FALSE(Physics::raycast({0, 0, 10}, {0, 0, -1}, 12,
                                      hit));  // no part of the truck is left (the gate is further)
        shell->setActive(false);
        steps(2);
        truck->setActive(true);  // takes the shell's records and its own spares
        steps(1);
        ASSERT_TRUE(Physics::raycast({0, 0, 10}, {0, 0, -1}, 100, hit));
        EXPECT_EQ(hit.collider, cab->getComponent<BoxCollider>());
        EXPECT_EQ(hit.object, truck);
        EXPECT_NEAR(hit.distance, 6.5f, 1e-4f);
        EXPECT_FALSE(Physics::raycast({6, 0, 10}, {0, 0, -1}, 100, hit));
        zv::destroy(shell);
    }
    // One enter from the first two steps and one from each of the three returns of the truck. The
    // shell at x = 6 never reaches the gate.
    EXPECT_EQ(rec(gate).others, std::vector<std::string>(4, "enter:Bed"));
    EXPECT_EQ(rec(cab).triggerEnter, 0);
}

// ---- ray casts ----

struct RayCase {
    const char* name;
    Vec3 origin, dir;
    // A length in metres along the normalised direction; the length of dir does not scale it.
    float maxDistance;
    uint32_t mask;
    const char* hits;  // nullptr: nothing
    float distance;
    Vec3 normal;
};

class PhysicsRaycasts : public PhysicsWorld, public ::testing::WithParamInterface<RayCase> {};

TEST_P(PhysicsRaycasts, FindTheNearestColliderInTheMask) {
    // Along +z the near faces are at 4 (Ignored), 9 (Trigger) and 19 (Wall). Most of the distances
    // in the table are measured against these, so moving a box here changes the cases.
    box("Ignored", {0, 0, 5}, S, {2, 2, 2})->setLayer(kIgnoreRaycastLayer);
    box("Trigger", {0, 0, 10}, St, {2, 2, 2});
    box("Wall", {0, 0, 20}, S, {2, 2, 2})->setLayer(5);
    Object* side = box("Side", {10, 0, 0}, D, {1, 3, 1});
    side->transform().setRotation(Quat::euler(0, 0, 90));  // lies along x: spans 8.5 to 11.5
    const RayCase& c = GetParam();
    RaycastHit hit;
    bool any = Physics::raycast(c.origin, c.dir, c.maxDistance, hit, c.mask);
    // An assertion, since for an unexpected miss the hit would hold nothing to compare. An
    // expected miss ends the test on the next line, before its null name is used.
    ASSERT_EQ(any, c.hits != nullptr);
    if (!any) return;
    EXPECT_EQ(hit.object->name(), c.hits);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    Vec3 unit = c.dir.normalized();
    EXPECT_NEAR(distance(hit.point, c.origin + unit * c.distance), 0, 1e-4f);
    EXPECT_NEAR(distance(hit.normal, c.normal), 0, 1e-5f);
}

// Two cases need working out. The slanted ray starts at (0, 5, 6) and drops 4 m to the trigger's
// top at y = 1 while moving 4 m forward, so its length is 4 * sqrt(2) = 5.656854. The one starting
// at z = 10 is inside the trigger, so it reports the wall's face at 19, which is 9 away.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsRaycasts,
    ::testing::Values(
        RayCase{"SkipsLayerTwoAndHitsATrigger",
                {0, 0, 0},
                {0, 0, 1},
                100,
                kDefaultRaycastLayers,
                "Trigger",
                9,
                {0, 0, -1}},
        RayCase{"AllLayersSeeTheNearest", {0, 0, 0}, {0, 0, 1}, 100, kAllLayers, "Ignored", 4, {0, 0, -1}},
        RayCase{"MaskPicksOneLayer", {0, 0, 0}, {0, 0, 1}, 100, 1u << 5, "Wall", 19, {0, 0, -1}},
        RayCase{"StartingInsideSkipsThatBox", {0, 0, 10}, {0, 0, 1}, 100, kAllLayers, "Wall", 9, {0, 0, -1}},
        RayCase{"TooShort", {0, 0, 0}, {0, 0, 1}, 8.9f, kDefaultRaycastLayers, nullptr, 0, {}},
        RayCase{"LongDirectionIsNormalised",
                {0, 0, 0},
                {0, 0, 5},
                9.5f,
                kDefaultRaycastLayers,
                "Trigger",
                9,
                {0, 0, -1}},
        RayCase{"RotatedBoxFace", {0, 0, 0}, {1, 0, 0}, 100, kDefaultRaycastLayers, "Side", 8.5f, {-1, 0, 0}},
        RayCase{"FromBehind", {0, 0, 30}, {0, 0, -1}, 100, kDefaultRaycastLayers, "Wall", 9, {0, 0, 1}},
        RayCase{"SlantedIntoTheTop",
                {0, 5, 6},
                {0, -1, 1},
                100,
                kDefaultRaycastLayers,
                "Trigger",
                5.656854f,
                {0, 1, 0}},
        RayCase{"Miss", {0, 0, 0}, {0, 0, -1}, 100, kAllLayers, nullptr, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The nearest hit by testing every box: the ray in each box's own frame against its faces.
struct BruteHit {
    const Collider* collider = nullptr;
    // Infinity lets the first hit win against it; a null collider means that nothing was hit.
    float distance = std::numeric_limits<float>::infinity();
};

// The reference that the engine's ray cast is compared with. In each box's frame it intersects the
// distance ranges in which the ray lies between opposite faces; what remains of the range starts
// at the entry point. dir must have unit length, or the results would not be distances in metres.
BruteHit bruteRay(const std::vector<BoxCollider*>& boxes, Vec3 origin, Vec3 dir, float reach, uint32_t mask) {
    BruteHit best;
    for (BoxCollider* c : boxes) {
        // The same filter the queries are expected to apply: the collider must be active and the
        // bit of its object's layer set in the mask.
        if (!c->isActiveAndEnabled() || !(mask & (1u << c->object().layer()))) continue;
        const Transform& t = c->transform();
        const Quat toLocal = t.rotation().inverse();
        const Vec3 s = t.lossyScale();
        // The centre offset is scaled first and turned afterwards, in the same order in which the
        // transform places the box.
        const Vec3 center = t.position() + t.rotation() * scale(s, c->center);
        const Vec3 half = scale(s, c->size) * 0.5f;
        // A rotation keeps lengths, so a distance found along v in the box's frame is also the
        // distance along dir in the world.
        const Vec3 p = toLocal * (origin - center), v = toLocal * dir;
        float lo = -std::numeric_limits<float>::infinity(), hi = std::numeric_limits<float>::infinity();
        bool miss = false;
        for (int i = 0; i < 3 && !miss; ++i) {
            const float pi = i == 0 ? p.x : i == 1 ? p.y : p.z, vi = i == 0 ? v.x : i == 1 ? v.y : v.z;
            const float hi_ = i == 0 ? half.x : i == 1 ? half.y : half.z;
            // The ray runs parallel to this pair of faces, and dividing by vi would give huge or
            // undefined values. It either lies between them throughout, which puts no limit on the
            // range, or it misses the box.
            if (std::fabs(vi) < 1e-12f) {
                miss = std::fabs(pi) > hi_;
                continue;
            }
            // Distances at which the ray crosses the two faces. With pi = -10, half size 1 and vi
            // = 1 they are 9 and 11; for a negative vi they come out reversed, hence the swap.
            float a = (-hi_ - pi) / vi, b = (hi_ - pi) / vi;
            if (a > b) std::swap(a, b);
            // The entry is the latest crossing of a near face and the exit the earliest of a far
            // one. Once the entry lies beyond the exit, the ray has passed the box by.
            lo = std::max(lo, a);
            hi = std::min(hi, b);
            miss = lo > hi;
        }
        if (miss || lo < 0 || lo > reach) continue;  // lo < 0: starts inside, or behind
        // Strictly nearer, so on an exact tie the box created earlier stays the answer.
        if (lo < best.distance) best = {c, lo};
    }
    return best;
}

TEST_F(PhysicsWorld, RaysFindTheNearestOfManyBoxesAsTestingEveryBoxWould) {
    // A fixed seed gives the same field and rays on every run, so a failing ray number can be
    // reproduced.
    uint64_t seed = 99;
    auto rnd = [&](float lo, float hi) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // Uses the top 24 bits, which a float holds exactly, as a fraction from 0 up to but not
        // including 1, stretched over lo to hi.
        return lo + (hi - lo) * static_cast<float>(seed >> 40) / static_cast<float>(1ull << 24);
    };
    const Role kinds[] = {S, St, K, Kt, D, Dt};
    std::vector<BoxCollider*> boxes;
    for (int i = 0; i < 200; ++i) {
        Object* o = box("B" + std::to_string(i), {rnd(-25, 25), rnd(-4, 4), rnd(-25, 25)}, kinds[i % 6],
                        {rnd(0.5f, 4), rnd(0.5f, 4), rnd(0.5f, 4)});
        // The mix is spread with different divisors: every third box is turned, every eleventh
        // sits in the ignored layer, and the roles repeat every six. That way the properties also
        // occur in combination.
        if (i % 3 == 0) o->transform().setRotation(Quat::euler(rnd(0, 360), rnd(0, 360), rnd(0, 360)));
        if (i % 11 == 0) o->setLayer(kIgnoreRaycastLayer);
        if (auto* rb = o->getComponent<Rigidbody>(); rb && !rb->isKinematic)
            rb->setVelocity({rnd(-8, 8), rnd(-2, 2), rnd(-8, 8)});
        boxes.push_back(o->getComponent<BoxCollider>());
    }
    int hits = 0;
    for (int round = 0; round < 4; ++round) {
        // Runs 0, 7, 14 and 21 steps: the first round queries a world that has never been stepped,
        // the later ones find the bodies further and further from where they began.
        steps(round * 7);  // the bodies move: the broadphase boxes are refreshed, and grown, as they go
        for (int r = 0; r < 300; ++r) {
            const Vec3 origin{rnd(-30, 30), rnd(-4, 4), rnd(-30, 30)};
            const Vec3 dir = Vec3{rnd(-1, 1), rnd(-0.2f, 0.2f), rnd(-1, 1)}.normalized();
            const float reach = rnd(5, 80);
            // Every fifth ray also sees the ignored layer, so both masks are tried against the
            // same boxes.
            const uint32_t mask = r % 5 == 0 ? kAllLayers : kDefaultRaycastLayers;
            const BruteHit want = bruteRay(boxes, origin, dir, reach, mask);
            RaycastHit hit;
            const bool any = Physics::raycast(origin, dir, reach, hit, mask);
            SCOPED_TRACE(::testing::Message() << "round " << round << " ray " << r);
            ASSERT_EQ(any, want.collider != nullptr);
            if (!any) continue;
            ++hits;
            EXPECT_NEAR(hit.distance, want.distance, 1e-3f);
            // Overlapping boxes can have faces at almost the same distance. Rounding then decides
            // which one is named, so the colliders are compared just where the distances agree
            // closely.
            if (std::fabs(hit.distance - want.distance) < 1e-5f) {
                EXPECT_EQ(hit.collider, want.collider);
            }
        }
    }
    EXPECT_GT(hits, 400);  // the field is busy enough to mean something
}

TEST_F(PhysicsWorld, RaysSeeABodyAndItsRidersWhereTheLastStepLeftThem) {
    Object* car = box("Car", {0, 0, 0}, D);
    Object* nose = box("Nose", {0, 0, 0}, St);  // a trigger riding on the car, 2 m ahead of it
    nose->transform().setParent(&car->transform(), false);
    // At local y = 1.5 the nose spans 1 to 2, clear of the car's top at 0.5, so each of the two
    // rays below can meet its own target only.
    nose->transform().setLocalPosition({0, 1.5f, 2});
    body(car).setVelocity({0, 0, 20});  // 0.4 m a step: out of its broadphase box within a few steps
    for (int i = 0; i < 40; ++i) {
        steps(1);
        SCOPED_TRACE(i);
        const float z = car->transform().position().z;
        ASSERT_NEAR(z, 0.4f * static_cast<float>(i + 1), 1e-3f);
        // Short rays from just ahead: they cross only where the car is now, not where it started.
        RaycastHit hit;
        // The ray starts 10 m ahead and ends 2 m behind the car's centre. The car's front is at z
        // + 0.5, hence 9.5; the nose's front is at z + 2.5, hence 7.5.
        ASSERT_TRUE(Physics::raycast({0, 0, z + 10}, {0, 0, -1}, 12, hit));
        EXPECT_EQ(hit.object, car);
        EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
        ASSERT_TRUE(Physics::raycast({0, 1.5f, z + 10}, {0, 0, -1}, 12, hit));
        EXPECT_EQ(hit.collider, nose->getComponent<BoxCollider>());
        EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    }
}

// ---- forces, drag, constraints ----

TEST_F(PhysicsWorld, EachForceModeChangesVelocityByItsOwnMeasure) {
    // 10 N (0.1 N m) on 2 kg, a 1 m cube with I = m / 6 = 1/3 kg m^2, for one step of 0.02 s.
    struct {
        ForceMode mode;
        float dv, dw;
    } modes[] = {{ForceMode::Force, 0.1f, 0.006f},
                 {ForceMode::Acceleration, 0.2f, 0.002f},
                 {ForceMode::Impulse, 5, 0.3f},
                 {ForceMode::VelocityChange, 10, 0.1f}};
    for (auto [mode, dv, dw] : modes) {
        SCOPED_TRACE(static_cast<int>(mode));
        Object* o = box("Puck", {0, 0, 0}, D);
        Rigidbody& rb = body(o);
        rb.mass = 2;
        // Angular drag would shrink the spin within the step and hide the exact value expected of
        // the torque.
        rb.angularDrag = 0;
        rb.addForce({10, 0, 0}, mode);
        rb.addTorque({0, 0.1f, 0}, mode);
        steps(1);
        EXPECT_NEAR(rb.velocity().x, dv, 1e-5f);
        EXPECT_NEAR(rb.angularVelocity().y, dw, 1e-6f);
        steps(1);  // a continuous force lasts one step only
        EXPECT_NEAR(rb.velocity().x, dv, 1e-5f);
        // Both steps move the body by the full dv * kStep, since the force changes the velocity
        // before that velocity moves the body.
        EXPECT_NEAR(o->transform().position().x, 2 * dv * kStep, 1e-5f);
        destroy(o);
        steps(1);
    }
    Object* o = box("Turned", {0, 0, 0}, D);
    o->transform().setRotation(Quat::euler(0, 90, 0));
    // No step follows before the check: a VelocityChange shows in velocity() straight away.
    body(o).addRelativeForce({0, 0, 3}, ForceMode::VelocityChange);  // its forward is world +x
    EXPECT_NEAR(distance(body(o).velocity(), {3, 0, 0}), 0, 1e-5f);
}

TEST_F(PhysicsWorld, DragScalesVelocityByOneOverOnePlusDragTimesStep) {
    Object* o = box("Glider", {0, 0, 0}, D);
    Rigidbody& rb = body(o);
    rb.drag = 0.5f;
    rb.angularDrag = 1;
    rb.useGravity = true;
    rb.setVelocity({10, 0, 0});
    rb.setAngularVelocity({0, 2, 0});
    // The same recurrence in double precision. After 50 steps vx is 10 / 1.01^50, about 6.08, and
    // w is 2 / 1.02^50, about 0.74.
    double vx = 10, vy = 0, w = 2;
    for (int i = 0; i < 50; ++i) {
        steps(1);
        vx /= 1 + 0.5 * kStep;
        vy = (vy - 9.81 * kStep) / (1 + 0.5 * kStep);  // the step's gravity comes before its drag
        w /= 1 + 1.0 * kStep;
    }
    EXPECT_NEAR(rb.velocity().x, vx, 1e-4);
    EXPECT_NEAR(rb.velocity().y, vy, 1e-4);
    EXPECT_NEAR(rb.angularVelocity().y, w, 1e-5);
    // With drag off, a spin of 50 rad/s can come down to the maximum through the limit alone.
    rb.angularDrag = 0;
    rb.setAngularVelocity({0, 50, 0});
    steps(1);
    EXPECT_NEAR(rb.angularVelocity().length(), rb.maxAngularVelocity, 1e-4f);
}

// Pushes and twists its body every step.
class Shover : public Component {
  public:
    void fixedUpdate() override {
        auto* rb = getComponent<Rigidbody>();
        // Repeated each step because a continuous force lasts for one step and is then gone.
        rb->addForce({30, 0, 10});
        rb->addTorque({4, 8, 12});
    }
};

TEST_F(PhysicsWorld, FrozenAxesHoldUnderForcesGravityAndContacts) {
    Object* o = box("Frozen", {0, 3, 0}, D);
    Rigidbody& rb = body(o);
    rb.useGravity = true;
    rb.setConstraints(Freeze::PositionY | Freeze::Rotation);
    o->addComponent<Shover>();
    steps(50);
    // Compared exactly and not within a tolerance: a frozen axis must not drift at all, not even
    // by rounding.
    EXPECT_EQ(o->transform().position().y, 3);
    EXPECT_EQ(o->transform().rotation(), Quat::identity());
    EXPECT_GT(o->transform().position().x, 1);
    EXPECT_GT(o->transform().position().z, 0.3f);

    rb.clearConstraint(Freeze::RotationY);  // now only the twist about y gets through
    steps(20);
    Quat q = o->transform().rotation();
    // Again exact: the torque's x and z parts are still applied each step but must leave no trace
    // in the rotation.
    EXPECT_EQ(q.x, 0);
    EXPECT_EQ(q.z, 0);
    EXPECT_GT(std::fabs(q.y), 0.05f);
    EXPECT_EQ(o->transform().position().y, 3);

    // A body rammed along a frozen axis stays put on it.
    Object* post = box("Post", {20, 0, 0}, D);
    body(post).setConstraints(Freeze::PositionX);
    Object* ram = box("Ram", {17, 0, 0}, D);
    // The gap between the faces is 19.5 - 17.5 = 2 m, which takes ten steps at 0.2 m each, so the
    // hit falls well within the 30.
    body(ram).setVelocity({10, 0, 0});
    steps(30);
    EXPECT_GT(rec(post).collisionEnter, 0);
    EXPECT_EQ(post->transform().position().x, 20);
    // Touching the post puts the ram's centre at 19. The extra 0.05 allows for slight penetration,
    // while passing through would go far beyond it.
    EXPECT_LT(ram->transform().position().x, 19.05f);
}

TEST_F(PhysicsWorld, SceneDataSetsTheBodyAndColliderFields) {
    std::vector<Object*> roots;
    std::string err;
    ASSERT_TRUE(loadSceneText(R"({"objects": [{"name": "Car", "components": [
        {"type": "Rigidbody", "mass": 1200, "drag": 0.1, "angularDrag": 0.2, "maxAngularVelocity": 3,
         "isKinematic": true, "useGravity": false, "constraints": "PositionY|Rotation"},
        {"type": "BoxCollider", "center": [0, 0.5, 0], "size": [2, 1, 4], "isTrigger": true}]},
        {"name": "Crate", "components": [{"type": "Rigidbody", "constraints": 112}]}]})",
                              "cars.json", ZV_CONTENT_DIR, roots, err))
        << err;
    ASSERT_EQ(roots.size(), 2u);
    auto* rb = roots[0]->getComponent<Rigidbody>();
    EXPECT_EQ(rb->mass, 1200);
    EXPECT_FLOAT_EQ(rb->drag, 0.1f);
    EXPECT_FLOAT_EQ(rb->angularDrag, 0.2f);
    EXPECT_EQ(rb->maxAngularVelocity, 3);
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_FALSE(rb->useGravity);
    EXPECT_EQ(rb->constraints, Freeze::PositionY | Freeze::Rotation);
    auto* bc = roots[0]->getComponent<BoxCollider>();
    EXPECT_EQ(bc->center, (Vec3{0, 0.5f, 0}));
    EXPECT_EQ(bc->size, (Vec3{2, 1, 4}));
    EXPECT_TRUE(bc->isTrigger);
    // Constraints may be given as names joined by "|" or as a number; 112 must mean the same as
    // freezing all rotation.
    EXPECT_EQ(roots[1]->getComponent<Rigidbody>()->constraints, Freeze::Rotation);

    // An unknown name and a number that is not accepted must both make the load fail, with a
    // message naming the file and the field so that a scene author can find the mistake.
    for (const char* bad : {R"("constraints": "PositionW")", R"("constraints": 1)"}) {
        std::string text =
            std::string(R"({"objects": [{"name": "Car", "components": [{"type": "Rigidbody", )") + bad +
            "}]}]}";
        roots.clear();
        EXPECT_FALSE(loadSceneText(text, "cars.json", ZV_CONTENT_DIR, roots, err));
        EXPECT_NE(err.find("cars.json"), std::string::npos) << err;
        EXPECT_NE(err.find("constraints"), std::string::npos) << err;
    }
}

// A body that cannot turn rests on one point of its patch; a body that can keeps the patch's corners.
TEST_F(PhysicsWorld, BoxesThatCannotTurnLandSlideAndRestLikeBoxesThatCan) {
    // Long in x for the slide. The boxes run 8 m apart in z, so they never touch each other.
    box("Floor", {0, -0.5f, 0}, S, {200, 1, 20});
    Object* fixed = box("Fixed", {0, 0.6f, -4}, D);
    Object* free = box("Free", {0, 0.6f, 4}, D);
    body(fixed).setConstraints(Freeze::Rotation);
    for (Object* o : {fixed, free})
        body(o).useGravity = true;
    steps(40);  // they land a little inside the floor, and are pushed back out alike
    EXPECT_NEAR(fixed->transform().position().y, 0.5f, 0.01f);
    EXPECT_NEAR(fixed->transform().position().y, free->transform().position().y, 1e-3f);
    for (Object* o : {fixed, free})
        body(o).setVelocity({6, 0, 0});
    steps(40);
    // The one point carries the whole friction bound of the four corners: both slow alike.
    EXPECT_LT(body(free).velocity().x, 4.5f);
    EXPECT_NEAR(body(fixed).velocity().x, body(free).velocity().x, 0.05f);
    EXPECT_NEAR(fixed->transform().position().x, free->transform().position().x, 0.05f);
    for (Object* o : {fixed, free}) {
        SCOPED_TRACE(o->name());
        EXPECT_NEAR(o->transform().position().y, 0.5f, 0.02f);
        EXPECT_EQ(rec(o).collisionEnter, 1);
        EXPECT_EQ(rec(o).collisionExit, 0);
        const Collision& k = rec(o).lastCollision;
        EXPECT_GT(k.normal.y, 0.99f);
        EXPECT_NEAR(k.point.y, 0, 0.02f);
    }
    const Collision& k = rec(fixed).lastCollision;  // the middle of the patch under it
    const Vec3 at = fixed->transform().position();
    // The box's footprint reaches 0.5 m either way, so a limit of 0.15 rules out a point at a
    // corner or an edge.
    EXPECT_LE(std::fabs(k.point.x - at.x), 0.15f);
    EXPECT_LE(std::fabs(k.point.z - at.z), 0.15f);
}

// ---- contacts under churn ----

// Balances every listener's enters and exits per other collider, and meddles from inside callbacks.
struct Ledger {
    // [trigger?][listener, other collider] -> contacts open between them
    std::map<std::pair<uint64_t, uint64_t>, int> open[2];
    std::vector<std::string> faults;
    // One sequence feeds both the meddling in callbacks and the moves between frames, so the whole
    // run repeats exactly as long as the callbacks come in the same order.
    uint64_t seed = 12345;
    int callbacks = 0;
    // The generation is part of the key, so a new component placed in a freed slot does not
    // inherit the open contacts of the old one.
    static uint64_t key(Handle h) { return (uint64_t(h.slot) << 32) | h.gen; }
    uint32_t next() {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(seed >> 33);
    }
    // kind is 0 for enter, 1 for stay and 2 for exit. A count may rise above 1, because a body's
    // listener also hears its parts, and two of them can touch the same collider.
    void note(Component& self, Collider& other, bool trigger, int kind) {
        ++callbacks;
        int& n = open[trigger][{key(self.handle()), key(other.handle())}];
        if (kind == 0) ++n;
        // Runs before the exit lowers the count, so an exit at 0 is recorded as a fault and then
        // leaves -1, which the final balance check catches as well.
        if (kind != 0 && n <= 0)
            faults.push_back(self.object().name() + (kind == 1 ? " stay" : " exit") + " without enter");
        if (kind == 2) --n;
    }
};
// Meddlers are created by type and have no way to be handed a ledger, so it is reached through
// here. It must be set before the first step that can send them a callback.
Ledger* g_ledger = nullptr;

class Meddler : public Component {
  public:
    void onTriggerEnter(Collider& o) override { hear(o, true, 0); }
    void onTriggerStay(Collider& o) override { hear(o, true, 1); }
    void onTriggerExit(Collider& o) override { hear(o, true, 2); }
    void onCollisionEnter(Collision& c) override { hear(*c.collider, false, 0); }
    void onCollisionStay(Collision& c) override { hear(*c.collider, false, 1); }
    void onCollisionExit(Collision& c) override { hear(*c.collider, false, 2); }

  private:
    void hear(Collider& other, bool trigger, int kind) {
        // The event is booked before any meddling, because the meddling can raise further
        // callbacks at once and these must find the count up to date.
        g_ledger->note(*this, other, trigger, kind);
        // Five results out of 60 do something, about one callback in twelve. That keeps the scene
        // changing without emptying it too early.
        switch (g_ledger->next() % 60) {
            case 0:
                other.object().setActive(false);
                break;
            case 1:
                destroy(&other.object());
                break;
            case 2:
                other.setEnabled(!other.enabled());
                break;
            case 3:
                other.object().transform().translate({0, 0.5f, 0}, Space::World);
                break;
            case 4:
                // The answer is not used; the point is that a query may run while contacts are
                // being handed out.
                Physics::raycast(transform().position(), {0, -1, 0}, 10);
                break;
            default:
                break;
        }
    }
};

TEST_F(PhysicsWorld, EnterStayExitStayBalancedWhileCallbacksTearTheSceneApart) {
    Ledger ledger;
    g_ledger = &ledger;
    box("Floor", {0, -0.5f, 0}, S, {30, 1, 30})->addComponent<Meddler>();
    // Weak references: callbacks destroy objects at random, and a plain pointer kept here would be
    // left dangling.
    std::vector<Ref<Object>> all;
    const Role kinds[] = {S, St, K, Kt, D, Dt};
    for (int i = 0; i < 36; ++i) {
        Role k = kinds[i % 6];
        // Six columns 1.1 m apart and six rows 0.9 m apart, so neighbouring boxes in a column
        // start out overlapping or close to it.
        Object* o = box("O" + std::to_string(i),
                        {float(i % 6) * 1.1f - 3, 0.6f + float(i / 6) * 0.9f, float(i % 4) - 1.5f}, k);
        o->addComponent<Meddler>();
        if (k.kind == Kind::Dynamic) body(o).useGravity = true;
        if (i % 5 == 0) {  // some carry a second collider on a child
            // The child has no body of its own. Under a parent with a Rigidbody it joins that
            // body; under a static parent it stays static.
            Object* c =
                box("O" + std::to_string(i) + "/part", {0, 0, 0}, (i % 10 == 0) ? St : S, {0.5f, 0.5f, 0.5f});
            c->transform().setParent(&o->transform(), false);
            c->transform().setLocalPosition({0.6f, 0, 0});
            c->addComponent<Meddler>();
        }
        all.push_back(o);
    }
    for (int f = 0; f < 500; ++f) {
        steps(1);
        // Between frames: bring one back, move one, flip a trigger, kick a body.
        Object* o = all[ledger.next() % all.size()].get();
        if (!o) continue;
        switch (ledger.next() % 5) {
            case 4:
                if (auto* rb = o->getComponent<Rigidbody>())
                    rb->setVelocity({float(ledger.next() % 5) - 2, 3, 0});
                break;
            case 0:
                // Undoes the deactivations done in callbacks; without it the scene would run down
                // to a few silent objects.
                o->setActive(true);
                break;
            case 1:
                o->transform().setPosition({float(ledger.next() % 7) - 3, 1, float(ledger.next() % 5) - 2});
                break;
            case 2:
                if (auto* c = o->getComponent<BoxCollider>()) c->isTrigger = !c->isTrigger;
                break;
            default:
                // Counterpart to the callbacks that switch colliders off, so contacts can begin
                // again.
                if (auto* c = o->getComponent<BoxCollider>()) c->setEnabled(true);
                break;
        }
    }
    EXPECT_GT(ledger.callbacks, 800);  // the scene really churned
    // Everyone leaves: every contact still open must close with one exit.
    for (Object* o : engine.objects())
        if (!o->destroyed() && !o->transform().parent()) o->setActive(false);
    // Covers both tables, triggers and collisions. A count above 0 means a lost exit and one below
    // 0 an exit too many. Deactivating the root objects was enough, since it takes their children
    // out too.
    for (auto& side : ledger.open)
        for (auto& [key, n] : side)
            EXPECT_EQ(n, 0);
    // The message is evaluated just when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(ledger.faults.empty()) << ledger.faults.front();
    // The ledger ends with this function while the fixture's engine lives on a little longer, so
    // the pointer must not be left aimed at it.
    g_ledger = nullptr;
}

// ---- determinism ----

uint64_t fnv(uint64_t h, float f) {
    // Hashes the float's bits, not its value, so even a difference in the last digit, or between 0
    // and -0, gives another result.
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) {
        // Takes the bytes from lowest to highest by shifting, which does not depend on how the
        // machine stores them.
        h ^= (bits >> (8 * i)) & 0xff;
        h *= 1099511628211ull;
    }
    return h;
}

// 40 boxes of three sizes dropped, spinning, into a pit; the hash of every pose after 600 steps.
uint64_t tumble() {
    // Has its own engine, so two calls share no bodies, contacts or reused records and must still
    // agree.
    Engine engine;
    installPhysics(engine);
    auto wall = [](Vec3 pos, Vec3 size) {
        Object* o = Object::create("Wall");
        o->transform().setPosition(pos);
        o->addComponent<BoxCollider>()->size = size;
    };
    // The floor's top is at y = 0 and the walls' inner faces are at 3.5 in x and z, the limits
    // that the check on the final poses uses.
    wall({0, -0.5f, 0}, {12, 1, 12});
    wall({-4, 2, 0}, {1, 4, 12});
    wall({4, 2, 0}, {1, 4, 12});
    wall({0, 2, -4}, {12, 4, 1});
    wall({0, 2, 4}, {12, 4, 1});
    std::vector<Object*> boxes;
    for (int i = 0; i < 40; ++i) {
        Object* o = Object::create("Box");
        // Five layers of eight boxes, four along x and two along z. Box 13 is column 1, layer 1,
        // row 1: (-0.9, 2.8, -0.3).
        o->transform().setPosition(
            {-2.5f + (i % 4) * 1.6f, 1.5f + (i / 8) * 1.3f, -2.5f + ((i / 4) % 2) * 2.2f});
        o->transform().setRotation(
            Quat::euler(float(i * 37 % 360), float(i * 53 % 360), float(i * 71 % 360)));
        // Sizes 0.6, 0.8 and 1.0 in turn. Together with the masses of 1 to 5 and the varied spins
        // this makes the pile-up irregular, so that many different contacts feed the hash.
        float s = 0.6f + (i % 3) * 0.2f;
        o->addComponent<BoxCollider>()->size = {s, s * 0.8f, s * 1.2f};
        auto* rb = o->addComponent<Rigidbody>();
        rb->mass = 1 + (i % 5);
        rb->setAngularVelocity({float(i % 5) - 2, float(i % 3) - 1, float(i % 7) - 3});
        rb->setVelocity({float(i % 3) - 1, 0, float(i % 2) * 2 - 1});
        boxes.push_back(o);
    }
    for (int i = 0; i < 600; ++i)
        engine.frame(kStep);
    uint64_t h = 1469598103934665603ull;
    for (Object* o : boxes) {
        Vec3 p = o->transform().position();
        Quat q = o->transform().rotation();
        // Catches boxes that fell through the floor or out of the pit, which a hash mismatch alone
        // would not explain.
        EXPECT_TRUE(p.y > 0 && p.y < 3 && std::fabs(p.x) < 3.5f &&
                    std::fabs(p.z) < 3.5f);  // piled in the pit
        // The order of the boxes and of these seven numbers is part of the recorded hash; changing
        // either changes the result without any change in the physics.
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w})
            h = fnv(h, f);
    }
    return h;
}

TEST(PhysicsDeterminism, FortyTumblingBoxesReproduceTheRecordedHash) {
    uint64_t first = tumble();
    // Comes first to separate two kinds of failure: here two runs of the same program differ,
    // while the next check compares with a stored value. That value holds for exact float results,
    // so a change to the scene, the step or the order of the solver's arithmetic will alter it.
    EXPECT_EQ(tumble(), first);
    EXPECT_EQ(first, 0x19bebe1876220884ull) << std::hex << first;
}

}  // namespace
