/*
 * Turns a clip's JSON into tracks and events sorted by time, and reads a track's value at a given
 * moment. The parser checks each part while copying it and stops at the first mistake, with a
 * message naming the track, key or event. For playback, a running time is first folded or clamped
 * into the clip, then used to sample a track found by path and property. Values travel as a Vec4
 * whatever the property: xyz for positions and scales, x, y, z, w for rotations, 0 or 1 for
 * active. Sampling relies on the key order that the parser's sort sets up.
 */
#include "platform/fx/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace platform::fx {

// Holds the first key's value before the first key and the last key's value after the last, so
// only times between the two reach the search. A track without keys gives zeros.
Vec4 AnimationTrack::sample(float t) const {
  if (keys.empty()) return Vec4(0.0f);
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // Finds the first key later than t. Since t lies strictly between the first and last times here,
  // that key exists and has one before it. With keys at 0, 1 and 2 and t = 1, b is the key at 2, a
  // the one at 1, and f is 0.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  // On and off cannot be mixed, so the earlier key's value holds until the next key's time.
  if (property == AnimatedProperty::Active) return a.value;
  const float span = b.time - a.time;
  const float f = span > 0 ? (t - a.time) / span : 1.0f;
  if (property == AnimatedProperty::LocalRotation) {
    // The quaternion constructor takes w first while the Vec4 keeps it last, hence the reordering
    // here and on the way back.
    Quat qa(a.value.w, a.value.x, a.value.y, a.value.z), qb(b.value.w, b.value.x, b.value.y, b.value.z);
    Quat q = glm::slerp(qa, qb, f);
    return Vec4(q.x, q.y, q.z, q.w);
  }
  return glm::mix(a.value, b.value, f);
}

// The first match wins if content repeats a path and property. The pointer leads into `tracks`, so
// it is good only while that vector stays unchanged.
const AnimationTrack* AnimationClip::track(const std::string& path, AnimatedProperty p) const {
  for (const auto& t : tracks)
    if (t.property == p && t.path == path) return &t;
  return nullptr;
}

float AnimationClip::clipTime(float t) const {
  if (length <= 0) return 0;
  // With length 2, t = 5 gives 1. A t of exactly 2 wraps to 0, whereas a clip that does not loop
  // stays at its end.
  if (loop) return std::fmod(std::max(0.0f, t), length);
  return std::clamp(t, 0.0f, length);
}

namespace {

bool readProperty(const std::string& name, AnimatedProperty& p) {
  if (name == "localPosition") p = AnimatedProperty::LocalPosition;
  else if (name == "localRotation") p = AnimatedProperty::LocalRotation;
  else if (name == "localScale") p = AnimatedProperty::LocalScale;
  else if (name == "active") p = AnimatedProperty::Active;
  else return false;
  return true;
}

// Brings one key's value into the Vec4 layout that sampling expects. On a wrong type or element
// count it returns false and leaves `out` untouched; the caller words the error.
bool readValue(const json& v, AnimatedProperty p, Vec4& out) {
  if (p == AnimatedProperty::Active) {
    if (v.is_boolean()) out = Vec4(v.get<bool>() ? 1.0f : 0.0f);
    else if (v.is_number()) out = Vec4(v.get<float>() != 0 ? 1.0f : 0.0f);
    else return false;
    return true;
  }
  if (!v.is_array()) return false;
  for (const auto& e : v)
    if (!e.is_number()) return false;
  if (p == AnimatedProperty::LocalRotation) {
    // Three numbers are Euler angles; four are a quaternion in x, y, z, w order, normalised
    // because slerp expects unit input.
    if (v.size() == 3) {
      Quat q = math::euler(Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>()));
      out = Vec4(q.x, q.y, q.z, q.w);
      return true;
    }
    if (v.size() != 4) return false;
    Quat q = glm::normalize(Quat(v[3].get<float>(), v[0].get<float>(), v[1].get<float>(), v[2].get<float>()));
    out = Vec4(q.x, q.y, q.z, q.w);
    return true;
  }
  if (v.size() != 3) return false;
  out = Vec4(v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), 0.0f);
  return true;
}

}  // namespace

