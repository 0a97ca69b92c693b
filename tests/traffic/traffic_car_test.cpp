// The traffic car: top speed from the player's, lane changes, lamps, look-ahead, immobilising, re-placing.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Tags.h"
#include "platform/loop/time.h"
#include "traffic/AI_mine.h"
#include "traffic_fixture.h"

using namespace zv;

// Each test lays a road, puts cars on it, steps the engine a number of frames and reads the car's
// public fields. Inputs go in the same way: a test writes a request, a flag or the static player
// speed, and the frames that follow let the car act on it. The road is built before any car is
// placed, with an empty pool, so no traffic appears but the cars a test adds. Sixty frames count
// as one second.
class TrafficCarRun : public test::TrafficFixture {};

// `previous` is what the car's top speed holds before the frame. Where `expected` equals it, the
// case demands that the speed is left alone.
struct TopSpeedCase {
    float player, previous, expected;
};
class TopSpeed : public test::TrafficFixture, public ::testing::WithParamInterface<TopSpeedCase> {};

TEST_P(TopSpeed, FollowsThePlayersSpeedBandByBandAndHoldsAtTheExactEdges) {
    const auto& c = GetParam();
    buildRoad(0);
    TrafficCar* t = car(1, 100);
    // Set after the car is made and before the frame, so a value that was kept can be told from
    // one that was computed.
    t->maximumSpeed = c.previous;
    playerControler::pc_speed = c.player;
    frames(1);
    EXPECT_NEAR(t->maximumSpeed, c.expected, 1e-4f) << "player at " << c.player;
}

// Below 20 the result is a flat 14; above it the player's speed is scaled by a factor that grows
// per band: 20.5 gives 14 + 4.1 = 18.1, and 45 gives 14 + 27 = 41. Exactly 20, 30, 40 and 50
// belong to no band, so the old 99 or 7 must survive. At 30 the neighbouring formulas would give
// 20 or 26, never 7.
INSTANTIATE_TEST_SUITE_P(
    Bands, TopSpeed,
    ::testing::Values(TopSpeedCase{0, 99, 14}, TopSpeedCase{19.9f, 99, 14}, TopSpeedCase{20, 99, 99},
                      TopSpeedCase{20.5f, 99, 14 + 0.2f * 20.5f}, TopSpeedCase{29.9f, 99, 14 + 0.2f * 29.9f},
                      TopSpeedCase{30, 7, 7}, TopSpeedCase{30.5f, 99, 14 + 0.4f * 30.5f},
                      TopSpeedCase{40, 7, 7}, TopSpeedCase{45, 99, 14 + 0.6f * 45}, TopSpeedCase{50, 7, 7},
                      TopSpeedCase{50.5f, 99, 14 + 0.8f * 50.5f}, TopSpeedCase{200, 99, 14 + 0.8f * 200}));

TEST_F(TrafficCarRun, MakesALookAheadVolumeTwoBodyLengthsLongOnTheIgnoredLayer) {
    buildRoad(0);
    TrafficCar* t = car(1, 100);
    BoxCollider* body = t->bodyCollider.get();
    BoxCollider* v = t->triggerCollider.get();
    ASSERT_TRUE(body && v);
    EXPECT_TRUE(v->isTrigger);
    EXPECT_EQ(v->object().name(), "TriggerVolume");
    EXPECT_EQ(v->object().layer(), kIgnoreRaycastLayer);
    EXPECT_NEAR(v->size.x, body->size.x * 1.5f, 1e-5f);
    EXPECT_NEAR(v->size.y, body->size.y, 1e-5f);
    // Three body lengths starting at the body's own rear leave two lengths in front of the bumper,
    // which the bounds below confirm.
    EXPECT_NEAR(v->size.z, body->size.z * 3, 1e-5f);
    Bounds b = body->bounds(), vb = v->bounds();
    EXPECT_NEAR(vb.min().z, b.min().z, 1e-3f) << "rears line up";
    EXPECT_NEAR(vb.max().z, b.max().z + 2 * body->size.z, 1e-3f);
    EXPECT_EQ(t->rigid->constraints, Freeze::PositionY | Freeze::RotationX | Freeze::RotationZ);
    // With nothing met yet, the measure rests at 50, the value the later tests treat as "nothing
    // seen".
    EXPECT_FLOAT_EQ(t->distance, 50);
}

