/*
 * Serves ad loads from a local catalogue after a set delay. A request becomes a PendingLoad in the
 * one shared State; AdsSystem::endFrame takes out those that are due and LoadQueue::finish either
 * refuses them or picks the next creative for the banner or the interstitial callback. Refusals
 * are judged when a load finishes, not when it is asked for, so initialize() may come after the
 * request as long as it comes before the load is due. Banners are listed by raw pointer until
 * destroyed, interstitials by shared pointer while on screen.
 */
#include "platform/ads/Ads.h"

#include <algorithm>

#include "Catalogue.h"
#include "Overlay.h"
#include "platform/ads/AdsSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace platform::ads {

// Loads waiting for their delay; finished by the AdsSystem at the end of a frame.
struct PendingLoad {
  // On the now() clock, in seconds: with a delay of 0.5 a load started at 10.0 is due at 10.5 and
  // finishes in the first endFrame from then on.
  double due = 0;
  std::string unit;
  std::string format;
  // A banner load holds its view's alive flag and the view; an interstitial load its callback.
  std::weak_ptr<bool> bannerAlive;
  // Not owned, and may dangle once the view is gone: test bannerAlive before following it.
  BannerView* banner = nullptr;
  InterstitialAd::LoadCallback done;
};

struct LoadQueue {
  static void finish(PendingLoad& p);
};

namespace {

struct State {
  bool initialized = false;
  std::vector<std::function<void()>> initCallbacks;
  float delay = 0.5f;
  std::string failText;
  int loadsStarted = 0;
  Catalogue catalogue;
  std::map<std::string, int> rotation;  // next creative per unit
  std::vector<PendingLoad> pending;
  std::vector<BannerView*> banners;
  std::vector<std::shared_ptr<InterstitialAd>> showing;  // on screen; kept alive until closed
  // Not owned; the AdsSystem sets it in its constructor and takes it out in its destructor.
  AdsSystem* system = nullptr;
};

State& state() {
  static State s;
  return s;
}

double now() { return Time::realtimeSinceStartup(); }

// Why a unit cannot answer a load of this format, or empty.
std::string refusal(const std::string& unit, const std::string& format) {
  State& s = state();
  if (!s.initialized) return "the ads layer is not initialised";
  if (!s.failText.empty()) return s.failText;
  auto it = s.catalogue.units.find(unit);
  if (it == s.catalogue.units.end()) return "unknown ad unit \"" + unit + "\"";
  if (it->second.format != format)
    return "ad unit \"" + unit + "\" serves " + it->second.format + " ads, not " + format;
  return {};
}

// Turns through a unit's creatives: with three of them, successive calls give 0, 1, 2, 0. The unit
// must be in the catalogue, since at() throws otherwise; finish() calls this only after refusal()
// has found the unit.
int nextCreative(const std::string& unit) {
  State& s = state();
  const Unit& u = s.catalogue.units.at(unit);
  if (u.creatives.empty()) return 0;
  int& r = s.rotation[unit];
  int c = r % static_cast<int>(u.creatives.size());
  ++r;
  return c;
}

// The reference points into the catalogue or at the static empty creative, so it stays good only
// until the catalogue is reloaded or reset. A unit that is no longer there, as after
// MobileAds::reset(), counts as a test unit.
const Creative& creativeOf(const std::string& unit, int index, bool& test) {
  static const Creative none;
  State& s = state();
  auto it = s.catalogue.units.find(unit);
  if (it == s.catalogue.units.end()) return test = true, none;
  test = it->second.test;
  if (it->second.creatives.empty()) return none;
  // The index wraps, so it is in range for any list that is not empty: 5 with three creatives
  // gives 2.
  return it->second.creatives[static_cast<size_t>(index) % it->second.creatives.size()];
}

void enqueue(PendingLoad p) {
  State& s = state();
  ++s.loadsStarted;
  p.due = now() + s.delay;
  if (!s.system) log::warning("Ads: no AdsSystem runs, so the load of \"" + p.unit + "\" never finishes");
  s.pending.push_back(std::move(p));
}

}  // namespace

