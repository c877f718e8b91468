/*
 * Strips a street tile of the decoration groups its caller does not want; a group whose flag is
 * true is left untouched, so further calls can remove more but bring nothing back.
 */
#include "world/CGStreet.h"

using namespace platform;

namespace Quorlis::CityGenerator {

PLATFORM_REGISTER(CGStreet);

namespace {
// Empty references are skipped, and the list keeps its length.
void destroyAll(const std::vector<Ref<SceneObject>>& objects) {
  for (const auto& o : objects)
    if (SceneObject* so = o.get()) Engine::current().destroyImmediate(so);
}
}  // namespace

void CGStreet::SetUpStreet(bool _trafficLights, bool _streetLights, bool _streetBushes, bool _streetTrees) {
  if (!_trafficLights) destroyAll(obj_trafficLights);
  if (!_streetLights) destroyAll(obj_streetLights);
  if (!_streetBushes) destroyAll(obj_streetBushes);
  if (!_streetTrees) destroyAll(obj_streetTrees);
}

void CGStreet::describe(TypeBuilder<CGStreet>& b) {
  b.field("type", &CGStreet::type)
      .field("obj_trafficLights", &CGStreet::obj_trafficLights)
      .field("obj_streetLights", &CGStreet::obj_streetLights)
      .field("obj_streetBushes", &CGStreet::obj_streetBushes)
      .field("obj_streetTrees", &CGStreet::obj_streetTrees);
}

}  // namespace Quorlis::CityGenerator
