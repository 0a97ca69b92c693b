/*
 * Gives a test an ad network whose traffic it can read afterwards. Interstitials it creates report
 * themselves loaded at once, and showing one adds to a counter held by the network, while the
 * rewarded video reports not loaded and banners do nothing. The counts belong to the network
 * object, so a test keeps a raw pointer to it after handing over ownership.
 */
#pragma once
// An ad network that always has an interstitial and never a video, and counts what is asked of it.
#include <memory>
#include <string>

#include "platform/services/ads.h"

namespace zv::test {

struct CountingAds : AdNetwork {
    struct Inter : InterstitialAd {
        // Points into the CountingAds that made the ad, so show() must not run once that network
        // is destroyed.
        int* shows;
        explicit Inter(int* s) : shows(s) {}
        void load(const AdRequest&) override {}
        bool isLoaded() const override { return true; }
        void show() override { ++*shows; }
        void destroy() override {}
    };
    struct NoVideo : RewardedVideo {
        void load(const AdRequest&, const std::string&) override {}
        bool isLoaded() const override { return false; }
        void show() override {}
    };
    struct NoBanner : BannerView {
        void load(const AdRequest&) override {}
        void show() override {}
        void hide() override {}
        void destroy() override {}
    };
    int created = 0, shows = 0;
    NoVideo video;
    void initialize(const std::string&) override {}
    void setMediationConsent(bool) override {}
    std::unique_ptr<BannerView> createBanner(const std::string&, AdPosition) override {
        return std::make_unique<NoBanner>();
    }
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string&) override {
        ++created;
        return std::make_shared<Inter>(&shows);
    }
    RewardedVideo& rewardedVideo() override { return video; }
};

}  // namespace zv::test
