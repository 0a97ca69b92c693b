#pragma once
// The advertising network, as the game's ads manager sees it: banners, interstitials and the
// rewarded-video singleton. Event handlers of the rewarded video may be called from another thread.
#include <functional>
#include <memory>
#include <string>

namespace zv {

enum class AdPosition { Top, Bottom };

struct AdRequest {};  // a fresh, empty request: no keywords, no test devices, no extras

class BannerView {
  public:
    virtual ~BannerView() = default;
    virtual void load(const AdRequest&) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;
};

class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;
    virtual void load(const AdRequest&) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;
};

struct Reward {
    std::string type;
    double amount = 0;
};

class RewardedVideo {
  public:
    struct Events {
        std::function<void()> loaded;
        std::function<void(const std::string& message)> failedToLoad;
        std::function<void()> opening;
        std::function<void()> started;
        std::function<void(const Reward&)> rewarded;
        std::function<void()> closed;
        std::function<void()> leftApplication;
    };
    virtual ~RewardedVideo() = default;
    virtual void load(const AdRequest&, const std::string& unitId) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    // Handlers subscribed by the caller; the network calls them (possibly on its own thread).
    Events events;
};

class AdNetwork {
  public:
    virtual ~AdNetwork() = default;
    virtual void initialize(const std::string& appId) = 0;
    virtual void setMediationConsent(bool given) = 0;
    virtual std::unique_ptr<BannerView> createBanner(const std::string& unitId, AdPosition pos) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) = 0;
    virtual RewardedVideo& rewardedVideo() = 0;
};

// The process's ad network; by default one that never fills.
AdNetwork& adNetwork();
void setAdNetwork(std::unique_ptr<AdNetwork> n);  // nullptr restores the default

}  // namespace zv
