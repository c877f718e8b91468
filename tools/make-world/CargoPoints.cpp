/*
 * Builds the yard's coal loading and unloading points as one JSON scene object and puts the
 * materials and sign pictures they use into the output. Small helpers each return the JSON of one
 * piece, a box, a board, a signpost or a trigger volume, and cargoPoints places these as children
 * of each point, so their coordinates are relative to it. Pieces refer to each other by ids drawn
 * from the caller's counter, and to materials by path. The materials materials/world/girder.json
 * and materials/demo_white.json are used here but not put into the output, so they must come from
 * elsewhere.
 */
#include "CargoPoints.h"

#include <cmath>

#include "SceneJson.h"
#include "platform/render/Image.h"
#include "platform/ui/Font.h"

namespace worldgen {

using platform::json;

namespace {

using tools::scene::vec;

// The scale doubles as the size in metres and pos is the box's centre, so a box standing on the
// ground needs a y of half its height.
json box(const std::string& name, Vec3 pos, Vec3 scale, const std::string& material, bool shadows = true) {
  return {{"name", name},
          {"position", vec(pos)},
          {"rotation", {0, 0, 0}},
          {"scale", vec(scale)},
          {"components",
           {{{"type", "MeshFilter"}, {"fields", {{"mesh", "primitives/cube"}}}},
            {{"type", "MeshRenderer"}, {"fields", {{"materials", {material}}, {"shadowCastingMode", shadows ? 1 : 0}}}}}}};
}

// The texture key is left out altogether when no path is given, which makes a plain coloured
// material.
std::string materialText(json colour, float smoothness, const std::string& texture = "") {
  json m = {{"color", colour}, {"smoothness", smoothness}};
  if (!texture.empty()) m["texture"] = texture;
  return m.dump(1) + "\n";
}

// A sign board's picture: white bold capitals on the board's colour, centred.
bool signPicture(const std::string& text, const std::uint8_t bg[3], std::vector<std::uint8_t>& png, std::string& error) {
  // On failure png is left untouched and the caller has to drop the entry it passed in.
  auto font = platform::ui::Font::loadFile(platform::ui::Font::locate("DejaVuSans-Bold.ttf"), error);
  if (!font) return false;
  constexpr int w = 512, h = 128, size = 52;
  platform::render::Texture img(w, h);
  for (int i = 0; i < w * h; ++i) {
    img.pixels[i * 4 + 0] = bg[0], img.pixels[i * 4 + 1] = bg[1], img.pixels[i * 4 + 2] = bg[2];
    img.pixels[i * 4 + 3] = 255;
  }
  // Adds up the same advances the drawing loop steps by, so the text has to be measured in full
  // before the pen can be placed.
  float width = 0;
  for (char ch : text) width += font->glyph(static_cast<unsigned char>(ch), size).advance;
  const auto m = font->metrics(size);
  // Text 400 pixels wide starts at 56. Text wider than the board gives a negative start, and the
  // bounds test below clips it at both ends.
  float pen = (w - width) / 2;
  // Centres the band from ascent to descent, with descent taken as a positive distance below the
  // baseline. An ascent of 48 and a descent of 12 give 64 + 18 = 82, so the band runs from 34 to
  // 94, around the middle at 64.
  const float baseline = h / 2.0f + (m.ascent - m.descent) / 2;
  for (char ch : text) {
    const platform::ui::Glyph g = font->glyph(static_cast<unsigned char>(ch), size);
    const platform::render::Texture& atlas = font->atlas();
    for (int y = 0; y < g.h; ++y)
      for (int x = 0; x < g.w; ++x) {
        const int px = static_cast<int>(std::lround(pen + g.offsetX)) + x;
        const int py = static_cast<int>(std::lround(baseline - g.offsetY)) + y;
        if (px < 0 || py < 0 || px >= w || py >= h) continue;
        // The atlas keeps the glyph's coverage in its alpha channel, the fourth byte of each
        // pixel.
        const float a = atlas.pixels[(static_cast<size_t>(g.y + y) * atlas.width + g.x + x) * 4 + 3] / 255.0f;
        std::uint8_t* p = img.pixels.data() + (static_cast<size_t>(py) * w + px) * 4;
        // Blends towards white by the coverage, which smooths the letter edges: at half coverage a
        // channel of 22 becomes about 139.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::lround(p[c] * (1 - a) + 255 * a));
      }
    pen += g.advance;
  }
  // A white frame round the board.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x >= 8 && x < 14) || (x >= w - 14 && x < w - 8) || (y >= 8 && y < 14) || (y >= h - 14 && y < h - 8))
        if (x >= 8 && x < w - 8 && y >= 8 && y < h - 8)
          for (int c = 0; c < 3; ++c) img.pixels[(static_cast<size_t>(y) * w + x) * 4 + c] = 255;
  png = platform::render::encodePng(img);
  return true;
}

// A sign board facing along the line: the cube shows its picture upright on its z faces, so the
// board is turned to face trains coming along x.
json board(const std::string& name, Vec3 pos, float width, float height, const std::string& material) {
  // The box is thin along its own z, so the quarter turn points its faces along x and lays its
  // width across the track. It casts no shadow.
  json b = box(name, pos, {width, height, 0.06f}, material, false);
  b["rotation"] = {0, 90, 0};
  return b;
}

// A sign on a post beside the line, its board square to the track so trains meet its face.
json signPost(const std::string& name, Vec3 foot, const std::string& material) {
  // The post is 3.2 m tall and centred at 1.6 m, which puts its bottom at foot. The board sits 0.1
  // m towards smaller x, the side trains come from.
  return {{"name", name},
          {"position", vec(foot)},
          {"children",
           {box("Post", {0, 1.6f, 0}, {0.15f, 3.2f, 0.15f}, "materials/demo_white.json"),
            board("Board", {-0.1f, 3.3f, 0}, 2.8f, 0.7f, material)}}};
}

// The volume the cargo collider of a wagon standing on the line passes through (its centre is
// 3.6 m above the spline: the ride height and 1.5 m more).
json volume(const std::string& name, int id, Vec3 at, float length, json filler) {
  // The turn lays the box's length along the line. Being 3 m high around 3.6 m, it spans 2.1 to
  // 5.1 m above the given point; as a trigger it detects wagons without blocking them.
  return {{"name", name},
          {"id", id},
          {"position", vec(at + Vec3(0, 3.6f, 0))},
          {"rotation", {0, 90, 0}},
          {"components",
           {{{"type", "BoxCollider"}, {"fields", {{"size", {3.0, 3.0, length}}, {"isTrigger", true}}}},
            {{"type", "CargoFiller"}, {"fields", filler}}}}};
}

}  // namespace

// Takes four ids from nextId, for the coal emitter, the noise and the two volumes, and leaves it
// at the next free one.
json cargoPoints(const Plan& plan, int& nextId, Output& out) {
  const float y = plan.yardHeight;
  out.files["materials/world/chute_steel.json"] = materialText({0.36, 0.38, 0.40, 1}, 0.35f);
  out.files["materials/world/coal.json"] = materialText({0.09, 0.09, 0.1, 1}, 0.2f);
  const std::uint8_t blue[3] = {22, 64, 140}, green[3] = {22, 110, 52};
  for (auto [name, text, bg] : {std::tuple{"loading", "COAL LOADING", blue}, std::tuple{"unloading", "UNLOADING", green}}) {
    // The arrays decay to pointers in the tuple, so this compares addresses, not colours: bg is
    // blue only for the loading sign. The paths come out as textures/signs/coal_loading.png and
    // textures/signs/unloading.png.
    const std::string picture = std::string("textures/signs/") + (bg == blue ? "coal_" : "") + name + ".png";
    std::string error;
    // Without the font the boards stay plain in their colour.
    const bool lettered = signPicture(text, bg, out.binary[picture], error);
    // Indexing out.binary above already made an empty entry, which would otherwise remain as a
    // picture with no content.
    if (!lettered) out.binary.erase(picture);
    // A lettered board gets a white material because its colour is already in the picture; a plain
    // one carries the colour itself, scaled from bytes to 0..1, so 22 becomes about 0.086.
    out.files[std::string("materials/world/sign_") + name + ".json"] =
        materialText(lettered ? json{1, 1, 1, 1} : json{bg[0] / 255.0, bg[1] / 255.0, bg[2] / 255.0, 1}, 0.2f,
                     lettered ? picture : "");
  }

  // ---- the coal chute: a bin on four legs over the line, a spout the coal falls from
  const Vec3 chute(kLoadingX, y, 0);
  // Drawn before the parts are built because the loading volume refers to both by id.
  const int falling = nextId++, noise = nextId++;
  json parts = json::array();
  // The legs reach from 0 to 8.0 m, exactly where the bin's underside begins (9.4 - 1.4). Change
  // one height and the other has to follow.
  for (float dx : {-2.4f, 2.4f})
    for (float dz : {-3.3f, 3.3f}) parts.push_back(box("Leg", {dx, 4.0f, dz}, {0.35f, 8.0f, 0.35f}, "materials/world/chute_steel.json"));
  parts.push_back(box("Bin", {0, 9.4f, 0}, {5.6f, 2.8f, 7.2f}, "materials/world/chute_steel.json"));
  // The bin's top is at 10.8 m and this slab's at 10.91 m, so the coal shows just above the rim.
  parts.push_back(box("Bin coal", {0, 10.85f, 0}, {5.2f, 0.12f, 6.8f}, "materials/world/coal.json", false));
  parts.push_back(box("Spout", {0, 7.2f, 0}, {1.0f, 1.6f, 1.0f}, "materials/world/chute_steel.json"));
  // The bin's face is at x = -2.8 and the back of the board at -2.83, a small gap that keeps the
  // two surfaces from flickering through each other.
  parts.push_back(board("Bin sign", {-2.86f, 9.4f, 0}, 5.6f, 1.4f, "materials/world/sign_loading.json"));
  // Placed just under the spout's mouth at 6.4 m. It emits nothing by itself, with a rate of 0 and
  // no play on awake; the loading volume's filler holds its id.
  parts.push_back({{"name", "Falling coal"},
                   {"id", falling},
                   {"position", {0, 6.35, 0}},
                   {"rotation", {90, 0, 0}},  // its cone points down
                   {"components",
                    {{{"type", "ParticleEmitter"},
                      {"fields",
                       {{"playOnAwake", false}, {"rateOverTime", 0.0}, {"maxParticles", 1500}, {"startLifetime", {0.5, 0.8}},
                        {"startSpeed", {1.0, 2.5}}, {"startSize", {0.12, 0.3}}, {"gravityModifier", 1.0}, {"angle", 12},
                        {"radius", 0.35}, {"startColour", {0.08, 0.08, 0.09, 1}}, {"simulationSpace", 1}}}}}}});
  parts.push_back({{"name", "Loading noise"},
                   {"id", noise},
                   {"position", {0, 5.0, 0}},
                   {"components",
                    {{{"type", "AudioSource"},
                      {"fields",
                       {{"playOnAwake", false}, {"loop", false}, {"volume", 0.9}, {"spatialBlend", 1.0}, {"minDistance", 15.0},
                        {"maxDistance", 90.0}}}}}}});
  parts.push_back(volume("Loading volume", nextId++, {0, 0, 0}, 4,
                         {{"Filltime", kFillSeconds}, {"setStatusTo", 1}, {"type", 3}, {"particle", {{"ref", falling}}},
                          {"audioSource", {{"ref", noise}}},
                          {"dirtClips", {"sounds/loading_coal_1.wav", "sounds/loading_coal_2.wav", "sounds/loading_coal_3.wav"}}}));
  json loading = {{"name", "Coal loading point"}, {"position", vec(chute)}, {"children", parts}};

  // ---- the unloading shed: two portal frames over the line, a pit between the rails
  json shed = json::array();
  // The columns end at 7.0 m, inside the beam, which spans 6.85 to 7.35 m; the roof's underside
  // rests on the beam at 7.35 m.
  for (float dx : {-3.0f, 3.0f}) {
    for (float dz : {-3.3f, 3.3f}) shed.push_back(box("Column", {dx, 3.5f, dz}, {0.35f, 7.0f, 0.35f}, "materials/world/girder.json"));
    shed.push_back(box("Beam", {dx, 7.1f, 0}, {0.4f, 0.5f, 7.0f}, "materials/world/girder.json"));
  }
  shed.push_back(box("Roof", {0, 7.45f, 0}, {7.0f, 0.2f, 7.4f}, "materials/world/chute_steel.json"));
  shed.push_back(board("Shed sign", {-3.25f, 6.3f, 0}, 4.4f, 1.1f, "materials/world/sign_unloading.json"));
  // Not a hole but a thin dark slab, 0.07 to 0.13 m above the yard's height.
  shed.push_back(box("Pit", {0, 0.1f, 0}, {5.0f, 0.06f, 1.2f}, "materials/world/coal.json", false));
  // Unlike the loading volume, this filler is given no fill time, particles or sounds, just the
  // status to set and the same type.
  shed.push_back(volume("Unloading volume", nextId++, {0, 0, 0}, 4, {{"setStatusTo", 2}, {"type", 3}}));
  json unloading = {{"name", "Unloading point"}, {"position", vec(Vec3(kUnloadingX, y, 0))}, {"children", shed}};

  // Signs ahead of each, across the line from the switch signs.
  json signs = {{"name", "Cargo signs"},
                {"children",
                 {signPost("Loading sign", {kLoadingX - 18, y, -4.2f}, "materials/world/sign_loading.json"),
                  signPost("Unloading sign", {kUnloadingX - 18, y, -4.2f}, "materials/world/sign_unloading.json")}}};
  // The group has no position of its own, so the points and signs inside it are placed in the
  // coordinates of whatever it is added to.
  return {{"name", "Cargo points"}, {"children", {loading, unloading, signs}}};
}

}  // namespace worldgen
