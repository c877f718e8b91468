#pragma once
// PNG reading and writing for RGBA textures (screen captures, photos, content images).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Texture.h"

namespace platform::render {

// Decodes a PNG (any channel count, converted to RGBA8); null with `error` when unreadable.
std::shared_ptr<Texture> readPng(const std::string& file, std::string& error);
std::vector<std::uint8_t> encodePng(const Texture& image);
bool writePng(const Texture& image, const std::string& file, std::string& error);

// The RGBA8 pixel at (x, y), y = 0 the top row.
inline const std::uint8_t* pixelAt(const Texture& t, int x, int y) {
  return t.pixels.data() + (static_cast<size_t>(y) * t.width + x) * 4;
}

}  // namespace platform::render
