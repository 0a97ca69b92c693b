// The road segment spawner and remover, the blinkers and the movers of the scenery.
#include <gtest/gtest.h>

#include <string>

#include "common/fixture.h"
#include "core/Tags.h"
#include "gameplay/playerControler.h"
#include "platform/services/log.h"
#include "traffic/Move_forward.h"
#include "traffic/MyMove.h"
#include "traffic/blinker.h"
#include "traffic/new_blinker.h"
#include "traffic/road_new.h"

using namespace zv;

// Checks how road segments are made and removed by trigger contact, and how the roadside lamps and
// moving scenery behave over time. The segment tests put a tagged marker inside the spawner's
// trigger, step a few frames so that physics reports the contact, then count the active copies by
// name. The scenery tests build a scene of one or two objects and sample it as frames pass. Frames
// run at 60 a second and physics at 50, so waits are long enough to hold a physics step.
class RoadSegments : public test::EngineFixture {
  protected:
    // A spawner riding a kinematic body, its target 100 m ahead, and two plain and one night segment.
    void SetUp() override {
        EngineFixture::SetUp();
        // The templates hang under an inactive parent, so only copies made from them count as
        // active. The spawner's trigger reaches 2 m each way from the origin, and being kinematic
        // without gravity it stays there.
        build(R"({"objects": [
            {"name": "Segments", "active": false, "children": [
                {"name": "PlainA", "tag": "road", "components": [{"type": "MeshRenderer"}]},
                {"name": "PlainB", "tag": "road", "components": [{"type": "MeshRenderer"}]},
                {"name": "Night", "tag": "road", "components": [{"type": "MeshRenderer"}]}]},
            {"name": "Spawner", "components": [
                {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
                {"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]},
                {"type": "road_new", "road": ["@Segments/PlainA", "@Segments/PlainB"], "road_night": ["@Segments/Night"],
                 "target_road": "@Target"}]},
            {"name": "Target", "position": [0, 0, 100]}]})");
        spawner = find("Spawner")->getComponent<road_new>();
    }
    // At the default z of 0 the marker lies inside the spawner's trigger. The spawner may destroy
    // it, so a test that looks at it later keeps a Ref, not this pointer.
    Object* marker(const std::string& tag, float z = 0) {
        Object* o = Object::create("Marker " + tag);
        o->setTag(tag);
        o->transform().setPosition({0, 0, z});
        auto* c = o->addComponent<BoxCollider>();
        c->isTrigger = true;
        return o;
    }
    // Copies carry their template's name, so counting by name works. The templates themselves are
    // inactive and left out.
    int segments(const char* name) {
        int n = 0;
        for (Object* o : engine->objects())
            if (!o->destroyed() && o->activeInHierarchy() && o->name() == name) ++n;
        return n;
    }
    road_new* spawner = nullptr;
};

// The plain number is the sum over PlainA and PlainB, since either may be picked for a marker.
struct MarkerCase {
    std::string tag;
    int plain, night;  // segments made
    bool markerGone;
};
class Markers : public RoadSegments, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(Markers, AMarkerOfALookBringsOneOfItsSegmentsAtTheTarget) {
    const auto& c = GetParam();
    // The Ref turns empty once its object is destroyed, which is how the test learns that the
    // marker was used up.
    Ref<Object> m = marker(c.tag);
    frames(4);
    EXPECT_EQ(segments("PlainA") + segments("PlainB"), c.plain) << c.tag;
    EXPECT_EQ(segments("Night"), c.night) << c.tag;
    EXPECT_EQ(!m, c.markerGone);
    for (Object* o : engine->objects())
        if (o->activeInHierarchy() && o->compareTag(Tag::road)) {
            EXPECT_EQ(o->transform().position(), (Vec3{0, 0, 100}));
            EXPECT_EQ(o->transform().rotation(), Quat::identity());
        }
}

INSTANTIATE_TEST_SUITE_P(Tags, Markers,
                         ::testing::Values(MarkerCase{"NewRoad", 1, 0, true},
                                           MarkerCase{"NewRoadNight", 0, 1, true},
                                           MarkerCase{"coin", 0, 0, false},
                                           MarkerCase{"Untagged", 0, 0, false}));

TEST_F(RoadSegments, BothSegmentsOfALookComeUp) {
    // An even choice would give about 20 of each in 40 tries, so more than 5 is a loose bound that
    // still catches a segment that is hardly picked. The frames in between let each marker be used
    // before the next comes.
    for (int i = 0; i < 40; ++i) {
        marker("NewRoad");
        frames(3);
    }
    EXPECT_GT(segments("PlainA"), 5);
    EXPECT_GT(segments("PlainB"), 5);
}

TEST_F(RoadSegments, AMarkerOfALookWithNoSegmentsMakesNothingAndIsSaidOnce) {
    Ref<Object> a = marker("NewRoadDesert");
    frames(4);
    // Still inside the trigger, 1 m off its centre. This second contact shows that the message is
    // not repeated.
    marker("NewRoadDesert", 1);
    frames(4);
    EXPECT_TRUE(a) << "nothing happens to it";
    EXPECT_EQ(Log::count("road_new: no segments for markers tagged 'NewRoadDesert'"), 1u);
}

