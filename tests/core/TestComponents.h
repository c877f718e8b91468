/*
 * Declares two components that make the engine's behaviour visible to tests. Recorder adds a line
 * to the journal at its call points, so comparing the journal with an expected list checks both
 * the calls and their order. Holder has members of many kinds for content to fill, and its methods
 * store what they were given so that a test can look at it afterwards.
 */
#pragma once
// Components that record their call points, for the engine's tests.
#include <string>
#include <vector>

#include "platform/core/Core.h"

// One list for all Recorders in the process; it grows until a test clears it.
std::vector<std::string>& journal();

// Writes "<name>.<callpoint>" into the journal.
class Recorder : public platform::Component {
 public:
  std::string label = "r";
  bool destroySelfInStart = false;
  bool deactivateOtherInFrame = false;
  // Used only when deactivateOtherInFrame is set, and may stay empty.
  platform::Ref<platform::SceneObject> other;

  void onCreate() override { journal().push_back(label + ".create"); }
  void onEnable() override { journal().push_back(label + ".enable"); }
  void onStart() override;
  void onPhysicsStep() override { journal().push_back(label + ".physics"); }
  void onFrame() override;
  void afterFrame() override { journal().push_back(label + ".after"); }
  void onDisable() override { journal().push_back(label + ".disable"); }
  void onDestroy() override { journal().push_back(label + ".destroy"); }

  static void describe(platform::TypeBuilder<Recorder>& t);
};

// Holds references and an event list, to test content and copies.
class Holder : public platform::Component {
 public:
  platform::Ref<platform::SceneObject> target;
  platform::Ref<Recorder> recorder;
  platform::Ref<platform::Transform> anchor;
  std::vector<platform::Ref<platform::SceneObject>> list;
  platform::EventList onFire;
  platform::Template prefab;
  float speed = 1.5f;
  int count = 3;
  bool flag = false;
  std::string text = "hello";
  platform::Vec3 offset{0, 1, 0};
  platform::FloatCurve curve;

  int calls = 0;
  int lastInt = 0;
  float lastFloat = 0;
  bool lastBool = false;
  std::string lastString;
  // Not owned: a plain pointer to the object last passed in.
  platform::SceneObject* lastObject = nullptr;
  void Ping() { ++calls; }
  void TakeInt(int v) { lastInt = v; }
  void TakeFloat(float v) { lastFloat = v; }
  void TakeBool(bool v) { lastBool = v; }
  void TakeString(const std::string& v) { lastString = v; }
  void TakeObject(platform::SceneObject* o) { lastObject = o; }

  static void describe(platform::TypeBuilder<Holder>& t);
};
