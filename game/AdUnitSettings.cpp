/*
 * Lists the asset's seven strings under their member names, so the settings can be filled from
 * content; a string added to the class needs its own entry here.
 */
#include "game/AdUnitSettings.h"

void AdUnitSettings::describe(platform::TypeBuilder<AdUnitSettings>& t) {
  t.field("Test_BannerID", &AdUnitSettings::Test_BannerID)
      .field("Test_InterstitialID", &AdUnitSettings::Test_InterstitialID)
      .field("Test_RewardedID", &AdUnitSettings::Test_RewardedID)
      .field("Test_NativeID", &AdUnitSettings::Test_NativeID)
      .field("Real_BannerID", &AdUnitSettings::Real_BannerID)
      .field("Real_InterstitialID", &AdUnitSettings::Real_InterstitialID)
      .field("requestKeyword", &AdUnitSettings::requestKeyword);
}

PLATFORM_REGISTER(AdUnitSettings);
