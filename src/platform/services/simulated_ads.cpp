/*
 * Imitates an ad network with countdowns that advance only in tick(). A load() starts a countdown,
 * and when it runs out fills() decides whether the ad arrived. Showing a loaded interstitial or
 * video sets showing_ and showLeft_, which tick() runs down unless closeShowing() ends the ad
 * first. Banners and interstitials are polled for their state; video events go through post() to
 * the worker thread, and tick() waits until they have all run.
 */
#include "platform/services/simulated_ads.h"

#include <algorithm>

namespace zv {

// Matches the exact lower-case name; out is left untouched when the result is false.
bool adFillFromName(const std::string& name, AdFill& out) {
    if (name == "fill")
        out = AdFill::Fill;
    else if (name == "none")
        out = AdFill::None;
    else if (name == "flaky")
        out = AdFill::Flaky;
    else
        return false;
    return true;
}

// ---- the three kinds of ad ----

class SimulatedAdNetwork::Banner : public BannerView {
  public:
    // The newest banner takes over banner_, the only one tick() advances and bannerVisible()
    // reports.
    Banner(SimulatedAdNetwork& n, AdPosition p) : net(n), pos(p) { n.banner_ = this; }
    ~Banner() override {
        // An older banner may die after a newer one has registered, and must not clear the newer
        // one's pointer.
        if (net.banner_ == this) net.banner_ = nullptr;
    }
    void load(const AdRequest&) override {
        if (!destroyed) loadLeft = net.timing_.loadLatency;
    }
    void show() override { visible = true; }
    void hide() override { visible = false; }
    void destroy() override {
        destroyed = true;
        visible = false;
        loaded = false;
    }
    SimulatedAdNetwork& net;
    AdPosition pos;
    // Negative means no request is pending; zero or more is the seconds left.
    double loadLeft = -1;
    bool loaded = false, visible = false, destroyed = false;
};

// The network holds only weak pointers to these, so an ad whose owner lets go of it drops out of
// the countdowns. One already on screen runs on, since its remaining time is kept in the network.
class SimulatedAdNetwork::Interstitial : public InterstitialAd {
  public:
    explicit Interstitial(SimulatedAdNetwork& n) : net(n) {}
    void load(const AdRequest&) override {
        if (!destroyed && !used) loadLeft = net.timing_.loadLatency;
    }
    bool isLoaded() const override { return loaded.load(); }
    void show() override;
    void destroy() override {
        destroyed = true;
        loaded = false;
    }
    SimulatedAdNetwork& net;
    double loadLeft = -1;
    std::atomic<bool> loaded{false};
    bool destroyed = false, used = false;  // an interstitial shows once
};

class SimulatedAdNetwork::Video : public RewardedVideo {
  public:
    explicit Video(SimulatedAdNetwork& n) : net(n) {}
    void load(const AdRequest&, const std::string& unitId) override {
        // show() clears loaded, so the next video can be requested while the current one is still
        // playing. After a failed load both conditions are false again and a retry is accepted.
        if (loaded || loadLeft >= 0) return;  // one request at a time, as the singleton allows
        unit = unitId;
        loadLeft = net.timing_.loadLatency;
    }
    bool isLoaded() const override { return loaded.load(); }
    void show() override;
    SimulatedAdNetwork& net;
    std::string unit;
    double loadLeft = -1;
    std::atomic<bool> loaded{false};
};

void SimulatedAdNetwork::Interstitial::show() {
    // Only one full-screen ad runs at a time. A refused show() is silent and leaves the ad loaded
    // for a later try.
    if (!loaded || net.showing_ != Showing::Nothing) return;
    loaded = false;
    used = true;
    net.showing_ = Showing::Interstitial;
    net.showLeft_ = net.timing_.interstitial;
    net.interstitialsShown_++;
}

void SimulatedAdNetwork::Video::show() {
    if (!loaded || net.showing_ != Showing::Nothing) return;
    loaded = false;
    net.showing_ = Showing::Video;
    net.showLeft_ = net.timing_.video;
    net.videosShown_++;
    net.openPending_ = true;  // delivered by the next tick, like every event
}

// ---- the network ----

SimulatedAdNetwork::SimulatedAdNetwork(AdFill fill, Timing t, uint64_t seed)
    : fill_(fill), timing_(t), rng_(seed * 0x9E3779B97F4A7C15ULL + 7) {
    video_ = std::make_unique<Video>(*this);
    // Started in the body, not the initialiser list: worker_ is declared before the mutex,
    // condition variables and queue that the loop uses, so they would not exist yet.
    worker_ = std::thread([this] { workerLoop(); });
}

SimulatedAdNetwork::~SimulatedAdNetwork() {
    {
        std::lock_guard<std::mutex> l(mu_);
        stop_ = true;
    }
    cv_.notify_all();
    // Joined before any member is destroyed, because queued jobs refer to the video's events. The
    // loop finishes what is queued before it stops.
    worker_.join();
    if (banner_) banner_->destroy();
}

void SimulatedAdNetwork::initialize(const std::string&) {
    initCalls_++;
    initialized_ = true;
}

std::unique_ptr<BannerView> SimulatedAdNetwork::createBanner(const std::string&, AdPosition pos) {
    return std::make_unique<Banner>(*this, pos);
}

std::shared_ptr<InterstitialAd> SimulatedAdNetwork::createInterstitial(const std::string&) {
    auto i = std::make_shared<Interstitial>(*this);
    // Drops entries whose ads are gone, so the list does not grow with every interstitial ever
    // made.
    std::erase_if(interstitials_, [](auto& w) { return w.expired(); });
    interstitials_.push_back(i);
    return i;
}

RewardedVideo& SimulatedAdNetwork::rewardedVideo() {
    return *video_;
}

bool SimulatedAdNetwork::fills() {
    switch (fill_) {
        case AdFill::Fill:
            return true;
        case AdFill::None:
            return false;
        // An xorshift step, then one bit of the state decides, so about half the requests fill and
        // a seed repeats its sequence. A zero state would stay zero for good; the constructor's +
        // 7 makes seed 0 start at 7.
        default: {
            // Its own generator, so the game's random sequence is the same with any fill.
            rng_ ^= rng_ << 13;
            rng_ ^= rng_ >> 7;
            rng_ ^= rng_ << 17;
            return (rng_ >> 11) % 2 == 0;
        }
    }
}

void SimulatedAdNetwork::post(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> l(mu_);
        queue_.push_back(std::move(fn));
    }
    cv_.notify_all();
}