TEST_F(RoadSegments, WithoutATargetItSaysSoOnceAndMakesNothing) {
    // The target goes before the first frame, so the spawner has none from the start. The 30
    // frames that follow would each add a line if it were logged every frame.
    destroy(find("Target"));
    frames(30);
    Ref<Object> m = marker("NewRoad");
    frames(4);
    EXPECT_TRUE(m);
    EXPECT_EQ(segments("PlainA") + segments("PlainB"), 0);
    EXPECT_EQ(Log::count("kuch to ha"), 1u) << "once for the spell without a target, not every frame";
}

TEST_F(RoadSegments, TheRemoverDestroysRoadSegmentsOnly) {
    // The remover stands 50 m behind the spawner, so neither touches what belongs to the other.
    build(R"({"objects": [{"name": "Remover", "position": [0, 0, -50], "components": [
        {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
        {"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]}, {"type": "destoryroad"}]}]})");
    Object* seg = Object::create("Old");
    seg->setTag(std::string(Tag::road));
    seg->transform().setPosition({0, 0, -50});
    seg->addComponent<BoxCollider>();
    // Same place and same collider as the segment, so only the missing road tag can save it.
    Object* other = Object::create("Sign");
    other->transform().setPosition({0, 0, -50});
    other->addComponent<BoxCollider>();
    Ref<Object> s = seg, o = other;
    frames(4);
    EXPECT_FALSE(s);
    EXPECT_TRUE(o);
}

// ---- scenery ----

class Scenery : public test::EngineFixture {};

TEST_F(Scenery, TheBlinkerBlinks120TimesAndEndsHidden24SecondsIn) {
    build(R"({"objects": [{"name": "Sign", "components": [{"type": "blinker", "gb": "@Sign/Lamp"}],
                           "children": [{"name": "Lamp", "active": false}]}]})");
    Object* lamp = findByPath("Sign/Lamp");
    int shows = 0;
    bool was = false;
    int lastChange = 0;
    // Blinking 120 times in 24 s is one blink every 0.2 s. The two seconds beyond that show that
    // it does not start again.
    for (int f = 1; f <= 26 * 60; ++f) {
        frames(1);
        bool now = lamp->activeSelf();
        if (now && !was) ++shows;
        // Records changes both ways, so at the end it holds the frame in which the lamp was hidden
        // for the last time.
        if (now != was) lastChange = f;
        was = now;
    }
    EXPECT_EQ(shows, 120);
    EXPECT_FALSE(lamp->activeSelf());
    EXPECT_NEAR(lastChange, 24 * 60 + 1, 1) << "hidden for good 24 s in";
}

TEST_F(Scenery, TheNewBlinkerIsOnATenthAndOffATenthForAsLongAsItLives) {
    build(
        R"({"objects": [{"name": "Works", "components": [{"type": "new_blinker", "lights": "@Works/Beacon"}],
                           "children": [{"name": "Beacon", "active": false}]}]})");
    Object* beacon = findByPath("Works/Beacon");
    int on = 0;
    // One minute is 3600 frames, so about 1800 should be lit. A lamp that stopped after 24 s would
    // reach only about 720.
    const int n = 60 * 60;
    for (int f = 0; f < n; ++f) {
        frames(1);
        on += beacon->activeSelf();
    }
    EXPECT_NEAR(on, n / 2, 30);
}

TEST_F(Scenery, MyMoveOvertakesThePlayerBySixtyAndWaitsForAPlayerToFollow) {
    auto roots = build(R"({"objects": [{"name": "Jet", "position": [0, 50, 0],
        "components": [{"type": "MyMove", "xspeed": 1, "yspeed": 0}]}]})");
    Object* jet = roots[0];
    frames(30);
    EXPECT_EQ(jet->transform().position(), (Vec3{0, 50, 0})) << "no player to follow: it stays";
    // The player joins a running scene, so the jet has to find it late. Its controller is
    // disabled, which keeps the speed at 40.
    build(
        R"({"objects": [{"name": "player", "components": [{"type": "playerControler", "enabled": false, "speed": 40}],
        "children": [{"name": "Sensor", "tag": "Player", "components": [{"type": "BoxCollider", "isTrigger": true}]}]}]})");
    // Gives the jet time to pick up the player before the measured second begins.
    frames(2);
    Vec3 a = jet->transform().position();
    frames(60);
    Vec3 b = jet->transform().position();
    EXPECT_NEAR(b.z - a.z, 100, 0.5f) << "40 + 60 per second";
    EXPECT_NEAR(b.x - a.x, 1, 0.05f);
    EXPECT_FLOAT_EQ(jet->getComponent<MyMove>()->zspeed, 100);
}

TEST_F(Scenery, MoveForwardGathersSpeedUpToTen) {
    auto roots = build(
        R"({"objects": [{"name": "Car", "rotation": [0, 90, 0], "components": [{"type": "Move_forward"}]}]})");
    frames(60);
    auto* m = roots[0]->getComponent<Move_forward>();
    // Sixty frames hold 50 physics steps, and 50 x 0.05 is 2.5.
    EXPECT_NEAR(m->speed, 50 * 0.05f, 1e-3f) << "0.05 a physics step";
    frames(60 * 10);
    // Reaching 10 takes 200 steps, or 4 s, so after 11 s the speed has long been held at its
    // limit. The tolerance is just over one step.
    EXPECT_NEAR(m->speed, 10, 0.06f);
    Vec3 p = roots[0]->transform().position();
    // It covers about 20 m while gathering speed and some 70 m after that, well over 50. Turned 90
    // degrees, it must not drift along z.
    EXPECT_GT(p.x, 50) << "along its own forward axis, which points along +x";
    EXPECT_NEAR(p.z, 0, 1e-3f);
}
