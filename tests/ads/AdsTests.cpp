// The offline ads layer and the game's ad manager: loads on the main thread after their delay,
// the start-up passes, the unit choice, the chance rule, banners and interstitials on screen.
#include <gtest/gtest.h>

#include "game/StandardAdsManager.h"
#include "platform/ads/AdsSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/ui/Ui.h"

namespace {

using namespace platform;
namespace ads = platform::ads;

// Puts a fresh engine, UI and ads layer around each case. The ads state is static, so it is reset
// before and after; the two systems are taken out again in reverse order, once the engine has shut
// down.
class AdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.addSystem(&ui);
    engine.addSystem(&adsSystem);
    ads::MobileAds::reset();
    // Loads take 0.5 s, five frames of run, so a wait of 0.6 s or more sees them finished.
    ads::MobileAds::setLoadDelay(0.5f);
    // A fixed seed makes the draws of the chance case repeat from run to run.
    Random::seed(7);
  }
  void TearDown() override {
    ads::MobileAds::reset();
    engine.shutdown();
    engine.removeSystem(&adsSystem);
    engine.removeSystem(&ui);
  }
  // Runs frames of 0.1 s up to `seconds` more.
  void run(float seconds) {
    // Adding 0.5 rounds to whole frames: 0.6 s gives 6.5, cut to 6, where a product just under 6
    // would otherwise lose a frame.
    for (int i = 0, n = static_cast<int>(seconds * 10.0f + 0.5f); i < n; ++i) engine.frame(0.1f);
  }
  // The manager's start-up waits for the first frame, so the settings assigned here, after the
  // component is added, are in place by then.
  StandardAdsManager* manager(int passes = 0, float delay = 0.0f, bool banner = false) {
    SceneObject* o = engine.createObject("Ads");
    auto* m = o->addComponent<StandardAdsManager>();
    m->requestInterstitial = passes;
    m->requestInterstitialDelay = delay;
    m->requestBanner = banner;
    return m;
  }
  int count(const log::Capture& c, std::string_view text) {
    int n = 0;
    for (auto& e : c.entries()) n += e.text.find(text) != std::string::npos;
    return n;
  }

  Engine engine{EngineConfig{}};
  ui::UISystem ui;
  ads::AdsSystem adsSystem;
};

// The frame between the two requests is what switches useRealAdIDs on, so the same call yields a
// different unit before and after it.
TEST_F(AdsTest, UnitsComeFromTheSettingsAssetAndTheStartUpPicksTheProductionOnes) {
  StandardAdsManager* m = manager();
  EXPECT_EQ(m->Test_BannerID, "test/banner");
  EXPECT_EQ(m->Test_InterstitialID, "test/interstitial");
  EXPECT_EQ(m->Real_BannerID, "house/banner");
  EXPECT_EQ(m->Real_InterstitialID, "house/interstitial");
  EXPECT_TRUE(m->Real_RewardedID.empty());
  EXPECT_FALSE(m->useRealAdIDs);
  m->RequestBanner();  // before the start-up: the test unit
  EXPECT_EQ(m->bannerView->unitId(), "test/banner");
  run(0.1f);
  EXPECT_TRUE(m->useRealAdIDs);
  m->RequestBanner();
  EXPECT_EQ(m->bannerView->unitId(), "house/banner");
}

TEST_F(AdsTest, NoPassesLoadNothing) {
  manager(0, 30.0f);
  run(40.0f);
  EXPECT_EQ(ads::MobileAds::loadsStarted(), 0);
  EXPECT_EQ(ads::InterstitialAd::showingCount(), 0);
}

