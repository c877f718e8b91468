#pragma once
// Banner and interstitial ads of a scene: the start-up passes, the unit choice, and the entry
// points that buttons and event lists call (some of them by chance).
#include <memory>
#include <string>

#include "game/AdUnitSettings.h"
#include "platform/ads/Ads.h"
#include "platform/core/Core.h"

enum class RewardedVideoAdEvent { RewardEarned = 0, AdClosed = 1, AdFailedToLoad = 2, AdLoaded = 3 };

class StandardAdsManager : public platform::Component {
 public:
  static platform::Ref<StandardAdsManager> Instance;

  bool requestRewarded = false;
  bool requestBanner = false;
  int requestInterstitial = 0;
  float requestInterstitialDelay = 0.0f;
  bool showIntestitialOnLoad = false;
  bool useRealAdIDs = false;

  // The units come from this asset at creation (settings/ads.json when it is left empty).
  std::shared_ptr<AdUnitSettings> adSettings;
  std::string Test_BannerID, Test_InterstitialID, Test_RewardedID, Test_NativeID;
  std::string Real_InterstitialID, Real_BannerID;
  std::string Real_RewardedID;

  std::shared_ptr<platform::ads::BannerView> bannerView;
  std::shared_ptr<platform::ads::InterstitialAd> interstitial;

  void onCreate() override;
  void onStart() override;

  void RequestBanner();
  void ShowLoadBannerAd() { RequestBanner(); }
  void ShowLoadBannerAdRandomly(int _chance);
  void ClearBannerAd();
  void RequestInterstitial();
  void ShowInterstitialAdIfLoaded();
  void ShowInterstitialAdIfLoadedRandomly(int _chance);
  platform::Routine ReqInterstitial();

  static void describe(platform::TypeBuilder<StandardAdsManager>& t);

 private:
  std::string keyword_;
  // Loads still under way belong to this manager only while it lives.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 public:
  ~StandardAdsManager() override { *alive_ = false; }
};
