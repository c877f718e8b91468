/*
 * Keeps the shared journal and describes both test components to the type registry. The describe
 * functions bind names used in scene content to members, and op does the same for methods that can
 * be called by name, such as Ping through invoke. Holder's calls and last values are not
 * described, since they only hold results.
 */
#include "TestComponents.h"

using namespace platform;

std::vector<std::string>& journal() {
  // Created on first use, so it is ready whoever asks first.
  static std::vector<std::string> j;
  return j;
}

void Recorder::onStart() {
  journal().push_back(label + ".start");
  // The entry above is written first, so a start that ends in destruction still shows.
  if (destroySelfInStart) Engine::current().destroy(&sceneObject());
}
void Recorder::onFrame() {
  journal().push_back(label + ".frame");
  if (deactivateOtherInFrame && other) other->setActive(false);
}

void Recorder::describe(TypeBuilder<Recorder>& t) {
  t.field("label", &Recorder::label)
      .field("destroySelfInStart", &Recorder::destroySelfInStart)
      .field("deactivateOtherInFrame", &Recorder::deactivateOtherInFrame)
      .field("other", &Recorder::other);
}
PLATFORM_REGISTER(Recorder);

void Holder::describe(TypeBuilder<Holder>& t) {
  t.field("target", &Holder::target)
      .field("recorder", &Holder::recorder)
      .field("anchor", &Holder::anchor)
      .field("list", &Holder::list)
      .field("onFire", &Holder::onFire)
      .field("prefab", &Holder::prefab)
      .field("speed", &Holder::speed)
      .field("count", &Holder::count)
      .field("flag", &Holder::flag)
      .field("text", &Holder::text)
      .field("offset", &Holder::offset)
      .field("curve", &Holder::curve)
      .op("Ping", &Holder::Ping)
      .op("TakeInt", &Holder::TakeInt)
      .op("TakeFloat", &Holder::TakeFloat)
      .op("TakeBool", &Holder::TakeBool)
      .op("TakeString", &Holder::TakeString)
      .op("TakeObject", &Holder::TakeObject);
}
PLATFORM_REGISTER(Holder);
