/*
 * Loads image files into RGBA textures and turns textures back into PNG bytes through the stb
 * libraries. Encoding builds the whole PNG in memory, so writePng leaves an existing file
 * untouched when there is nothing to encode. An empty byte list stands for failure.
 */
#include "platform/render/Image.h"

#include <cstring>
#include <fstream>

#include "stb_image.h"
#include "stb_image_write.h"

namespace platform::render {

Texture::Texture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}
Texture::~Texture() {
  // The callback runs while the pixels still exist, since members are destroyed after this body.
  if (backendId && onRelease) onRelease(*this);
}

std::shared_ptr<Texture> readPng(const std::string& file, std::string& error) {
  int w = 0, h = 0, n = 0;
  stbi_uc* data = stbi_load(file.c_str(), &w, &h, &n, 4);
  if (!data) {
    error = "cannot read image " + file + " (" + (stbi_failure_reason() ? stbi_failure_reason() : "unknown") + ")";
    return nullptr;
  }
  auto t = std::make_shared<Texture>(w, h);
  // The 4 passed to stbi_load forces four channels whatever the file holds, so the decoded block
  // is exactly pixels.size() bytes.
  std::memcpy(t->pixels.data(), data, t->pixels.size());
  stbi_image_free(data);
  return t;
}

std::vector<std::uint8_t> encodePng(const Texture& image) {
  std::vector<std::uint8_t> out;
  // A pixel buffer shorter than width * height * 4 would be read past its end.
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() < size_t(image.width) * image.height * 4)
    return out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
        auto* p = static_cast<std::uint8_t*>(data);
        v->insert(v->end(), p, p + size);
      },
      &out, image.width, image.height, 4, image.pixels.data(), image.width * 4);
  return out;
}

bool writePng(const Texture& image, const std::string& file, std::string& error) {
  auto bytes = encodePng(image);
  if (bytes.empty()) {
    error = "cannot encode an empty image as PNG";
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out || !out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()))) {
    error = "cannot write " + file;
    return false;
  }
  return true;
}

}  // namespace platform::render
