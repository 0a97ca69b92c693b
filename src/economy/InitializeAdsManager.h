#pragma once
// Placed in a scene: hands the ads manager its identifiers and starts it.
#include <string>

#include "economy/AdsManager.h"

class InitializeAdsManager : public zv::Component {
  public:
    BannerPos myBannerPosition = BannerPos::Bottom;
    std::string myAdmobAppID, myAdmobBannerID, myAdmobIntersID, myAdmobRewardedID;

    void start() override;
};