void LoadQueue::finish(PendingLoad& p) {
  std::string why = refusal(p.unit, p.format);
  if (p.format == "banner") {
    // The order matters: expired() must be asked first, because the pointer may only be read while
    // the view exists. A load whose view is gone or destroyed is dropped without a message.
    if (p.bannerAlive.expired() || p.banner->destroyed_) return;
    // The rotation moves on only for a load that succeeds; a failed one uses up no creative.
    p.banner->arrived(why, why.empty() ? nextCreative(p.unit) : 0);
    return;
  }
  if (!why.empty()) {
    LoadAdError e(why);
    // The error lives on this stack frame, so a callback must copy what it wants to keep.
    if (p.done) p.done(nullptr, &e);
    return;
  }
  // Made as a shared pointer because show() and close() find their own owner through
  // weak_from_this(). A callback that keeps no copy lets the ad go as soon as finish() returns.
  auto ad = std::make_shared<InterstitialAd>(p.unit, nextCreative(p.unit));
  if (p.done) p.done(ad, nullptr);
}

// ---- MobileAds ----

void MobileAds::initialize(std::function<void()> done) {
  State& s = state();
  // The catalogue is read on the first call only; later calls just queue their callback, which
  // still runs at the next endFrame.
  if (!s.initialized) {
    std::string error;
    if (!s.catalogue.load(error)) log::error("Ads: " + error + "; no ad will load");
    s.initialized = true;
  }
  // The completion runs on the main thread like every other callback of the layer.
  if (done) s.initCallbacks.push_back(std::move(done));
}
bool MobileAds::isInitialized() { return state().initialized; }
// Negative delays become 0. Loads already queued keep their due time, which enqueue() has worked
// out.
void MobileAds::setLoadDelay(float seconds) { state().delay = std::max(0.0f, seconds); }
float MobileAds::loadDelay() { return state().delay; }
// Read when a load finishes, so it also fails loads that are already waiting; an empty text lets
// them through again.
void MobileAds::setFailLoadsWith(std::string errorText) { state().failText = std::move(errorText); }
int MobileAds::loadsStarted() { return state().loadsStarted; }
void MobileAds::reset() {
  State& s = state();
  AdsSystem* sys = s.system;
  // Both loops walk copies, because destroy() and close() erase entries from the lists themselves.
  for (BannerView* b : std::vector<BannerView*>(s.banners)) b->destroy();
  for (auto& a : std::vector<std::shared_ptr<InterstitialAd>>(s.showing)) a->close();
  // Loads still waiting are thrown away here and their callbacks never run. The system pointer is
  // carried over so that the running AdsSystem goes on serving.
  s = State{};
  s.system = sys;
}

// ---- BannerView ----

BannerView::BannerView(std::string unitId, AdSize size, AdPosition position)
    : unit_(std::move(unitId)), size_(size), position_(position) {
  state().banners.push_back(this);
}

BannerView::~BannerView() {
  destroy();
  *alive_ = false;
}

void BannerView::loadAd(const AdRequest&) {
  if (destroyed_) {
    log::warning("Ads: a destroyed banner of \"" + unit_ + "\" cannot load");
    return;
  }
  PendingLoad p;
  p.unit = unit_;
  p.format = "banner";
  p.bannerAlive = alive_;
  p.banner = this;
  enqueue(std::move(p));
}

void BannerView::arrived(const std::string& error, int creative) {
  if (!error.empty()) {
    log::warning("Ads: banner \"" + unit_ + "\" failed to load: " + error);
    return;
  }
  // The old strip goes first, so a second load replaces it instead of stacking another on top. A
  // failed load has returned above and leaves the current strip in place.
  if (overlay_) Engine::current().destroy(overlay_.get());
  bool test = false;
  const Creative& c = creativeOf(unit_, creative, test);
  overlay_.reset(makeBannerOverlay(c, test, size_, position_));
  loaded_ = true;
}

