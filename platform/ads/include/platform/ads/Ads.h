#pragma once
// The advertising layer the game talks to: initialise, banner views, ad requests and interstitials.
// It is offline: every ad is one of our own house ads or a labelled test ad from the catalogue in
// content ("ads/catalogue.json"); it opens no connection. Loads finish on the main thread, in the
// AdsSystem's end of frame, after a settable delay.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace platform {
class SceneObject;
}

namespace platform::ads {

// What an ad request carries besides its unit.
struct AdRequest {
  std::vector<std::string> keywords;
  AdRequest& addKeyword(std::string k) {
    keywords.push_back(std::move(k));
    return *this;
  }
};

// A banner's size in canvas units of a 1280×720 screen (the standard banner is 320 × 50).
struct AdSize {
  int width = 320;
  int height = 50;
  static AdSize banner() { return {320, 50}; }
};

enum class AdPosition { Top, Bottom };

class LoadAdError {
 public:
  explicit LoadAdError(std::string message) : message_(std::move(message)) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// The layer as a whole: initialisation and the switches tests and the app set.
class MobileAds {
 public:
  // Reads the catalogue and calls `done` (on the main thread, at the next end of frame).
  static void initialize(std::function<void()> done);
  static bool isInitialized();
  // Seconds of real time a load takes; 0.5 unless set.
  static void setLoadDelay(float seconds);
  static float loadDelay();
  // Non-empty: every load fails with this text (tests, and trying the failure path by hand).
  static void setFailLoadsWith(std::string errorText);
  // Forgets initialisation, pending loads and switches (tests, a fresh engine).
  static void reset();
  // How many loads were started; tests use it to see that nothing was asked for.
  static int loadsStarted();
};

// A banner: created for a unit, shown at the top or bottom once its load arrives, until destroyed.
class BannerView {
 public:
  BannerView(std::string unitId, AdSize size, AdPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  void loadAd(const AdRequest& request);
  // Takes the banner off the screen for good; a second call does nothing.
  void destroy();

  const std::string& unitId() const { return unit_; }
  bool isLoaded() const { return loaded_; }
  bool isDestroyed() const { return destroyed_; }
  // Its overlay in the scene while shown, or null.
  SceneObject* overlay() const { return overlay_.get(); }
  // Every banner view alive and not destroyed, oldest first (tests, the layer's own bookkeeping).
  static int liveCount();

 private:
  friend struct LoadQueue;
  void arrived(const std::string& error, int creative);
  std::string unit_;
  AdSize size_;
  AdPosition position_;
  bool loaded_ = false;
  bool destroyed_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Ref<SceneObject> overlay_;
};

// A full-screen ad: loaded for a unit, shown once on demand, closed by its close button.
class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd> ad, const LoadAdError* error)>;
  // Starts a load; `done` runs on the main thread with the ad, or with null and an error.
  static void load(const std::string& unitId, const AdRequest& request, LoadCallback done);

  ~InterstitialAd();
  // Which unit and creative answered, as text.
  std::string responseInfo() const;
  // True once loaded, until shown or destroyed.
  bool canShowAd() const;
  // Covers the screen and takes all input until its close button is tapped. Nothing when it
  // cannot be shown (warned).
  void show();
  // Releases the ad; one on screen stays (the layer holds it) until it is closed. A second call
  // does nothing.
  void destroy();
  bool isShowing() const { return bool(overlay_); }
  bool isDestroyed() const { return destroyed_; }
  // Taps the close button (what a player does; tests call it).
  void close();
  SceneObject* overlay() const { return overlay_.get(); }
  // Interstitials on the screen now.
  static int showingCount();

  InterstitialAd(std::string unit, int creative);

 private:
  std::string unit_;
  int creative_ = 0;
  bool shown_ = false;
  bool destroyed_ = false;
  Ref<SceneObject> overlay_;
};

}  // namespace platform::ads
