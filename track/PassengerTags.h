#pragma once
// On a locomotive: hands one list of passenger tags, shared, to the attach volume of the
// locomotive and of every wagon coupled to it.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Core.h"

namespace Varnock::RailroadSystem {

// One tag list that several attach volumes read; content gives it as a plain list of texts.
using SharedTags = std::shared_ptr<std::vector<std::string>>;

class PassengerTags : public platform::Component {
 public:
  bool kinematicWhileMoving = false;
  SharedTags passengerTags = std::make_shared<std::vector<std::string>>();
  platform::Ref<platform::Component> _locomotive;

  void UpdateWagonsPassengerTags();
  // Gives the first attach volume on the vehicle or below it this component's list and setting.
  void SetPassengerTags(platform::SceneObject* wagon);

  void onStart() override;

  static void describe(platform::TypeBuilder<PassengerTags>& b);
};

}  // namespace Varnock::RailroadSystem

namespace platform {
// A fresh list for every copy, so a template's copies never share the template's.
template <> struct Codec<Varnock::RailroadSystem::SharedTags> {
  static void read(Varnock::RailroadSystem::SharedTags& v, const json& j, LoadContext& c) {
    v = std::make_shared<std::vector<std::string>>();
    Codec<std::vector<std::string>>::read(*v, j, c);
  }
  static json write(const Varnock::RailroadSystem::SharedTags& v, WriteContext& c) {
    return v ? Codec<std::vector<std::string>>::write(*v, c) : json::array();
  }
  static void copy(Varnock::RailroadSystem::SharedTags& d, const Varnock::RailroadSystem::SharedTags& s, CopyContext&) {
    d = std::make_shared<std::vector<std::string>>(s ? *s : std::vector<std::string>{});
  }
};
}  // namespace platform
