/*
 * Loads and shows a scene's banner and interstitial ads. onCreate takes the unit IDs and the
 * keyword from the settings asset, and onStart then initializes the ad library, requests a banner
 * if wanted and starts the interstitial passes. An interstitial arrives later through a callback,
 * and until then the show calls do nothing. The banner and the interstitial are held one at a
 * time, and a new request destroys the one before.
 */
#include "game/StandardAdsManager.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace ads = platform::ads;

platform::Ref<StandardAdsManager> StandardAdsManager::Instance;

void StandardAdsManager::onCreate() {
  // The latest manager created becomes the shared one, even if its settings then fail to load.
  Instance.reset(this);
  // An asset assigned in the scene wins; the default path is read only when none is set. If that
  // fails too, the return leaves the unit IDs and the keyword as they were.
  if (!adSettings) {
    std::string error;
    adSettings = platform::AssetDatabase::get().load<AdUnitSettings>(AdUnitSettings::kDefaultPath, error);
    if (!adSettings) {
      platform::log::error("StandardAdsManager: no ad settings: " + error);
      return;
    }
  }
  const AdUnitSettings& s = *adSettings;
  Test_BannerID = s.Test_BannerID;
  Test_InterstitialID = s.Test_InterstitialID;
  Test_RewardedID = s.Test_RewardedID;
  Test_NativeID = s.Test_NativeID;
  Real_BannerID = s.Real_BannerID;
  Real_InterstitialID = s.Real_InterstitialID;
  Real_RewardedID.clear();
  keyword_ = s.requestKeyword;
}

void StandardAdsManager::onStart() {
  // Every run here is a device run: there is no authoring environment to stay quiet in.
  ads::MobileAds::initialize([] {});
  // This must come before the requests below, since both choose their unit by it. It overrides
  // whatever the scene stored in the field.
  useRealAdIDs = true;
  if (requestBanner) RequestBanner();
  startRoutine(ReqInterstitial());
}

void StandardAdsManager::RequestBanner() {
  // The banner held before is destroyed first: replacing only the reference would leave it on
  // screen where ClearBannerAd can no longer reach it.
  if (bannerView) bannerView->destroy();
  const std::string& unit = useRealAdIDs ? Real_BannerID : Test_BannerID;
  bannerView = std::make_shared<ads::BannerView>(unit, ads::AdSize::banner(), ads::AdPosition::Top);
  bannerView->loadAd(ads::AdRequest{});
}

void StandardAdsManager::ShowLoadBannerAdRandomly(int _chance) {
  if (platform::Random::range(1, _chance) == 1) RequestBanner();
}

void StandardAdsManager::ClearBannerAd() {
  if (bannerView) bannerView->destroy();
}

void StandardAdsManager::RequestInterstitial() {
  const std::string& unit = useRealAdIDs ? Real_InterstitialID : Test_InterstitialID;
  // The old ad goes before the new load begins, so between here and the callback there is nothing
  // to show, and a failed load leaves the slot empty.
  if (interstitial) {
    interstitial->destroy();
    interstitial.reset();
  }
  platform::log::message("Loading the interstitial ad.");
  ads::AdRequest request;
  request.addKeyword(keyword_);
  // The callback may run after this manager is gone. The weak pointer expires together with
  // alive_, and the callback tests it before it touches any member through this.
  std::weak_ptr<bool> alive = alive_;
  ads::InterstitialAd::load(unit, request,
                            [this, alive](std::shared_ptr<ads::InterstitialAd> ad, const ads::LoadAdError* error) {
                              if (alive.expired()) return;
                              if (!ad || error) {
                                platform::log::error("interstitial ad failed to load an ad with error : " +
                                                     (error ? error->message() : std::string()));
                                return;
                              }
                              platform::log::message("Interstitial ad loaded with response : " + ad->responseInfo());
                              interstitial = std::move(ad);
                            });
}

void StandardAdsManager::ShowInterstitialAdIfLoaded() {
  if (interstitial && interstitial->canShowAd()) interstitial->show();
}

// Readiness is checked before the draw, so a call with no ad ready takes no random number.
void StandardAdsManager::ShowInterstitialAdIfLoadedRandomly(int _chance) {
  if (!interstitial || !interstitial->canShowAd()) return;
  if (platform::Random::range(1, _chance) == 1) interstitial->show();
}

// Each pass loads an ad, waits, then shows it if it has arrived by then. With requestInterstitial
// 2 and a delay of 30, an ad is due at about 30 and 60 seconds. The delay is therefore also the
// time a load has to finish: one still under way is not shown by that pass. The field itself
// counts down, and 0 or less means no pass at all.
platform::Routine StandardAdsManager::ReqInterstitial() {
  while (requestInterstitial > 0) {
    RequestInterstitial();
    co_await platform::waitSeconds(requestInterstitialDelay);
    --requestInterstitial;
    ShowInterstitialAdIfLoaded();
  }
}

void StandardAdsManager::describe(platform::TypeBuilder<StandardAdsManager>& t) {
  t.field("requestRewarded", &StandardAdsManager::requestRewarded)
      .field("requestBanner", &StandardAdsManager::requestBanner)
      .field("requestInterstitial", &StandardAdsManager::requestInterstitial)
      .field("requestInterstitialDelay", &StandardAdsManager::requestInterstitialDelay)
      .field("showIntestitialOnLoad", &StandardAdsManager::showIntestitialOnLoad)
      .field("useRealAdIDs", &StandardAdsManager::useRealAdIDs)
      .field("adSettings", &StandardAdsManager::adSettings);
  t.op("RequestBanner", &StandardAdsManager::RequestBanner)
      .op("ShowLoadBannerAd", &StandardAdsManager::ShowLoadBannerAd)
      .op("ShowLoadBannerAdRandomly", &StandardAdsManager::ShowLoadBannerAdRandomly)
      .op("ClearBannerAd", &StandardAdsManager::ClearBannerAd)
      .op("RequestInterstitial", &StandardAdsManager::RequestInterstitial)
      .op("ShowInterstitialAdIfLoaded", &StandardAdsManager::ShowInterstitialAdIfLoaded)
      .op("ShowInterstitialAdIfLoadedRandomly", &StandardAdsManager::ShowInterstitialAdIfLoadedRandomly);
}

PLATFORM_REGISTER(StandardAdsManager);