void BannerView::destroy() {
  // The destructor calls this again after an explicit destroy(), so a repeat must do nothing.
  if (destroyed_) return;
  destroyed_ = true;
  // A view can outlive the engine; then there is no scene object left to destroy.
  if (overlay_ && Engine::currentOrNull()) Engine::current().destroy(overlay_.get());
  overlay_.reset();
  auto& v = state().banners;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// Counts views that are built and not yet destroyed, whether or not they have loaded an ad.
int BannerView::liveCount() { return static_cast<int>(state().banners.size()); }

// ---- InterstitialAd ----

InterstitialAd::InterstitialAd(std::string unit, int creative) : unit_(std::move(unit)), creative_(creative) {}

InterstitialAd::~InterstitialAd() {
  if (overlay_ && Engine::currentOrNull()) Engine::current().destroy(overlay_.get());
}

void InterstitialAd::load(const std::string& unitId, const AdRequest&, LoadCallback done) {
  PendingLoad p;
  p.unit = unitId;
  p.format = "interstitial";
  p.done = std::move(done);
  enqueue(std::move(p));
}

std::string InterstitialAd::responseInfo() const {
  bool test = false;
  const Creative& c = creativeOf(unit_, creative_, test);
  return "{ offline house ads, unit: " + unit_ + ", creative: " +
         (test ? std::string("test ad") : "\"" + c.title + "\"") + " }";
}

bool InterstitialAd::canShowAd() const { return !shown_ && !destroyed_; }

void InterstitialAd::show() {
  if (!canShowAd()) {
    log::warning("Ads: the interstitial of \"" + unit_ + "\" cannot be shown (" +
                 (destroyed_ ? "destroyed" : "already shown") + ")");
    return;
  }
  shown_ = true;
  bool test = false;
  const Creative& c = creativeOf(unit_, creative_, test);
  // Weak, so the close button does not itself keep the ad alive; if the ad is gone, the tap does
  // nothing.
  std::weak_ptr<InterstitialAd> self = weak_from_this();
  overlay_.reset(makeInterstitialOverlay(c, test, [self] {
    if (auto ad = self.lock()) ad->close();
  }));
  // Held here while on screen, so an owner that destroys and drops it does not take it away.
  if (auto held = weak_from_this().lock()) state().showing.push_back(held);
}

// Takes the ad off the screen but leaves shown_ set, so a closed ad cannot be shown again.
void InterstitialAd::close() {
  if (overlay_) Engine::current().destroy(overlay_.get());
  overlay_.reset();
  auto& v = state().showing;
  auto keep = weak_from_this().lock();  // erasing may drop the last owner
  v.erase(std::remove(v.begin(), v.end(), keep), v.end());
}

// Only bars a later show(); an ad already on screen stays there until it is closed.
void InterstitialAd::destroy() { destroyed_ = true; }

int InterstitialAd::showingCount() { return static_cast<int>(state().showing.size()); }

// ---- AdsSystem ----

AdsSystem::AdsSystem() { state().system = this; }
AdsSystem::~AdsSystem() {
  // If a newer AdsSystem has registered since, the older one must not unregister it.
  if (state().system == this) state().system = nullptr;
}
AdsSystem* AdsSystem::current() { return state().system; }

void AdsSystem::endFrame() {
  State& s = state();
  // Moved out before running, so a callback that calls initialize() again adds to a fresh list,
  // served next frame, and does not disturb this loop.
  auto callbacks = std::move(s.initCallbacks);
  s.initCallbacks.clear();
  for (auto& c : callbacks) c();
  // Finishing a load may start another (a callback asking again): take the due ones out first.
  const double t = now();
  std::vector<PendingLoad> due;
  for (auto it = s.pending.begin(); it != s.pending.end();) {
    if (it->due <= t) {
      due.push_back(std::move(*it));
      it = s.pending.erase(it);
    } else {
      ++it;
    }
  }
  // Loads requested by these callbacks land in pending, not in this list, so even with a delay of
  // 0 they wait for the next frame.
  for (PendingLoad& p : due) LoadQueue::finish(p);
  // Set after the callbacks, so an interstitial shown from one blocks the keys in the same frame.
  input::Input::setKeysBlocked(!s.showing.empty());
}

void AdsSystem::sceneUnloading() {
  // Overlays are objects of the scene that is going: forget them with it.
  // Their objects go with the scene, so their references read null already.
  state().showing.clear();
  input::Input::setKeysBlocked(false);
}

}  // namespace platform::ads
