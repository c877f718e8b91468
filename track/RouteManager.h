#pragma once
// The scene's numbered routes: samples each into evenly spaced oriented points and hands a route
// to a locomotive on request. One per scene; a second one removes itself.
#include <optional>
#include <vector>

#include "platform/core/Core.h"
#include "track/Route.h"

namespace platform {
// An optional list in content: null or a missing field is "no list", an array is a list (maybe empty).
template <class T> struct Codec<std::optional<T>> {
  static void read(std::optional<T>& v, const json& j, LoadContext& c) {
    if (j.is_null()) return v.reset();
    v.emplace();
    Codec<T>::read(*v, j, c);
  }
  static json write(const std::optional<T>& v, WriteContext& c) { return v ? Codec<T>::write(*v, c) : json(nullptr); }
  static void copy(std::optional<T>& d, const std::optional<T>& s, CopyContext& c) {
    if (!s) return d.reset();
    d.emplace();
    Codec<T>::copy(*d, *s, c);
  }
};
}  // namespace platform

namespace Varnock::RailroadSystem {

class ILocomotive;

class RouteManager : public platform::Component {
 public:
  // A reference, so a manager destroyed with its scene is not mistaken for the next scene's.
  static platform::Ref<RouteManager> _instance;
  float _positionAlongRails = 0.9f;
  std::optional<std::vector<Route>> _routes;  // absent until content or CreateRoute makes one

  static RouteManager* Instance() { return _instance.get(); }
  std::optional<std::vector<Route>>& Routes() { return _routes; }
  void Routes(std::optional<std::vector<Route>> v) { _routes = std::move(v); }
  float PositionAlongRails() const { return _positionAlongRails; }
  void PositionAlongRails(float v) { _positionAlongRails = v; }
  int RouteCount() const { return _routes ? static_cast<int>(_routes->size()) : 0; }

  void NormalizeRoutes();
  void CreateRoute();
  void DeleteRoute(int routeIndex);
  bool ApplyRoute(ILocomotive* locomotive, int routeIndex, bool applyCustomPositionAlongRails);

  void onCreate() override;
  void onEnable() override;

  static void describe(platform::TypeBuilder<RouteManager>& b);

 private:
  bool removing_ = false;  // a second manager waiting to be removed does no work
};

}  // namespace Varnock::RailroadSystem
