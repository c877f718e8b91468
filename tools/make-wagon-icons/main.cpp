// make-wagon-icons: renders the wagon panel's picture of every vehicle template that carries
// wagon details, side on from its own model, to the picture its template names (UIIcon).
// Needs a display (run under xvfb-run on a machine without one).
//   make-wagon-icons CONTENT_DIR [TEMPLATE.json ...]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/Core.h"
#include "platform/render/Display.h"
#include "platform/render/Image.h"

namespace fs = std::filesystem;
using platform::json;

namespace {

// The window is therefore 1024 × 384, and each picture pixel has 16 samples of its own.
constexpr int kWidth = 256, kHeight = 96;  // the picture; drawn at 4 × 4 samples a pixel
constexpr int kSamples = 4;
// Must stay the same colour as backgroundColor in sceneFor; if the two differ, downsample takes
// the background for part of the vehicle.
const int kKey[3] = {255, 0, 255};  // the background colour, made transparent

// Returns a pointer into root, not a copy, so that main can take a field out of the very template
// it then renders. It holds only while root's component list is left alone; null means no such
// component.
json* detailsOf(json& root) {
  if (!root.contains("components")) return nullptr;
  for (auto& c : root["components"])
    if (c.value("type", "") == "WagonDetails") return &c;
  return nullptr;
}

// The vehicle broadside in a flat light over a background that is keyed out.
json sceneFor(json vehicle) {
  // The parameter is a copy, so the template's own placement is replaced only for this scene. At
  // the origin the vehicle stands before the camera, which is 40 m out along x and looks back at
  // it.
  vehicle["position"] = json::array({0, 0, 0});
  vehicle["rotation"] = json::array({0, 0, 0});
  // The orthographic size is half the view's height: 20 × 96 / 256 / 2 = 3.75 m. All vehicles
  // share this scale, 12.8 pixels to the metre, and one longer than 20 m is cut off at the ends.
  const float half = 20.0f * kHeight / kWidth / 2;  // 20 m across
  return json{{"objects",
               {{{"name", "Camera"},
                 {"tag", "MainCamera"},
                 {"position", {40, 1.0, 0}},
                 {"rotation", {0, -90, 0}},
                 {"components",
                  {{{"type", "Camera"},
                    {"fields",
                     {{"orthographic", true}, {"orthographicSize", half}, {"nearClipPlane", 1}, {"farClipPlane", 100},
                      {"clearFlags", 1}, {"backgroundColor", {1, 0, 1, 1}}, {"cullingMask", ~(1 << 12)}}}}}}},
                {{"name", "Sun"},
                 {"rotation", {35, -120, 0}},
                 {"components", {{{"type", "Light"}, {"fields", {{"type", 0}, {"color", {1, 0.97, 0.92}}, {"intensity", 1.0}, {"shadows", 0}}}}}}},
                {{"name", "Render Settings"},
                 {"components",
                  {{{"type", "RenderSettings"}, {"fields", {{"ambientLight", {0.45, 0.47, 0.52}}, {"fog", false}}}}}}},
                vehicle}}};
}

// Averages each block of samples, leaving out the background, into one see-through-edged pixel.
platform::render::Texture downsample(const platform::render::Texture& big) {
  platform::render::Texture out(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      int sum[3] = {0, 0, 0}, hits = 0;
      for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i) {
          const std::uint8_t* p = platform::render::pixelAt(big, x * kSamples + i, y * kSamples + j);
          // The channel differences are added up: (250, 10, 250) is 15 away and counts as
          // background, pure red is 255 away and is kept. Paint very close to the key colour would
          // turn transparent too.
          if (std::abs(p[0] - kKey[0]) + std::abs(p[1] - kKey[1]) + std::abs(p[2] - kKey[2]) < 60) continue;
          for (int c = 0; c < 3; ++c) sum[c] += p[c];
          ++hits;
        }
      std::uint8_t* o = out.pixels.data() + (static_cast<size_t>(y) * kWidth + x) * 4;
      // Divides by the samples kept, not by 16, so the key colour does not tint the edges. A block
      // with no hits becomes black and fully transparent.
      for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>(hits ? sum[c] / hits : 0);
      // Alpha is the share of the block the vehicle covers: 4 hits of 16 give 255 * 4 / 16 = 63,
      // and 16 give 255.
      o[3] = static_cast<std::uint8_t>(255 * hits / (kSamples * kSamples));
    }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make-wagon-icons CONTENT_DIR [templates/NAME.json ...]\n");
    return 2;
  }
  const fs::path content = argv[1];
  std::vector<std::string> templates;
  for (int i = 2; i < argc; ++i) templates.push_back(argv[i]);
  // The folder is tested first because directory_iterator throws on a missing one; the error for
  // that case is printed below.
  if (templates.empty() && fs::is_directory(content / "templates"))
    for (auto& e : fs::directory_iterator(content / "templates"))
      if (e.path().extension() == ".json") templates.push_back("templates/" + e.path().filename().string());
  // A directory is listed in no set order, so sorting keeps runs and their messages alike.
  std::sort(templates.begin(), templates.end());
  if (!fs::is_directory(content / "templates")) {
    std::fprintf(stderr, "make-wagon-icons: %s is not a content folder (it has no templates/)\n", content.c_str());
    return 2;
  }
  platform::AssetDatabase::get().setContentDir(content.string());
  platform::Engine engine;
  platform::render::DisplayOptions options;
  options.hidden = true;
  options.width = kWidth * kSamples;
  options.height = kHeight * kSamples;
  options.title = "make-wagon-icons";
  std::string error;
  auto display = platform::render::Display::open(engine, options, error);
  if (!display) {
    std::fprintf(stderr, "make-wagon-icons: %s\n", error.c_str());
    return 1;
  }
  int made = 0;
  for (const std::string& rel : templates) {
    std::ifstream in(content / rel, std::ios::binary);
    // With exceptions turned off, malformed text or a file that did not open gives a discarded
    // value, which the next test reports by name.
    json doc = json::parse(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), nullptr, false);
    if (doc.is_discarded() || !doc.contains("objects") || doc["objects"].empty()) {
      std::fprintf(stderr, "make-wagon-icons: %s is not a template\n", rel.c_str());
      return 1;
    }
    json& root = doc["objects"][0];
    json* details = detailsOf(root);
    if (!details || !(*details)["fields"].contains("UIIcon")) continue;  // not a wagon, or no picture wanted
    // Taken by value, since the erase that follows destroys the string in the document. Only the
    // loaded document changes; the template file is not written back.
    const std::string icon = (*details)["fields"]["UIIcon"].get<std::string>();
    (*details)["fields"].erase("UIIcon");  // the picture being made need not exist yet
    if (!engine.loadSceneDocument(sceneFor(root), rel, error)) {
      std::fprintf(stderr, "make-wagon-icons: %s\n", error.c_str());
      return 1;
    }
    for (int f = 0; f < 2; ++f) engine.frame(1.0f / 60);
    // The process id keeps two runs at the same time from overwriting each other's capture. Each
    // template reuses the path, so the file is removed as soon as it is read.
    const fs::path shot = fs::temp_directory_path() / ("wagon_icon_" + std::to_string(::getpid()) + ".png");
    if (!display->writeScreenshot(shot.string(), error)) {
      std::fprintf(stderr, "make-wagon-icons: %s\n", error.c_str());
      return 1;
    }
    auto big = platform::render::readPng(shot.string(), error);
    fs::remove(shot);
    // downsample reads 1024 × 384 samples without checking bounds, so a smaller capture must stop
    // here. From a larger one it would use just the top left part.
    if (!big || big->width < kWidth * kSamples || big->height < kHeight * kSamples) {
      std::fprintf(stderr, "make-wagon-icons: the capture of %s is %s\n", rel.c_str(), big ? "too small" : error.c_str());
      return 1;
    }
    fs::create_directories((content / icon).parent_path());
    if (!platform::render::writePng(downsample(*big), (content / icon).string(), error)) {
      std::fprintf(stderr, "make-wagon-icons: %s\n", error.c_str());
      return 1;
    }
    std::printf("make-wagon-icons: %s -> %s\n", rel.c_str(), icon.c_str());
    ++made;
  }
  if (made == 0) std::printf("make-wagon-icons: no template names a picture\n");
  return 0;
}