// The first load is done by 1 s and its ad is up by 30.5 s, when one pass is used and the second
// load starts. At 60.5 s the second ad shows beside the first, which was not closed, hence a count
// of 2. With no passes left, another 60 s brings no third load.
TEST_F(AdsTest, TwoPassesLoadShowReloadShowThenStop) {
  log::Capture log;
  StandardAdsManager* m = manager(2, 30.0f);
  run(1.0f);
  EXPECT_EQ(ads::MobileAds::loadsStarted(), 1);
  EXPECT_EQ(count(log, "Loading the interstitial ad."), 1);
  EXPECT_EQ(count(log, "Interstitial ad loaded with response : "), 1);
  ASSERT_TRUE(m->interstitial);
  EXPECT_FALSE(m->interstitial->isShowing());
  run(29.5f);  // 30.5 s: the first show, then at once the next load
  EXPECT_EQ(ads::InterstitialAd::showingCount(), 1);
  EXPECT_EQ(ads::MobileAds::loadsStarted(), 2);
  EXPECT_EQ(m->requestInterstitial, 1);
  // The load destroyed and dropped the ad on screen; it stays until closed.
  run(1.0f);
  ASSERT_EQ(ads::InterstitialAd::showingCount(), 1);
  EXPECT_TRUE(input::Input::keysBlocked());
  run(29.0f);  // 60.5 s: the second show attempt finds the new ad
  EXPECT_EQ(ads::InterstitialAd::showingCount(), 2);
  EXPECT_EQ(m->requestInterstitial, 0);
  run(60.0f);
  EXPECT_EQ(ads::MobileAds::loadsStarted(), 2);
}

// The failure is set before the manager starts, so its single pass meets it. Both ways of showing
// must then cope with an empty interstitial pointer.
TEST_F(AdsTest, AFailedLoadIsLoggedWithItsTextAndShowsNothing) {
  ads::MobileAds::setFailLoadsWith("no fill");
  log::Capture log;
  StandardAdsManager* m = manager(1, 5.0f);
  run(6.0f);
  EXPECT_TRUE(log.contains(log::Level::Error, "interstitial ad failed to load an ad with error : no fill"));
  EXPECT_FALSE(m->interstitial);
  m->ShowInterstitialAdIfLoaded();
  m->ShowInterstitialAdIfLoadedRandomly(2);
  EXPECT_EQ(ads::InterstitialAd::showingCount(), 0);
}

TEST_F(AdsTest, AnUnknownUnitFailsItsLoadHarmlessly) {
  log::Capture log;
  StandardAdsManager* m = manager();
  run(0.1f);
  // The frame before has already chosen the production units, so this replaced unit is the one
  // requested.
  m->Real_InterstitialID = "nobody/home";
  m->RequestInterstitial();
  run(1.0f);
  EXPECT_TRUE(log.contains(log::Level::Error, "unknown ad unit \"nobody/home\""));
  EXPECT_FALSE(m->interstitial);
}

// Requested at 0.1 s with a delay of 2 s: still pending at 1.6 s, present at 2.6 s.
TEST_F(AdsTest, LoadsFinishOnlyAfterTheirDelayAtTheEndOfAFrame) {
  ads::MobileAds::setLoadDelay(2.0f);
  StandardAdsManager* m = manager();
  run(0.1f);
  m->RequestInterstitial();
  run(1.5f);
  EXPECT_FALSE(m->interstitial);
  run(1.0f);
  EXPECT_TRUE(m->interstitial);
}

// Both results fit a chance of 1 / (n - 1): 1 in 1 for two, 1 in 4 for five. Over 800 draws the
// share's standard deviation is about 0.015, so the margin of 0.05 is more than three of them.
TEST_F(AdsTest, ChanceTwoAlwaysShowsAndChanceFiveAboutOneInFour) {
  StandardAdsManager* m = manager();
  run(0.1f);
  int shown = 0;
  for (int i = 0; i < 40; ++i) {
    m->RequestInterstitial();
    run(0.6f);
    ASSERT_TRUE(m->interstitial);
    m->ShowInterstitialAdIfLoadedRandomly(2);
    shown += m->interstitial->isShowing();
    m->interstitial->close();
  }
  EXPECT_EQ(shown, 40);
  shown = 0;
  const int tries = 800;
  for (int i = 0; i < tries; ++i) {
    // Draws only: a fresh ad each time without the load's wait.
    m->interstitial = std::make_shared<ads::InterstitialAd>("house/interstitial", 0);
    m->ShowInterstitialAdIfLoadedRandomly(5);
    shown += m->interstitial->isShowing();
    m->interstitial->close();
  }
  EXPECT_NEAR(shown / double(tries), 0.25, 0.05);
}

