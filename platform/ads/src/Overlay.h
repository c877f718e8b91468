#pragma once
// Builds the scene objects that show an ad: a banner strip or a full-screen interstitial.
#include <functional>

#include "Catalogue.h"
#include "platform/ads/Ads.h"

namespace platform::ads {

// Above every canvas of the game.
constexpr int kBannerSortOrder = 30000;
constexpr int kInterstitialSortOrder = 30001;

SceneObject* makeBannerOverlay(const Creative& c, bool test, AdSize size, AdPosition position);
SceneObject* makeInterstitialOverlay(const Creative& c, bool test, std::function<void()> onClose);

}  // namespace platform::ads
