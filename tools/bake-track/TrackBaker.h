#pragma once
// The track baker: loads a scene, generates every spline mesh renderer's meshes as the authoring
// step does, and writes the scene and the generated meshes back as stored content.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Registry.h"

namespace Varnock::Splines {
class Spline;
}

namespace trackbaker {

struct BakeOutput {
  std::string scenePath;                                        // relative to the content folder
  std::string sceneText;                                        // the baked scene document
  std::map<std::string, std::vector<std::uint8_t>> meshFiles;   // content-relative path -> bytes
  std::string meshFolder;                                       // where this scene's meshes live
  std::vector<std::string> warnings;  // track the trains may not hold (the bake still succeeds)
};

// The tightest curve radius on which rail guidance keeps a train of 18 m and 14 m cars within 2 cm
// of the line at 40 km/h (bench/rail_guidance, baked-track join cases); the baker warns below it.
constexpr float kTightestGuidedRadius = 25.0f;

// The smallest radius of curvature along a spline (world metres), sampled every metre over 2 m
// chords; infinite for a straight one.
float tightestRadius(Varnock::Splines::Spline& spline);

// Progress of a bake: renderer k of n, by object path.
using Progress = std::function<void(int k, int n, const std::string& objectPath)>;

// Bakes one stored scene. False with `error` naming the scene and the object.
bool bakeScene(const std::string& contentDir, const std::string& scenePath, BakeOutput& out, std::string& error,
               const Progress& progress = {});
// The same for a scene document a tool holds in memory, to be stored at `scenePath`.
bool bakeDocument(const std::string& contentDir, const std::string& scenePath, platform::json document,
                  BakeOutput& out, std::string& error, const Progress& progress = {});

// Writes a bake to disk (meshes first, then the scene), removing meshes of this scene that the
// bake no longer makes. With `check`, writes nothing and lists the files that differ in `stale`.
bool writeBake(const std::string& contentDir, const BakeOutput& bake, bool check, std::vector<std::string>& stale,
               std::string& error);

}  // namespace trackbaker