// The start-up already asks for one banner, so the explicit request is the second; the canvas
// count shows that the replaced banner's overlay went with it.
TEST_F(AdsTest, TwoBannerRequestsLeaveOneBannerWhichClearRemoves) {
  StandardAdsManager* m = manager(0, 0.0f, true);
  run(1.0f);
  ASSERT_TRUE(m->bannerView);
  EXPECT_TRUE(m->bannerView->isLoaded());
  m->RequestBanner();
  run(1.0f);
  EXPECT_EQ(ads::BannerView::liveCount(), 1);
  EXPECT_EQ(engine.findObjectsOfType<ui::Canvas>().size(), 1u);
  m->ClearBannerAd();
  m->ClearBannerAd();  // twice: nothing more
  run(0.1f);
  EXPECT_EQ(ads::BannerView::liveCount(), 0);
  EXPECT_TRUE(engine.findObjectsOfType<ui::Canvas>().empty());
}

TEST_F(AdsTest, BannerSitsAtTheTopInTheStandardSizeAboveTheGamesCanvases) {
  ui.setScreenSize({2400, 1080});
  StandardAdsManager* m = manager(0, 0.0f, true);
  run(1.0f);
  SceneObject* overlay = m->bannerView->overlay();
  ASSERT_TRUE(overlay);
  auto* canvas = overlay->getComponent<ui::Canvas>();
  EXPECT_GT(canvas->sortOrder(), 1000);
  auto* strip = overlay->getComponentsInChildren<ui::Image>().at(0)->sceneObject().getComponent<ui::RectTransform>();
  // Corners 0 and 2 lie diagonally opposite, so their differences are the width and height, and
  // their mean is the centre: 2400 / 2 = 1200.
  Vec2 c[4];
  strip->worldCorners(c);
  // 1080 pixels over 720 units: 1.5 pixels a unit, so 480 × 75 pixels flush with the top.
  EXPECT_NEAR(c[2].x - c[0].x, 480.0f, 1.0f);
  EXPECT_NEAR(c[2].y - c[0].y, 75.0f, 1.0f);
  EXPECT_NEAR(c[2].y, 1080.0f, 1.0f);
  EXPECT_NEAR((c[0].x + c[2].x) / 2, 1200.0f, 1.0f);
}

TEST_F(AdsTest, AnInterstitialCoversTheScreenTakesInputAndClosesWithItsButton) {
  ui.setScreenSize({1280, 720});
  StandardAdsManager* m = manager();
  run(0.1f);
  m->RequestInterstitial();
  run(0.6f);
  m->ShowInterstitialAdIfLoaded();
  run(0.1f);
  ASSERT_TRUE(m->interstitial->isShowing());
  EXPECT_FALSE(m->interstitial->canShowAd());
  EXPECT_TRUE(ui.isPointerOverUI(Vec2{10, 10}));
  EXPECT_TRUE(ui.isPointerOverUI(Vec2{640, 360}));
  EXPECT_TRUE(input::Input::keysBlocked());
  // A second show of the same ad is refused with a warning.
  {
    log::Capture log;
    m->interstitial->show();
    EXPECT_EQ(log.count(log::Level::Warning), 1);
  }
  // Tap the close button: a pointer down and up on it.
  SceneObject* close = nullptr;
  for (auto* b : m->interstitial->overlay()->getComponentsInChildren<ui::Button>()) close = &b->sceneObject();
  ASSERT_TRUE(close);
  Vec2 c[4];
  close->getComponent<ui::RectTransform>()->worldCorners(c);
  Vec2 at = (c[0] + c[2]) * 0.5f;
  // The press gets a frame of its own before the release, so the button sees both states.
  ui.feedPointers({ui::Pointer{0, at, true}});
  run(0.1f);
  ui.feedPointers({ui::Pointer{0, at, false}});
  run(0.2f);
  EXPECT_FALSE(m->interstitial->isShowing());
  EXPECT_EQ(ads::InterstitialAd::showingCount(), 0);
  EXPECT_FALSE(input::Input::keysBlocked());
  EXPECT_FALSE(ui.isPointerOverUI(Vec2{640, 360}));
  m->interstitial->destroy();
  m->interstitial->destroy();
}

TEST_F(AdsTest, LoadsFinishingAfterTheManagerIsGoneAreDropped) {
  StandardAdsManager* m = manager();
  run(0.1f);
  m->RequestInterstitial();
  m->RequestBanner();
  // Both loads are still waiting when their manager is destroyed, and the 1 s that follows
  // outlasts their 0.5 s delay, so they come due without it. m must not be used after this.
  engine.destroy(&m->sceneObject());
  run(1.0f);
  EXPECT_EQ(ads::BannerView::liveCount(), 0);
  EXPECT_TRUE(engine.findObjectsOfType<ui::Canvas>().empty());
}

}  // namespace
