/*
 * Keeps one persistent manager that loads ads ahead, shows them on request and pays for watched
 * videos. Instance creates it on first use; InitializeAds then starts the network, requests the
 * ads and connects the video's events. A reward travels in steps: ShowRewardBasedVideo saves its
 * type, the network's event raises an atomic flag, and update later consumes the flag and has
 * GiveRewardsMine read the type back and write the saved progress.
 */
#include "economy/AdsManager.h"

#include "platform/object/statics.h"

#include "core/SaveKeys.h"
#include "platform/loop/time.h"
#include "platform/scene/registry.h"
#include "platform/services/analytics.h"
#include "platform/services/log.h"
#include "platform/store/prefs.h"

using zv::Prefs;

// Creates the manager when there is none, so callers need not place one in a scene. The object is
// made persistent so that a scene load does not take the manager and its ads with it.
AdsManager* AdsManager::Instance() {
    if (!instance) {
        zv::Object* o = zv::Object::create("AdsManager");
        instance = o->addComponent<AdsManager>();
        zv::dontDestroyOnLoad(o);
    }
    return instance;
}

void AdsManager::onDestroy() {
    // Only at process end: the object is persistent. Handlers must not reach a dead manager.
    if (rewardBasedVideo) rewardBasedVideo->events = {};
    // Another copy being destroyed must not clear the pointer to the manager in use.
    if (instance == this) instance = nullptr;
}

void AdsManager::InitializeAds() {
    // The flag is static, so a later scene may call this again without starting the network or
    // connecting the events twice.
    if (isInitialized) return;
    isInitialized = true;
    zv::log("Initializing ads");
    zv::AdNetwork& net = zv::adNetwork();
    net.setMediationConsent(true);
    net.initialize(AdmobAppID);
    RequestBanner();
    RequestInterstitial();
    rewardBasedVideo = &net.rewardedVideo();
    RequestRewardBasedVideo();
    // The handlers capture nothing and look up the instance when they run, so an event that finds
    // the pointer cleared does nothing.
    auto& ev = rewardBasedVideo->events;
    ev.loaded = [] {
        if (instance) instance->HandleRewardBasedVideoLoaded();
    };
    ev.failedToLoad = [](const std::string& m) {
        if (instance) instance->HandleRewardBasedVideoFailedToLoad(m);
    };
    ev.opening = [] {
        if (instance) instance->HandleRewardBasedVideoOpened();
    };
    ev.started = [] {
        if (instance) instance->HandleRewardBasedVideoStarted();
    };
    ev.rewarded = [](const zv::Reward& r) {
        if (instance) instance->HandleRewardBasedVideoRewarded(r);
    };
    ev.closed = [] {
        if (instance) instance->HandleRewardBasedVideoClosed();
    };
    ev.leftApplication = [] {
        if (instance) instance->HandleRewardBasedVideoLeftApplication();
    };
}

void AdsManager::RequestBanner() {
    // Identifier and position are read here, so a change to either shows only after another
    // request.
    bannerView = zv::adNetwork().createBanner(
        AdmobBannerID, BannerPosition == BannerPos::Top ? zv::AdPosition::Top : zv::AdPosition::Bottom);
    bannerView->load(zv::AdRequest{});
}

void AdsManager::RequestInterstitial() {
    interstitial = zv::adNetwork().createInterstitial(AdmobIntersID);  // the previous one is dropped
    interstitial->load(zv::AdRequest{});
}

void AdsManager::RequestRewardBasedVideo() {
    // Fetched here as well, so that a video can be requested before InitializeAds has run.
    if (!rewardBasedVideo) rewardBasedVideo = &zv::adNetwork().rewardedVideo();
    rewardBasedVideo->load(zv::AdRequest{}, myAdmobRewardedID);
}

void AdsManager::ShowBanner() {
    if (bannerView) bannerView->show();
}
void AdsManager::HideAllAds() {
    // Interstitials and rewarded videos are not touched.
    HideAdmobBanner();
}
void AdsManager::HideAdmobBanner() {
    if (bannerView) bannerView->hide();
}
void AdsManager::DestroyAdmobBanner() {
    // The view stays owned after this; RequestBanner replaces it.
    if (bannerView) bannerView->destroy();
}
void AdsManager::DestroyInterstitial() {
    if (interstitial) interstitial->destroy();
}