// Appends to `clip`, so it needs a fresh one. After a failure the clip still holds what was read
// up to the mistake and should be dropped.
bool parseAnimationClip(const json& j, AnimationClip& clip, std::string& error) {
  if (!j.is_object()) {
    error = "a clip must be an object";
    return false;
  }
  clip.loop = j.value("loop", false);
  // The latest key or event time so far; it becomes the length when content gives none.
  float last = 0;
  if (j.contains("tracks")) {
    const json& tracks = j["tracks"];
    if (!tracks.is_array()) {
      error = "\"tracks\" must be an array";
      return false;
    }
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      const json& t = tracks[i];
      const std::string where = "track " + std::to_string(i);
      AnimationTrack tr;
      if (!t.is_object() || !t.contains("property") || !t["property"].is_string() ||
          !readProperty(t["property"].get<std::string>(), tr.property)) {
        error = where + ": \"property\" must be localPosition, localRotation, localScale or active";
        return false;
      }
      if (t.contains("path")) {
        if (!t["path"].is_string()) {
          error = where + ": \"path\" must be a string";
          return false;
        }
        tr.path = t["path"].get<std::string>();
      }
      if (!t.contains("keys") || !t["keys"].is_array() || t["keys"].empty()) {
        error = where + ": \"keys\" must be a non-empty array of [time, value]";
        return false;
      }
      for (std::size_t k = 0; k < t["keys"].size(); ++k) {
        const json& key = t["keys"][k];
        Keyframe kf;
        // Non-finite times are refused because the sort and the search in `sample` need times that
        // compare in order.
        if (!key.is_array() || key.size() != 2 || !key[0].is_number() || !std::isfinite(key[0].get<float>()) ||
            !readValue(key[1], tr.property, kf.value)) {
          error = where + ", key " + std::to_string(k) + ": expected [time, value] with a value for " +
                  t["property"].get<std::string>();
          return false;
        }
        kf.time = key[0].get<float>();
        tr.keys.push_back(kf);
      }
      // Content may list keys in any order. The stable sort keeps keys with equal times as
      // written, so two keys at one moment between the ends make a jump to the second.
      std::stable_sort(tr.keys.begin(), tr.keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
      last = std::max(last, tr.keys.back().time);
      clip.tracks.push_back(std::move(tr));
    }
  }
  if (j.contains("events")) {
    const json& events = j["events"];
    if (!events.is_array()) {
      error = "\"events\" must be an array";
      return false;
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
      const json& e = events[i];
      const std::string where = "event " + std::to_string(i);
      if (!e.is_object() || !e.contains("time") || !e["time"].is_number() || !e.contains("op") || !e["op"].is_string()) {
        error = where + ": needs a \"time\" number and an \"op\" name";
        return false;
      }
      AnimationEvent ev;
      ev.time = e["time"].get<float>();
      ev.op = e["op"].get<std::string>();
      if (e.contains("component") && e["component"].is_string()) ev.component = e["component"].get<std::string>();
      if (e.contains("arg")) {
        const json& a = e["arg"];
        // Integers also count as numbers, so they must be tested before the float case. A null or
        // absent "arg" leaves the default.
        if (a.is_boolean()) ev.arg = a.get<bool>();
        else if (a.is_number_integer()) ev.arg = a.get<int>();
        else if (a.is_number()) ev.arg = a.get<float>();
        else if (a.is_string()) ev.arg = a.get<std::string>();
        else if (!a.is_null()) {
          error = where + ": \"arg\" must be a number, boolean or string";
          return false;
        }
      }
      last = std::max(last, ev.time);
      clip.events.push_back(std::move(ev));
    }
    // Playback fires events in this order; those sharing a time keep the order they were written
    // in.
    std::stable_sort(clip.events.begin(), clip.events.end(), [](auto& a, auto& b) { return a.time < b.time; });
  }
  if (j.contains("length")) {
    // The negated comparison also rejects NaN. A length shorter than the last key is accepted, and
    // `clipTime` then never reaches the later keys.
    if (!j["length"].is_number() || !(j["length"].get<float>() >= 0)) {
      error = "\"length\" must be a number of seconds, 0 or more";
      return false;
    }
    clip.length = j["length"].get<float>();
  } else {
    // Keys up to 1.5 and an event at 2 give a length of 2.
    clip.length = last;
  }
  return true;
}

}  // namespace platform::fx
