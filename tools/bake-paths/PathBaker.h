#pragma once
// Bakes the path mesh objects of a scene: runs each one's placement and names the meshes it made,
// so that the scene and the mesh files can be stored together.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace pathbaker {

using MeshFiles = std::map<std::string, std::vector<std::uint8_t>>;

// Every path mesh object of the engine's scene (inactive ones too) is placed again; its meshes
// go under `meshFolder` as files named after the object's path. False names the first fault.
bool bakePathObjects(platform::Engine& engine, const std::string& meshFolder, MeshFiles& meshes, std::string& error);

// Loads a scene file of the content folder, bakes it, and gives back the scene's new text.
bool bakeSceneFile(const std::string& contentDir, const std::string& scenePath, std::string& sceneText,
                   MeshFiles& meshes, std::string& error);

// The folder a scene's path meshes are stored in.
std::string meshFolderFor(const std::string& scenePath);

}  // namespace pathbaker
