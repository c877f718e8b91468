#pragma once
// The gallery saver: one operation that writes an image as PNG into an album of the user's
// pictures folder and reports back on the main thread. Names are made safe, nothing is ever
// overwritten, and a half-written file never stays behind.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/Texture.h"

namespace platform::gallery {

enum class Permission { Denied, Granted, ShouldAsk };
const char* permissionName(Permission p);

using SaveCallback = std::function<void(bool success, const std::string& path)>;

// Saves a copy of `image` as album/file (".png" added when the name has no ".png" ending of any
// case) and returns the permission state at once. `done` runs later on the main thread, at the end
// of a frame of the running GallerySystem, with the file written or False and an empty path.
Permission SaveImageToGallery(const render::Texture& image, const std::string& album, const std::string& file,
                              SaveCallback done);

// The folder albums go in: set by the command line, else the XDG pictures folder, else ~/Pictures.
void setPicturesFolder(std::string folder);
std::string picturesFolder();

// What the platform answers about the permission; the desktop grants it. A test double: with
// ShouldAsk the user is asked and `answer` is what they say.
void setPermission(Permission p, bool answer = true);

// One name part made safe for a file system: path separators, control characters and characters
// other systems forbid become "_"; false (nothing to use) for an empty name, "." or "..".
bool safeName(const std::string& in, std::string& out);

// Finishes saves on the main thread: encoding runs on a worker, the callback here.
class GallerySystem final : public System {
 public:
  GallerySystem();
  ~GallerySystem() override;
  static GallerySystem* current();
  void endFrame() override;
  // Blocks until every save under way has finished, then runs their callbacks (exit, tests).
  void flush();
};

}  // namespace platform::gallery
