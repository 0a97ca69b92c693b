/*
 * Copies the scene's identifiers and banner position into the shared manager before starting it,
 * because InitializeAds uses them at once for its first requests.
 */
#include "economy/InitializeAdsManager.h"

#include "platform/scene/registry.h"

void InitializeAdsManager::start() {
    AdsManager* m = AdsManager::Instance();
    m->BannerPosition = myBannerPosition;
    m->AdmobAppID = myAdmobAppID;
    m->AdmobBannerID = myAdmobBannerID;
    m->AdmobIntersID = myAdmobIntersID;
    m->myAdmobRewardedID = myAdmobRewardedID;
    m->InitializeAds();
    // Runs even when InitializeAds returned early, so a later scene shows the existing banner
    // again.
    m->ShowBanner();
}

ZV_COMPONENT(InitializeAdsManager) {
    ZV_FIELDS(myBannerPosition, myAdmobAppID, myAdmobBannerID, myAdmobIntersID, myAdmobRewardedID);
}
