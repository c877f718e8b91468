/*
 * Saves images as PNG files in the background and reports each result through a callback.
 * SaveImageToGallery checks permission, names and image, then queues a future for a worker that
 * encodes and writes the file. Refused saves join the same queue with an empty result already set,
 * so success and failure both reach the callback from endFrame. The queue, permission and folder
 * live in one shared state.
 */
#include "platform/gallery/Gallery.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Image.h"

namespace fs = std::filesystem;

namespace platform::gallery {
namespace {

struct Save {
  std::future<std::string> path;  // empty: failed
  SaveCallback done;
};

// Only the choice of a file name is locked. `saves` has no lock, so saves must be started on the
// thread that runs endFrame.
struct State {
  std::string folder;
  Permission permission = Permission::Granted;
  bool answer = true;
  std::vector<Save> saves;
  GallerySystem* system = nullptr;
  std::mutex writing;  // one save at a time picks its file name
};

State& state() {
  static State s;
  return s;
}

// $XDG_CONFIG_HOME/user-dirs.dirs names the pictures folder as XDG_PICTURES_DIR="$HOME/...".
std::string xdgPictures() {
  const char* home = std::getenv("HOME");
  const char* cfg = std::getenv("XDG_CONFIG_HOME");
  // An empty XDG_CONFIG_HOME counts as unset.
  fs::path dirs = cfg && *cfg ? fs::path(cfg) : fs::path(home ? home : "") / ".config";
  std::ifstream in(dirs / "user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    std::string v = line.substr(key.size(), line.size() - key.size() - 1);
    // With HOME as /home/me, "$HOME/Photos" becomes /home/me/Photos; 5 is the length of "$HOME".
    if (v.rfind("$HOME", 0) == 0) v = std::string(home ? home : "") + v.substr(5);
    // Relative or empty values are passed over and the search goes on.
    if (!v.empty() && v[0] == '/') return v;
  }
  return {};
}

bool endsWithPng(const std::string& s) {
  if (s.size() < 4) return false;
  std::string e = s.substr(s.size() - 4);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes of non-ASCII names can be.
  for (auto& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e == ".png";
}

// write() may take only part of the data, so the loop goes on from where it stopped. The sync
// makes a late disk error count as a failure before the photo gets its final name.
bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return ::fsync(fd) == 0;
}

// Runs on a worker: encodes, writes a temporary file and links it under the first free name.
std::string writePhoto(std::shared_ptr<render::Texture> image, fs::path album, std::string stem, std::string ext) {
  const std::vector<std::uint8_t> png = render::encodePng(*image);
  if (png.empty()) return {};
  std::error_code ec;
  fs::create_directories(album, ec);
  if (ec) return {};
  // The temporary file sits in the album itself because a hard link cannot cross file systems.
  std::string tmpl = (album / ".photo-XXXXXX").string();
  std::vector<char> name(tmpl.begin(), tmpl.end());
  // mkstemp writes the chosen name back into the buffer, so it needs a writable, null-terminated
  // one.
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return {};
  const std::string tmp = name.data();
  const bool ok = writeAll(fd, png);
  ::close(fd);
  std::string result;
  if (ok) {
    std::lock_guard lock(state().writing);
    // Tries "cat.png", "cat (1).png" and so on up to "cat (9999).png". If all are taken, or
    // another error occurs, the result stays empty.
    for (int i = 0; i < 10000 && result.empty(); ++i) {
      fs::path target = album / (i == 0 ? stem + ext : stem + " (" + std::to_string(i) + ")" + ext);
      // link() never replaces: a taken name fails with EEXIST and the next number is tried.
      if (::link(tmp.c_str(), target.c_str()) == 0) result = target.string();
      else if (errno != EEXIST) break;
    }
  }
  ::unlink(tmp.c_str());
  // Removing the temporary name leaves the photo intact, since the data is still reachable through
  // the new link.
  return result;
}

}  // namespace

const char* permissionName(Permission p) {
  switch (p) {
    case Permission::Denied: return "Denied";
    case Permission::Granted: return "Granted";
    case Permission::ShouldAsk: return "ShouldAsk";
  }
  return "Denied";
}

bool safeName(const std::string& in, std::string& out) {
  // `in` and `out` must be different strings, as this would empty the input.
  out.clear();
  for (unsigned char c : in) {
    const bool bad = c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
                     c == '"' || c == '<' || c == '>' || c == '|';
    out.push_back(bad ? '_' : static_cast<char>(c));
  }
  // Long names are cut on a character boundary: file systems take 255 bytes a name.
  if (out.size() > 200) {
    // If byte 200 is inside a character that starts at 199, the cut moves back to 199. The limit
    // leaves room for a number and the extension.
    size_t cut = 200;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  return !(out.empty() || out == "." || out == "..");
}

void setPicturesFolder(std::string folder) { state().folder = std::move(folder); }

std::string picturesFolder() {
  if (!state().folder.empty()) return state().folder;
  std::string x = xdgPictures();
  if (!x.empty()) return x;
  const char* home = std::getenv("HOME");
  return (fs::path(home ? home : ".") / "Pictures").string();
}

void setPermission(Permission p, bool answer) {
  state().permission = p;
  state().answer = answer;
}

Permission SaveImageToGallery(const render::Texture& image, const std::string& album, const std::string& file,
                              SaveCallback done) {
  State& s = state();
  const Permission p = s.permission;
  // Queues a finished, empty result instead of calling `done` here, so the callback never runs
  // inside the caller's own call. An empty reason skips the warning, as for a refused permission.
  auto fail = [&](const std::string& why) {
    if (!why.empty()) log::warning("Gallery: " + why);
    std::promise<std::string> none;
    none.set_value({});
    s.saves.push_back({none.get_future(), std::move(done)});
    return p;
  };
  if (p == Permission::Denied || (p == Permission::ShouldAsk && !s.answer)) return fail("");
  std::string safeAlbum, safeFile;
  if (!safeName(album, safeAlbum)) return fail("the album name \"" + album + "\" cannot be used");
  // "Cat.PNG" splits into "Cat" and ".PNG", so the extension keeps its case and a number can go
  // before it. A bare ".png" leaves an empty stem and is refused.
  std::string stem = endsWithPng(file) ? file.substr(0, file.size() - 4) : file;
  const std::string ext = endsWithPng(file) ? file.substr(file.size() - 4) : ".png";
  if (!safeName(stem, safeFile)) return fail("the file name \"" + file + "\" cannot be used");
  // The image needs 4 bytes a pixel; the size_t cast keeps the product from overflowing int.
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() < size_t(image.width) * image.height * 4)
    return fail("an empty image is not saved");
  // The album must lie inside the pictures folder, whatever the names held.
  const fs::path root = fs::weakly_canonical(fs::absolute(picturesFolder()));
  const fs::path dir = fs::weakly_canonical(root / safeAlbum);
  // Canonical paths have symbolic links resolved, so an album that links to another place has a
  // different parent and is refused.
  if (dir.parent_path() != root) return fail("the album \"" + album + "\" leaves the pictures folder");
  // The worker gets its own copy, so the caller may change or destroy the image right after this
  // returns.
  auto copy = std::make_shared<render::Texture>(image.width, image.height);
  copy->pixels = image.pixels;
  if (!s.system) log::warning("Gallery: no GallerySystem runs, so the save of \"" + file + "\" never reports");
  s.saves.push_back({std::async(std::launch::async, writePhoto, copy, dir, safeFile, ext), std::move(done)});
  return p;
}

GallerySystem::GallerySystem() { state().system = this; }
GallerySystem::~GallerySystem() {
  // Outstanding callbacks run before the system is unregistered, so they can still find it through
  // current().
  flush();
  // A newer system may have registered since, and it must stay registered.
  if (state().system == this) state().system = nullptr;
}
GallerySystem* GallerySystem::current() { return state().system; }

void GallerySystem::endFrame() {
  auto& saves = state().saves;
  // Finished saves are moved out before any callback runs, because a callback may start another
  // save and so change the vector being walked.
  std::vector<Save> ready;
  for (auto it = saves.begin(); it != saves.end();) {
    if (it->path.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      ready.push_back(std::move(*it));
      it = saves.erase(it);
    } else {
      ++it;
    }
  }
  for (Save& r : ready) {
    std::string path = r.path.get();
    if (r.done) r.done(!path.empty(), path);
  }
}

// Saves started by these callbacks are not waited for.
void GallerySystem::flush() {
  for (Save& s : state().saves) s.path.wait();
  endFrame();
}

}  // namespace platform::gallery
