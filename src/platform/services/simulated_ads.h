#pragma once
// Our ad network: simulated as a real one looks to its caller. Ads load after a latency and with a
// fill rate; a full-screen ad covers the game (which pauses, as a phone app does) for its duration;
// rewarded-video events are delivered on the network's own thread.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/services/ads.h"

namespace zv {

enum class AdFill { Fill, None, Flaky };

bool adFillFromName(const std::string& name, AdFill& out);

class SimulatedAdNetwork : public AdNetwork {
  public:
    struct Timing {
        double loadLatency = 0.5;  // seconds from load to loaded / failed
        double interstitial = 2.0;
        double video = 5.0;
    };
    explicit SimulatedAdNetwork(AdFill fill) : SimulatedAdNetwork(fill, Timing{}, 1) {}
    SimulatedAdNetwork(AdFill fill, Timing t, uint64_t seed);
    ~SimulatedAdNetwork() override;

    void initialize(const std::string& appId) override;
    void setMediationConsent(bool given) override { consent_ = given; }
    std::unique_ptr<BannerView> createBanner(const std::string& unitId, AdPosition pos) override;
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) override;
    RewardedVideo& rewardedVideo() override;

    // Advances loads and shows by `dt` seconds (headless: the fixed frame time, so runs replay) and
    // returns once the events this produced have been delivered on the network thread.
    void tick(double dt);

    // What covers the screen, for the front end to draw.
    enum class Showing { Nothing, Interstitial, Video };
    Showing showing() const;
    double showingLeft() const;  // seconds
    // The player closes the ad: a video closed early grants nothing.
    void closeShowing();
    bool bannerVisible(AdPosition& pos) const;

    bool initialized() const { return initialized_; }
    int initializeCalls() const { return initCalls_; }
    bool consent() const { return consent_; }
    int interstitialsShown() const { return interstitialsShown_; }
    int videosShown() const { return videosShown_; }

  private:
    class Banner;
    class Interstitial;
    class Video;
    friend class Banner;
    friend class Interstitial;
    friend class Video;

    bool fills();
    void post(std::function<void()> fn);
    void workerLoop();

    AdFill fill_;
    Timing timing_;
    uint64_t rng_;
    bool initialized_ = false, consent_ = false;
    // Events wait for tick(): the network thread runs only while the frame loop waits for it.
    bool openPending_ = false, closePending_ = false;
    int initCalls_ = 0, interstitialsShown_ = 0, videosShown_ = 0;

    std::unique_ptr<Video> video_;
    std::weak_ptr<Interstitial> shownInterstitial_;
    std::vector<std::weak_ptr<Interstitial>> interstitials_;
    Banner* banner_ = nullptr;

    Showing showing_ = Showing::Nothing;
    double showLeft_ = 0;

    std::thread worker_;
    mutable std::mutex mu_;
    std::condition_variable cv_, drained_;
    std::deque<std::function<void()>> queue_;
    bool busy_ = false, stop_ = false;
};

}  // namespace zv
