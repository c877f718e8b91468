#pragma once
// The ad units and request keyword the game uses: a content asset, so no unit id lives in code.
#include <string>

#include "platform/core/Core.h"

class AdUnitSettings : public platform::DataAsset {
 public:
  std::string Test_BannerID, Test_InterstitialID, Test_RewardedID, Test_NativeID;
  std::string Real_BannerID, Real_InterstitialID;
  std::string requestKeyword;

  // Where the game keeps its settings.
  static constexpr const char* kDefaultPath = "settings/ads.json";

  static void describe(platform::TypeBuilder<AdUnitSettings>& t);
};
