#pragma once
// Keyframed animation of named child objects (local position, rotation, scale, active flag),
// with events at clip times that call a named operation on the animated object.
#include <memory>
#include <string>
#include <vector>

// Asset.h needs SceneObject complete (its Template holds a Ref<SceneObject>).
#include "platform/core/SceneObject.h"
#include "platform/core/Asset.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace platform::fx {

enum class AnimatedProperty { LocalPosition, LocalRotation, LocalScale, Active };

struct Keyframe {
  float time = 0;
  Vec4 value{0.0f};  // xyz for vectors, xyzw for a rotation, x (0 or 1) for the active flag
};

struct AnimationTrack {
  std::string path;  // child path from the animated object, "" for the object itself
  AnimatedProperty property = AnimatedProperty::LocalPosition;
  std::vector<Keyframe> keys;  // sorted by time
  // Linear between keys (rotations by slerp); the active flag steps; held before and after.
  Vec4 sample(float t) const;
};

struct AnimationEvent {
  float time = 0;
  std::string op;         // operation of a component on the animated object
  std::string component;  // registered type; empty for the first component that has `op`
  Arg arg;
};

class AnimationClip final : public Asset {
 public:
  float length = 0;  // seconds
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;  // sorted by time
  const AnimationTrack* track(const std::string& path, AnimatedProperty p) const;
  // Clip time for a state that has run `t` seconds: wraps when looping, holds the end otherwise.
  float clipTime(float t) const;
};

// Content form:
// {"length": 1, "loop": false,
//  "tracks": [{"path": "Door", "property": "localPosition", "keys": [[0, [0,0,0]], [1, [1,0,0]]]}],
//  "events": [{"time": 0.5, "op": "Ring", "arg": 1}]}
// Properties: localPosition, localRotation (Euler degrees or [x,y,z,w]), localScale, active.
bool parseAnimationClip(const json& j, AnimationClip& clip, std::string& error);

}  // namespace platform::fx
