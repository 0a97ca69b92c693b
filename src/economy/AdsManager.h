/*
 * Declares a component that creates its own single instance and is reached through statics, which
 * the network's event handlers can use without holding a pointer. The instance holds the
 * identifiers, the poll timer and the ads in hand. Identifiers and banner position must be filled
 * in before InitializeAds, which already requests ads with them.
 */
#pragma once
// The one ads manager of the process: banners, interstitials and rewarded videos with their rewards.
#include <atomic>
#include <memory>
#include <string>

#include "platform/object/object.h"
#include "platform/services/ads.h"

enum class BannerPos { Top = 0, Bottom = 1 };

class AdsManager : public zv::Component {
  public:
    // Seconds between polls for a ready video and a pending reward while the time scale is above
    // 0.
    float updateFrequency = 1;
    float adTimer = 0;
    BannerPos BannerPosition = BannerPos::Bottom;
    std::string AdmobAppID, AdmobBannerID, AdmobIntersID, myAdmobRewardedID;
    // Refreshed by the poll in update, so it can lag behind the video's real state by about
    // updateFrequency.
    bool RewardIsAwailable = false;

    // Null until Instance is first called, and again after that manager is destroyed.
    static inline AdsManager* instance = nullptr;
    static inline bool isInitialized = false;
    // Raised from the network's thread, consumed by the frame loop.
    static inline std::atomic<bool> callbackCalled{false};

    static AdsManager* Instance();

    void InitializeAds();
    void RequestBanner();
    void RequestInterstitial();
    void RequestRewardBasedVideo();
    void ShowBanner();
    void HideAllAds();
    void HideAdmobBanner();
    void DestroyAdmobBanner();
    void DestroyInterstitial();
    void HideInterstitial() {}
    void ShowInterstitial();
    void ShowRewardBasedVideo(int rewardType);
    void GiveRewardsMine();
    static void Callback() { callbackCalled = true; }

    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoRewarded(const zv::Reward& reward);
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoLeftApplication();

    void update() override;
    void onDestroy() override;

    // Null before the first request. The manager keeps ownership, and the next request replaces
    // the ad, so do not store this pointer.
    zv::InterstitialAd* currentInterstitial() const { return interstitial.get(); }

  private:
    std::unique_ptr<zv::BannerView> bannerView;
    std::shared_ptr<zv::InterstitialAd> interstitial;
    // Borrowed from the ad network and never deleted here; null until first fetched.
    zv::RewardedVideo* rewardBasedVideo = nullptr;
};