void AdsManager::ShowInterstitial() {
    // The caller never waits: an ad that is not loaded is passed over, and a new one is requested
    // in both cases.
    if (interstitial && interstitial->isLoaded()) interstitial->show();
    RequestInterstitial();
}

void AdsManager::ShowRewardBasedVideo(int rewardType) {
    // Saved before the video is shown, because the payout happens later and reads the type from
    // the store. A later call overwrites it.
    Prefs::SetInt(Key::rewardType, rewardType);
    if (!rewardBasedVideo) rewardBasedVideo = &zv::adNetwork().rewardedVideo();
    if (rewardBasedVideo->isLoaded()) {
        rewardBasedVideo->show();
        RequestRewardBasedVideo();
        // Stays false until the next poll in update asks the video again.
        RewardIsAwailable = false;
        return;
    }
    RequestRewardBasedVideo();
    zv::log("Reward based video ad is not ready yet");
}

void AdsManager::GiveRewardsMine() {
    // A missing key reads as type 0, the cash reward. Cash adds up, so 250 becomes 350, while
    // repeating types 1 to 3 just writes the same 1 again. An unknown type pays nothing.
    switch (Prefs::GetInt(Key::rewardType, 0)) {
        case 0:
            Prefs::SetInt(Key::Cash, Prefs::GetInt(Key::Cash) + 100);
            break;
        case 1:
            Prefs::SetInt(Key::Modelock1, 1);
            zv::Analytics::event("infinitemodeunlock");
            break;
        case 2:
            Prefs::SetInt(Key::Modelock2, 1);
            zv::Analytics::event("freeridemodeunlock");
            break;
        case 3:
            Prefs::SetInt(Key::Player_health, 1);
            break;
        default:
            break;
    }
}

void AdsManager::update() {
    // While time runs, the code below is reached only when the timer passes updateFrequency, about
    // once a second by default. At time scale 0 the timer is bypassed and every frame polls, so a
    // reward earned while the game is paused is still paid.
    if (zv::Time::timeScale() > 0) {
        adTimer += zv::Time::deltaTime();
        if (!(adTimer > updateFrequency)) return;
        adTimer = 0;
    }
    RewardIsAwailable = rewardBasedVideo && rewardBasedVideo->isLoaded();
    // The exchange reads and clears the flag in one atomic step, so a raise arriving just
    // afterwards is kept for the next poll. Several raises before one poll pay once.
    if (callbackCalled.exchange(false)) GiveRewardsMine();
}

// The network's events: they only log and raise the flag, from whatever thread they arrive on.
void AdsManager::HandleRewardBasedVideoLoaded() {
    zv::log("HandleRewardBasedVideoLoaded event received");
}
void AdsManager::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
    zv::log("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
}
void AdsManager::HandleRewardBasedVideoOpened() {
    zv::log("HandleRewardBasedVideoOpened event received");
}
void AdsManager::HandleRewardBasedVideoStarted() {
    zv::log("HandleRewardBasedVideoStarted event received");
}
void AdsManager::HandleRewardBasedVideoRewarded(const zv::Reward&) {
    // The network's reward details are ignored: the payout follows the type saved by
    // ShowRewardBasedVideo.
    Callback();
}
void AdsManager::HandleRewardBasedVideoClosed() {
    zv::log("HandleRewardBasedVideoClosed event received");
}
void AdsManager::HandleRewardBasedVideoLeftApplication() {
    zv::log("HandleRewardBasedVideoLeftApplication event received");
}

ZV_COMPONENT(AdsManager) {
    ZV_FIELDS(updateFrequency, BannerPosition, AdmobAppID, AdmobBannerID, AdmobIntersID, myAdmobRewardedID);
    ZV_HANDLERS(ShowInterstitial, ShowBanner, HideAllAds, ShowRewardBasedVideo);
}

// The atomic flag has its own reset below, a function that stores false in it.
ZV_STATICS(AdsManager, isInitialized)
[[maybe_unused]] static const bool zvResetCallback =
    zv::Statics::addReset("AdsManager.callbackCalled", [] { AdsManager::callbackCalled = false; });
