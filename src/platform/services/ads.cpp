/*
 * Owns the process's single ad network, which starts as one that does nothing. Callers reach it
 * through adNetwork(), and setAdNetwork() swaps it; both go through slot(), which is never left
 * null. The default still hands out real objects, so game code can call them without null checks
 * and simply sees isLoaded() stay false.
 */
#include "platform/services/ads.h"

namespace zv {

namespace {
class EmptyBanner : public BannerView {
  public:
    void load(const AdRequest&) override {}
    void show() override {}
    void hide() override {}
    void destroy() override {}
};
class EmptyInterstitial : public InterstitialAd {
  public:
    void load(const AdRequest&) override {}
    bool isLoaded() const override { return false; }
    void show() override {}
    void destroy() override {}
};
// Calls none of the handlers in events, not even failedToLoad, so a caller must not wait for an
// answer to load().
class EmptyRewarded : public RewardedVideo {
  public:
    void load(const AdRequest&, const std::string&) override {}
    bool isLoaded() const override { return false; }
    void show() override {}
};
// Loads nothing: a game without an ad network still runs, it just never shows an ad.
class EmptyNetwork : public AdNetwork {
  public:
    void initialize(const std::string&) override {}
    void setMediationConsent(bool) override {}
    std::unique_ptr<BannerView> createBanner(const std::string&, AdPosition) override {
        return std::make_unique<EmptyBanner>();
    }
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string&) override {
        return std::make_shared<EmptyInterstitial>();
    }
    RewardedVideo& rewardedVideo() override { return rewarded_; }

  private:
    EmptyRewarded rewarded_;
};

std::unique_ptr<AdNetwork>& slot() {
    static std::unique_ptr<AdNetwork> n = std::make_unique<EmptyNetwork>();
    return n;
}
}  // namespace

AdNetwork& adNetwork() {
    return *slot();
}
// The assignment destroys the previous network, so a reference from adNetwork() or rewardedVideo()
// must not be kept across this call.
void setAdNetwork(std::unique_ptr<AdNetwork> n) {
    slot() = n ? std::move(n) : std::make_unique<EmptyNetwork>();
}

}  // namespace zv
