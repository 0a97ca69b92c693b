/*
 * Runs the ads manager against a simulated network and checks what reaches the store, the log and
 * the network. A case installs a network with the fill it wants, then calls boot(), which fetches
 * the one manager and initializes it; frame() afterwards ticks the network and runs the game. A
 * reward event raised by the network only leaves a mark, and the game's frame loop later turns it
 * into a grant, using the reward type stored when the video was asked for. Several cases tick the
 * network without running frames to keep those two steps apart.
 */
#include <gtest/gtest.h>

#include <thread>

#include "common/fixture.h"
#include "core/SaveKeys.h"
#include "economy/AdsManager.h"
#include "economy/InitializeAdsManager.h"
#include "platform/services/analytics.h"
#include "platform/services/simulated_ads.h"

using namespace zv;

class Ads : public test::EngineFixture {
  protected:
    void TearDown() override {
        EngineFixture::TearDown();  // the manager goes before the network its handlers point into
        setAdNetwork(nullptr);
    }
    // Call this before frame(), which goes through net. The pointer is only borrowed:
    // setAdNetwork() takes ownership, and TearDown ends the network's life there.
    SimulatedAdNetwork& network(AdFill fill) {
        auto n = std::make_unique<SimulatedAdNetwork>(fill);
        net = n.get();
        setAdNetwork(std::move(n));
        return *net;
    }
    // A frame of the game with the network ticked first, as the app does.
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            net->tick(1.0 / 60.0);
            frames(1);
        }
    }
    AdsManager* boot() {
        AdsManager* m = AdsManager::Instance();
        m->InitializeAds();
        return m;
    }
    SimulatedAdNetwork* net = nullptr;
};

TEST_F(Ads, ASecondInitializeChangesNothing) {
    network(AdFill::Fill);
    AdsManager* m = boot();
    frame(60);
    m->InitializeAds();
    // The count is still one after two calls, and the single log line confirms that the second
    // call stopped early.
    EXPECT_EQ(net->initializeCalls(), 1);
    EXPECT_TRUE(net->consent());
    EXPECT_EQ(Log::count("Initializing ads"), 1u);
    EXPECT_EQ(AdsManager::Instance(), m) << "one manager, kept";
    EXPECT_TRUE(m->object().persistent());
}

TEST_F(Ads, RewardTypeIsStoredBeforeTheShowEvenWithNothingLoaded) {
    network(AdFill::None);
    AdsManager* m = boot();
    frame(60);
    m->ShowRewardBasedVideo(3);
    EXPECT_EQ(store->getInt(Key::rewardType.name), 3);
    EXPECT_TRUE(Log::contains("Reward based video ad is not ready yet"));
    EXPECT_TRUE(Log::contains("HandleRewardBasedVideoFailedToLoad event received with message: No fill"));
    // Two more seconds of frames give a wrongly marked reward time to be granted before the check.
    frame(120);
    EXPECT_EQ(store->getInt(Key::Player_health.name), 0) << "nothing is granted";
}

TEST_F(Ads, AWatchedVideoGrantsTheStoredRewardFromTheFrameLoop) {
    network(AdFill::Fill);
    AdsManager* m = boot();
    frame(70);  // loaded, and the availability check has run
    ASSERT_TRUE(m->RewardIsAwailable);
    store->setInt(Key::Cash.name, 50);
    m->ShowRewardBasedVideo(0);
    EXPECT_FALSE(m->RewardIsAwailable);
    // The game stands under the video; the network counts it down on its own.
    for (int i = 0; i < 300; ++i)
        net->tick(1.0 / 60.0);
    EXPECT_TRUE(AdsManager::callbackCalled) << "raised on the network's thread";
    EXPECT_EQ(store->getInt(Key::Cash.name), 50) << "not granted inside the event";
    int n = 0;
    while (store->getInt(Key::Cash.name) == 50 && n < 200) {
        frame();
        ++n;
    }
    EXPECT_EQ(store->getInt(Key::Cash.name), 150);
    // 62 frames are just over one second, so this bounds the delay between the event and the
    // grant.
    EXPECT_LE(n, 62) << "granted at most updateFrequency after the event";
    EXPECT_TRUE(Log::contains("HandleRewardBasedVideoClosed event received"));
}

