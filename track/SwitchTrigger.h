#pragma once
// A trigger volume on the track that throws its switches when a train enters, by one of six modes.
#include <vector>

#include "platform/core/Core.h"
#include "track/RailroadSwitch_v3.h"

namespace Varnock::RailroadSystem {

enum class SwitchMode { Always = 0, Once = 1, Random = 2, IfActivated = 3, IfDeactivated = 4, Custom = 5 };

class SwitchTrigger : public platform::Component {
 public:
  SwitchMode _switchMode = SwitchMode::Always;
  int _randomSwitchProbability = 50;
  std::vector<platform::Ref<RailroadSwitch_v3>> _railroadSwitches;
  int _leftRouteIndex = 0;   // into the switch's affected routes while it is activated
  int _rightRouteIndex = 1;  // and while it is deactivated
  bool _alreadySwitched = false;
  bool customSwitch = false;

  SwitchMode GetSwitchMode() const { return _switchMode; }
  void SetSwitchMode(SwitchMode v) { _switchMode = v; }
  int RandomSwitchProbability() const { return _randomSwitchProbability; }
  void RandomSwitchProbability(int v) { _randomSwitchProbability = v; }
  std::vector<platform::Ref<RailroadSwitch_v3>>& RailroadSwitches() { return _railroadSwitches; }
  void RailroadSwitches(std::vector<platform::Ref<RailroadSwitch_v3>> v) { _railroadSwitches = std::move(v); }
  int LeftRouteIndex() const { return _leftRouteIndex; }
  void LeftRouteIndex(int v) { _leftRouteIndex = v < 0 ? -v : v; }
  int RightRouteIndex() const { return _rightRouteIndex; }
  void RightRouteIndex(int v) { _rightRouteIndex = v < 0 ? -v : v; }

  void onTriggerEnter(const platform::TriggerContact& contact) override;

  static void describe(platform::TypeBuilder<SwitchTrigger>& b);

 private:
  void Throw(RailroadSwitch_v3& s, ILocomotive* locomotive, bool splineBased);
};

}  // namespace Varnock::RailroadSystem