void SimulatedAdNetwork::workerLoop() {
    std::unique_lock<std::mutex> l(mu_);
    for (;;) {
        cv_.wait(l, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty() && stop_) return;
        auto fn = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // Unlocked while the handler runs, so tick() can queue more meanwhile. busy_ covers the
        // job that has left the queue but not finished; a handler that called tick() would
        // therefore wait for itself forever.
        l.unlock();
        fn();
        l.lock();
        busy_ = false;
        if (queue_.empty()) drained_.notify_all();
    }
}

void SimulatedAdNetwork::tick(double dt) {
    // Counting down in seconds; 1e-9 absorbs the rounding of summed frame times.
    auto due = [dt](double& left) {
        // With the default latency of 0.5 and dt of 0.1, the load is due on the fifth tick even if
        // the subtractions leave a tiny positive remainder.
        if (left < 0 || (left -= dt) > 1e-9) return false;
        left = -1;
        return true;
    };
    // Each finished load draws from fills() in a fixed order: banner, interstitials as created,
    // then video. Changing the order would change which ads a given seed fills under Flaky.
    if (banner_ && due(banner_->loadLeft)) banner_->loaded = fills();
    for (auto& w : interstitials_)
        if (auto i = w.lock(); i && due(i->loadLeft)) i->loaded = fills();
    RewardedVideo::Events& ev = video_->events;
    // Opening is queued ahead of closing, so a video shown and closed between two ticks still
    // reports opening, started, closed in that order.
    if (openPending_) {
        openPending_ = false;
        post([&ev] {
            if (ev.opening) ev.opening();
            if (ev.started) ev.started();
        });
    }
    if (closePending_) {
        closePending_ = false;
        post([&ev] {
            if (ev.closed) ev.closed();
        });
    }
    if (due(video_->loadLeft)) {
        if (fills()) {
            video_->loaded = true;
            post([&ev] {
                if (ev.loaded) ev.loaded();
            });
        } else {
            post([&ev] {
                if (ev.failedToLoad) ev.failedToLoad("No fill");
            });
        }
    }
    // A video that plays to its end gives the reward before closed; an interstitial ends without
    // any event.
    if (showing_ != Showing::Nothing && (showLeft_ -= dt) <= 1e-9) {
        if (showing_ == Showing::Video)
            post([&ev] {
                if (ev.rewarded) ev.rewarded(Reward{"coins", 1});
                if (ev.closed) ev.closed();
            });
        showing_ = Showing::Nothing;
        showLeft_ = 0;
    }
    // Wait for delivery: the events still arrive on the network's thread, but a run replays exactly.
    std::unique_lock<std::mutex> l(mu_);
    drained_.wait(l, [this] { return queue_.empty() && !busy_; });
}

SimulatedAdNetwork::Showing SimulatedAdNetwork::showing() const {
    return showing_;
}
double SimulatedAdNetwork::showingLeft() const {
    return showLeft_;
}

void SimulatedAdNetwork::closeShowing() {
    // The closed event goes out with the next tick. Resetting showing_ here keeps that tick from
    // also taking the played-to-the-end path, which would grant the reward and report closed
    // twice.
    if (showing_ == Showing::Video) closePending_ = true;  // closed early: no reward
    showing_ = Showing::Nothing;
    showLeft_ = 0;
}

bool SimulatedAdNetwork::bannerVisible(AdPosition& pos) const {
    // A banner needs both show() and a filled load, in either order; pos is written only when the
    // result is true.
    if (!banner_ || !banner_->visible || !banner_->loaded) return false;
    pos = banner_->pos;
    return true;
}

}  // namespace zv