TEST_F(TrafficCarRun, DrivesDownItsLaneAtItsTopSpeed) {
    buildRoad(0);
    TrafficCar* t = car(1, 100);
    frames(180);
    Vec3 p = t->transform().position();
    EXPECT_FLOAT_EQ(p.x, 0);
    // The height `car` placed it at, held exactly because the body's Y position is frozen.
    EXPECT_FLOAT_EQ(p.y, 0.286f);
    EXPECT_GT(p.z, 110) << "it moved forward";
    EXPECT_FLOAT_EQ(t->desiredSpeed, 14);
    // The body's drag of 1 against the steer toward 14: it settles at three quarters of it.
    EXPECT_NEAR(t->rigid->velocity().z, 10.5f, 0.3f);
}

// An `endLane` equal to `lane` means the request is refused at the road's edge; `endX` is the x of
// the lane it ends in.
struct LaneCase {
    int lane;
    TrafficCar::ChangingLines ask;
    int endLane;
    float endX;
};
class LaneChange : public test::TrafficFixture, public ::testing::WithParamInterface<LaneCase> {};

TEST_P(LaneChange, MovesOneLaneWithItsIndicatorOrStaysAtTheRoadsEdge) {
    const auto& c = GetParam();
    buildRoad(0);
    TrafficCar* t = car(c.lane, 100);
    frames(2);
    t->changingLines = c.ask;
    bool signalled = false;
    const auto side =
        c.ask == TrafficCar::ChangingLines::Left ? TrafficCar::SignalsOn::Left : TrafficCar::SignalsOn::Right;
    // The limit of 600 frames, ten seconds, makes a change that never finishes fail the check
    // below instead of hanging the run.
    for (int i = 0; i < 600 && t->changingLines != TrafficCar::ChangingLines::Straight; ++i) {
        frames(1);
        // Gathered frame by frame, because the indicator is already off again once the loop ends.
        signalled = signalled || t->signalsOn == side;
    }
    EXPECT_EQ(t->changingLines, TrafficCar::ChangingLines::Straight);
    EXPECT_EQ(t->currentLine, c.endLane);
    EXPECT_EQ(signalled, c.endLane != c.lane) << "the indicator shows only while it moves";
    EXPECT_EQ(t->signalsOn, TrafficCar::SignalsOn::Off);
    frames(120);  // turns back to straight ahead
    // Lanes are 3 apart, so a tolerance of 0.7 allows some drift but cannot accept the wrong lane.
    EXPECT_NEAR(t->transform().position().x, c.endX, 0.7f);
    EXPECT_LT(angle(t->transform().rotation(), Quat::identity()), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Lanes, LaneChange,
                         ::testing::Values(LaneCase{1, TrafficCar::ChangingLines::Right, 2, 3},
                                           LaneCase{1, TrafficCar::ChangingLines::Left, 0, -3},
                                           LaneCase{0, TrafficCar::ChangingLines::Left, 0, -3},
                                           LaneCase{2, TrafficCar::ChangingLines::Right, 2, 3}));

TEST_F(TrafficCarRun, AtTheOuterLaneTheRequestEndsAtOnceWithoutMoving) {
    buildRoad(0);
    TrafficCar* t = car(0, 100);
    frames(2);
    t->changingLines = TrafficCar::ChangingLines::Left;
    // A single frame must be enough here, and x must still be exactly -3: the refusal may not
    // begin a swerve and then undo it.
    frames(1);
    EXPECT_EQ(t->changingLines, TrafficCar::ChangingLines::Straight);
    EXPECT_EQ(t->currentLine, 0);
    EXPECT_FLOAT_EQ(t->transform().position().x, -3);
}

TEST_F(TrafficCarRun, ARequestDuringALaneChangeIsIgnoredAndBothSidesAreDrawn) {
    buildRoad(0);
    TrafficCar* t = car(1, 100);
    int left = 0, right = 0;
    for (int i = 0; i < 400; ++i) {
        // Cleared before each draw, since a pending request would make the call do nothing, as the
        // second loop shows.
        t->changingLines = TrafficCar::ChangingLines::Straight;
        t->ChangeLines();
        (t->changingLines == TrafficCar::ChangingLines::Left ? left : right)++;
    }
    // An even draw gives about 200 a side with a standard deviation of 10, so 150 leaves a wide
    // margin for chance.
    EXPECT_GT(left, 150);
    EXPECT_GT(right, 150);
    t->changingLines = TrafficCar::ChangingLines::Left;
    // Fifty repeats rule out luck: a fresh draw each time would hardly come up left every time.
    for (int i = 0; i < 50; ++i) {
        t->ChangeLines();
        EXPECT_EQ(t->changingLines, TrafficCar::ChangingLines::Left);
    }
}

TEST_F(TrafficCarRun, IndicatorsBlinkOnTheirSideHalfASecondInEverySecond) {
    buildRoad(0);
    TrafficCar* t = car(1, 100);
    frames(1);
    t->signalsOn = TrafficCar::SignalsOn::Left;
    t->signalTimer = 0;
    int onLeft = 0, onRight = 0;
    for (int i = 0; i < 120; ++i) {
        t->signalsOn = TrafficCar::SignalsOn::Left;  // kept on while the car drives straight
        frames(1);
        for (auto& l : t->signalLights) {
            // The sign of the lamp's local x tells its side of the car.
            float x = l->transform().localPosition().x;
            if (l->intensity > 0) (x < 0 ? onLeft : onRight)++;
        }
    }
    EXPECT_EQ(onRight, 0);
    // Two lamps lit for 60 of the 120 frames make 120 counts; the tolerance of 4 is two frames
    // with both lamps.
    EXPECT_NEAR(onLeft, 120, 4) << "two lights on the left, each lit in half of the frames";
    t->signalsOn = TrafficCar::SignalsOn::All;
    // Puts the blink in its lit half, whatever phase the loop above ended in.
    t->signalTimer = 0.1f;
    frames(1);
    for (auto& l : t->signalLights)
        EXPECT_FLOAT_EQ(l->intensity, 1) << "hazard lights light all four";
}

TEST_F(TrafficCarRun, BrakeLampsLightWhenSomethingIsNearAheadAndHeadLampsFadeIn) {
    buildRoad(0);
    TrafficCar* t = car(1, 100);
    frames(60);
    EXPECT_TRUE(t->brakingOn) << "the first measure, 50, is under 100";
    for (auto& l : t->brakeLights)
        EXPECT_NEAR(l->intensity, 1, 0.01f);
    // Either state of the head lamps is accepted; the test only asks that the intensity has
    // reached the one that `headlightsOn` calls for.
    for (auto& l : t->headLights)
        EXPECT_NEAR(l->intensity, t->headlightsOn ? 1.0f : 0.0f, 0.01f);
}

TEST_F(TrafficCarRun, MeasuresTheNearestSolidInItsVolumeAndIgnoresTriggers) {
    buildRoad(0);
    TrafficCar* t = car(1, 100);
    float z = t->transform().position().z;
    Object* coin = block("coin", {0, 0.8f, z + 8}, {1, 1, 1});
    coin->getComponent<BoxCollider>()->isTrigger = true;
    frames(3);
    EXPECT_FLOAT_EQ(t->distance, 50) << "a trigger is not measured";
    t->setEnabled(false);  // held still, for a solid just behind it
    Object* behind = block("wall", {0, 0.8f, t->transform().position().z - 2.4f}, {1.5f, 2, 0.3f});
    frames(4);
    EXPECT_FLOAT_EQ(t->distance, 50) << "touching the hazard part's rear is not being in the volume";
    destroy(behind);
    t->setEnabled(true);
    Object* wall = block("wall", {0, 0.8f, t->transform().position().z + 7});
    frames(2);
    // The measure runs between the two centres, not to the near face: a wall 7 ahead reads about
    // 7, though its face is 2.5 closer. The tolerance covers what the car drives between measuring
    // and checking.
    EXPECT_NEAR(t->distance, zv::distance(t->transform().position(), wall->transform().position()), 0.5f);
    destroy(wall);
    frames(1);  // its last step with the wall
    float measured = t->distance;
    frames(4);
    EXPECT_FLOAT_EQ(t->distance, measured) << "leaving the volume changes nothing";
    // The last measure stays until this call puts it back to 50.
    t->SpeedUp();
    EXPECT_FLOAT_EQ(t->distance, 50);
}

TEST_F(TrafficCarRun, SeeingThePlayerAheadItTakesItselfOutOfTheWay) {
    buildRoad(0);
    TrafficCar* t = car(1, 100);
    frames(1);
    // The box is 5 deep, so its near face is at 302.5, which is 202.5 from where the car started.
    Object* far = block(Tag::Player.data(), {0, 1, 100 + 205});
    frames(2);
    EXPECT_TRUE(t->object().activeSelf()) << "beyond the 200 m ray";
    destroy(far);
    // The wall spans 147.5 to 152.5 and hides the player behind it, whose near face is at 167.5.
    Object* wall = block("wall", {0, 1, 150});
    block(Tag::Player.data(), {0, 1, 170});
    frames(2);
    EXPECT_TRUE(t->object().activeSelf()) << "the ray stops at the first collider";
    destroy(wall);
    frames(4);  // gone at the end of the first; at least one physics step after that
    EXPECT_FALSE(t->object().activeSelf());
}

TEST_F(TrafficCarRun, APlayerInTheNextLaneIsNotInTheWayAndOneThatTurnsUpLaterIsSeen) {
    buildRoad(0);
    TrafficCar* t = car(1, 100);
    frames(1);
    // At x 3 and 1.5 wide, the box reaches in only to 2.25, clear of the middle lane.
    Object* side = block(Tag::Player.data(), {3, 1, 140});
    frames(30);
    EXPECT_TRUE(t->object().activeSelf()) << "a lane over: not ahead";
    destroy(side);
    frames(60);  // with no player known, every ray is cast
    block(Tag::Player.data(), {0, 1, t->transform().position().z + 60});
    int n = 0;
    // Counts the frames until the car is gone, with a cap so a car that never reacts fails rather
    // than loops on.
    while (t->object().activeSelf() && n < 60) {
        frames(1);
        ++n;
    }
    EXPECT_FALSE(t->object().activeSelf());
    EXPECT_LE(n, 3);
}

struct ProtectionCase {
    float since;  // seconds since the car was placed
    bool immobilised;
};
class SpawnProtection : public test::TrafficFixture, public ::testing::WithParamInterface<ProtectionCase> {};

TEST_P(SpawnProtection, AHitFromTrafficWithinHalfASecondOfPlacingIsForgiven) {
    const auto& c = GetParam();
    buildRoad(0);
    TrafficCar* t = car(1, 100);
    TrafficCar* other = car(0, 100);  // another traffic car, a lane over
    frames(1);
    // Restarts the protection time from zero, so the wait below is measured from this placing.
    t->OnReAligned();
    // Rounded rather than cut off, so a product just under a whole number does not lose a frame.
    frames(static_cast<int>(std::lround(c.since * 60)));
    Vec3 p = t->transform().position();
    other->transform().setPosition({p.x - 1.5f, p.y, p.z});  // it swerves into this car's side
    // These frames count toward the age too: the 0.4 s case ends at 27 frames, 0.45 s, still
    // inside the half second.
    frames(3);
    EXPECT_EQ(t->immobilized, c.immobilised) << c.since << " s after placing";
    if (c.immobilised) {
        EXPECT_EQ(t->signalsOn, TrafficCar::SignalsOn::All) << "hazard lights";
    }
}

INSTANTIATE_TEST_SUITE_P(Times, SpawnProtection,
                         ::testing::Values(ProtectionCase{0.1f, false}, ProtectionCase{0.4f, false},
                                           ProtectionCase{0.6f, true}, ProtectionCase{2, true}));

TEST_F(TrafficCarRun, AnImmobilisedCarCoastsToAStopAndOnlyHitsByTrafficCount) {
    buildRoad(0);
    TrafficCar* t = car(1, 100);
    frames(60);
    Object* wall = block("wall", {0, 0.8f, t->transform().position().z + 3.5f});
    // Kinematic, so the car's hit cannot push the wall away.
    wall->addComponent<Rigidbody>()->isKinematic = true;
    frames(5);
    EXPECT_FALSE(t->immobilized) << "only a collision with an \"enemy\" immobilises";
    destroy(wall);
    // Set by hand, so the coasting is tested apart from the crash that normally causes it.
    t->immobilized = true;
    float before = t->desiredSpeed;
    frames(120);
    // Under 30% after two seconds needs a decay rate above about 0.6 per second.
    EXPECT_LT(t->desiredSpeed, before * 0.3f);
    EXPECT_GT(t->desiredSpeed, 0) << "a lerp by the step time: it slows, never quite stopping";
}

TEST_F(TrafficCarRun, ReplacingResetsTheCarForItsNewPlace) {
    buildRoad(0);
    TrafficCar* t = car(1, 100);
    frames(30);
    // Each field gets a value unlike its reset one, so a check below cannot pass on something that
    // was never touched.
    t->immobilized = true;
    t->signalsOn = TrafficCar::SignalsOn::All;
    t->changingLines = TrafficCar::ChangingLines::Left;
    t->distance = 3;
    t->OnReAligned();
    EXPECT_FALSE(t->immobilized);
    EXPECT_EQ(t->signalsOn, TrafficCar::SignalsOn::Off);
    EXPECT_EQ(t->changingLines, TrafficCar::ChangingLines::Straight);
    EXPECT_FLOAT_EQ(t->distance, 50);
    EXPECT_FLOAT_EQ(t->spawnProtection, 0);
    EXPECT_EQ(t->rigid->velocity(), Vec3::zero());
    // Re-placing picks a new top speed between the car's base value and one and a half times it.
    EXPECT_GE(t->maximumSpeed, t->_maximumSpeed);
    EXPECT_LE(t->maximumSpeed, 1.5f * t->_maximumSpeed);
}

TEST_F(TrafficCarRun, ACarWhoseHazardAWreckUsedUpTakesANewOneWhenPlacedAgain) {
    buildRoad(0);
    TrafficCar* t = car(1, 100);
    // Three rounds show that a replacement can be wrecked and replaced in turn, not just the first
    // hazard.
    for (int wreck = 0; wreck < 3; ++wreck) {
        Transform* h = t->transform().find("Hazard");
        ASSERT_NE(h, nullptr) << "wreck " << wreck;
        EXPECT_TRUE(h->object().activeSelf());
        EXPECT_TRUE(h->object().compareTag(Tag::mine));
        destroy(&h->object());  // as the player's wreck does
        // Lets the destruction take effect before the lookup expects nothing.
        frames(1);
        EXPECT_EQ(t->transform().find("Hazard"), nullptr);
        t->OnReAligned();
    }
    frames(1);
    Transform* h = t->transform().find("Hazard");
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->object().getComponent<BoxCollider>()->isTrigger);
    // The new hazard sits where the spare does, and the spare is still there after three
    // replacements.
    EXPECT_LT(zv::distance(h->localPosition(), t->transform().find("HazardSpare")->localPosition()), 1e-5f);
}

TEST_F(TrafficCarRun, TheChaseFlagIgnoresCarsAheadAndCrashesAndDrivesAtTheChaseSpeed) {
    buildRoad(0);
    TrafficCar* don = car(1, 100);
    don->Don = true;
    AI_mine::desired_speed = 30;
    TrafficCar* other = car(0, 100);
    // Forty frames are 0.67 s, past the half second in which an ordinary car forgives a hit, so
    // the flag is what spares this one.
    frames(40);
    EXPECT_FLOAT_EQ(don->desiredSpeed, 30);
    // Near enough that an ordinary car would measure it, as the wall 7 ahead is in the measuring
    // test.
    block("wall", {0, 0.8f, don->transform().position().z + 8});
    Vec3 p = don->transform().position();
    // The same side swerve that immobilises an unprotected car in the spawn protection test.
    other->transform().setPosition({p.x - 1.5f, p.y, p.z});
    frames(3);
    EXPECT_FALSE(don->immobilized);
    EXPECT_FLOAT_EQ(don->distance, 50);
    EXPECT_TRUE(don->brakingOn) << "its distance stays 50, so its brake lamps stay lit";
}
