#pragma once
// A track switch: owns the rail collider objects of both branches, remembers its position and
// fires event lists when it is thrown. Spline-following trains are re-routed by route index.
#include <vector>

#include "platform/core/Core.h"
#include "world/Spline.h"

namespace Varnock::RailroadSystem {

class ILocomotive;

class RailroadSwitch_v3 : public platform::Component {
 public:
  using ObjectRef = platform::Ref<platform::SceneObject>;
  using SplineRef = platform::Ref<Varnock::Splines::Spline>;

  bool canSwitch = true;  // cleared while a train stands in the switch's occupancy volume
  bool Activated = false;
  std::vector<ObjectRef> _railsColliders;
  std::vector<SplineRef> _railsSplines;
  std::vector<int> _affectedRoutes;
  platform::EventList _onActivate;
  platform::EventList _onDeactivate;
  platform::EventList _onSwitch;

  // ---- properties ----
  std::vector<ObjectRef>& RailsColliders() { return _railsColliders; }
  void RailsColliders(std::vector<ObjectRef> v) { _railsColliders = std::move(v); }
  std::vector<SplineRef>& RailsSplines() { return _railsSplines; }
  void RailsSplines(std::vector<SplineRef> v) { _railsSplines = std::move(v); }
  // Reading prunes the list against the route manager first.
  std::vector<int>& AffectedRoutes() {
    ValidateAffectedRoutes();
    return _affectedRoutes;
  }
  void AffectedRoutes(std::vector<int> v) { _affectedRoutes = std::move(v); }
  platform::EventList& OnActivate() { return _onActivate; }
  platform::EventList& OnDeactivate() { return _onDeactivate; }
  platform::EventList& OnSwitch() { return _onSwitch; }

  // ---- operations ----
  void SwitchRails();
  void SwitchRailsIfCan();
  void SwitchRailsTo(bool active);
  void SwitchRailsByIndex(const std::vector<int>& indexes, bool activation);
  void SplineBasedSwitchRails(ILocomotive* locomotive, int leftRouteIndex, int rightRouteIndex);
  void UpdateActivationStatus();
  bool ValidateAffectedRoutes();

  // True for a locomotive that runs along splines rather than on rail colliders.
  static bool IsSplineBased(ILocomotive* locomotive);

  void onCreate() override;

  static void describe(platform::TypeBuilder<RailroadSwitch_v3>& b);
};

}  // namespace Varnock::RailroadSystem
