#pragma once
// Plays an animator controller on a scene object: poses its named children every frame and
// calls the clips' event operations on the object.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Registry.h"
#include "platform/fx/AnimatorController.h"

namespace platform::fx {

class FxSystem;

class Animator final : public Component {
 public:
  ~Animator() override;
  static void describe(TypeBuilder<Animator>& b);

  const std::shared_ptr<AnimatorController>& controller() const { return controller_; }
  void setController(std::shared_ptr<AnimatorController> c);

  // Parameters the controller does not have log a warning once each and change nothing.
  void setBool(const std::string& name, bool value);
  bool getBool(const std::string& name) const { return playback_.getBool(name); }
  // The "Open" parameter, for a toggle's event list, which passes only its bool.
  void setOpen(bool open) { setBool("Open", open); }
  void setTrigger(const std::string& name);
  void resetTrigger(const std::string& name);
  // Jumps to a named state at its start.
  void play(const std::string& state);
  // Back to the default state with default parameters.
  void reset();

  const std::string& stateName() const { return playback_.stateName(); }
  bool isInState(const std::string& name) const { return playback_.stateName() == name; }
  bool inTransition() const { return playback_.inTransition(); }
  const AnimatorPlayback& playback() const { return playback_; }

  // Advances by dt seconds, poses the children, then calls the events passed.
  void step(float dt);
  bool unscaledTime() const { return unscaledTime_; }

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class FxSystem;
  struct Binding {
    std::string path;
    AnimatedProperty property;
    Ref<Transform> target;
    Vec4 rest;  // the value before any animation, for states that leave it alone
  };
  void bind();
  void pose();
  Vec4 valueIn(int state, float time, const Binding& b) const;
  void warnOnce(const std::string& what);

  std::shared_ptr<AnimatorController> controller_;
  bool unscaledTime_ = false;

  AnimatorPlayback playback_;
  std::vector<Binding> bindings_;
  bool bound_ = false;
  std::set<std::string> warned_;
  FxSystem* system_ = nullptr;
};

}  // namespace platform::fx