TEST_F(Ads, WhilePausedTheRewardArrivesOnTheNextFrame) {
    network(AdFill::Fill);
    AdsManager* m = boot();
    frame(70);
    m->ShowRewardBasedVideo(3);
    for (int i = 0; i < 300; ++i)
        net->tick(1.0 / 60.0);
    // With the time scale at zero, scaled time stands still, so a grant that waited for a scaled
    // interval would never come.
    Time::setTimeScale(0);
    frame();
    EXPECT_EQ(store->getInt(Key::Player_health.name), 1);
}

TEST_F(Ads, TwoRewardEventsBeforeADispatchGiveOneGrant) {
    network(AdFill::Fill);
    boot();
    store->setInt(Key::rewardType.name, 0);
    // Two rewards land from another thread before the frame loop looks.
    std::thread a([] { AdsManager::Instance()->HandleRewardBasedVideoRewarded(Reward{}); });
    a.join();
    std::thread b([] { AdsManager::Instance()->HandleRewardBasedVideoRewarded(Reward{}); });
    b.join();
    // Pausing brings the dispatch to the next frame, as the case above shows; the other two frames
    // would reveal a second grant.
    Time::setTimeScale(0);
    frame(3);
    EXPECT_EQ(store->getInt(Key::Cash.name), 100);
}

struct RewardCase {
    int type;
    const char* key;
    int before, after;
    // Null when the reward reports no analytics event; otherwise text expected in the log.
    const char* event;
};
class RewardTypes : public Ads, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardTypes, EachTypeWritesItsOwnKeyAndModeUnlocksReportEveryTime) {
    const RewardCase& c = GetParam();
    network(AdFill::Fill);
    AdsManager* m = boot();
    const char* keys[] = {"Cash", "Modelock1", "Modelock2", "Player_health"};
    for (const char* k : keys)
        store->setInt(k, k == std::string(c.key) ? c.before : 37);
    store->setInt(Key::rewardType.name, c.type);
    int events = Analytics::count();
    m->GiveRewardsMine();
    EXPECT_EQ(store->getInt(c.key), c.after);
    for (const char* k : keys) {
        if (k != std::string(c.key)) {
            EXPECT_EQ(store->getInt(k), 37) << k << " is not this reward's key";
        }
    }
    EXPECT_EQ(Analytics::count(), events + (c.event ? 1 : 0));
    if (c.event) {
        EXPECT_TRUE(Log::contains(c.event));
    }
}

// Cash is added to what is there, 250 becoming 350, while the two modes and the health go from 0
// to 1.
INSTANTIATE_TEST_SUITE_P(Table, RewardTypes,
                         ::testing::Values(RewardCase{0, "Cash", 250, 350, nullptr},
                                           RewardCase{1, "Modelock1", 0, 1, "infinitemodeunlock"},
                                           RewardCase{2, "Modelock2", 0, 1, "freeridemodeunlock"},
                                           RewardCase{3, "Player_health", 0, 1, nullptr}));

TEST_F(Ads, InterstitialWithNothingLoadedShowsNothingAndAsksForANewOne) {
    network(AdFill::None);
    AdsManager* m = boot();
    frame(60);
    InterstitialAd* before = m->currentInterstitial();
    m->ShowInterstitial();
    EXPECT_EQ(net->interstitialsShown(), 0);
    EXPECT_NE(m->currentInterstitial(), before);
}

TEST_F(Ads, BootstrapCopiesItsSettingsAtEveryStart) {
    network(AdFill::Fill);
    // The banner position is given as the number 0 and followed through both enums: the manager's
    // BannerPos::Top, then the network's AdPosition::Top.
    build(
        R"({"objects": [{"name": "Ads", "components": [{"type": "InitializeAdsManager", "myBannerPosition": 0,
        "myAdmobAppID": "app-1", "myAdmobBannerID": "b-1", "myAdmobIntersID": "i-1", "myAdmobRewardedID": "r-1"}]}]})");
    frame(40);
    AdsManager* m = AdsManager::Instance();
    EXPECT_EQ(m->AdmobAppID, "app-1");
    EXPECT_EQ(m->BannerPosition, BannerPos::Top);
    AdPosition pos;
    // bannerVisible() fills pos, so this has to come before the comparison below.
    EXPECT_TRUE(net->bannerVisible(pos));
    EXPECT_EQ(pos, AdPosition::Top);
}
