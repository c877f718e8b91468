#pragma once
// Our house ads, made from the game's own content: one creative per service (its title and
// description) and one per locomotive of free build (its model name), each with a picture taken
// from the game itself. They fill the house units named in the ad settings.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Content.h"

namespace house_ads {

struct Entry {
  std::string title;
  std::string text;
  std::string image;  // content path of its picture
  // What the game is started with to take the picture.
  std::string mode;   // "SERVICE" or "FREEBUILD"
  int index = 0;      // service number or locomotive number
};

// The entries for a content folder, in catalogue order; false with `error` naming the file.
bool collect(const std::filesystem::path& content, std::vector<Entry>& out, std::string& error);
// The catalogue document: the layer's test units and the house units of the ad settings.
bool catalogue(const std::filesystem::path& content, const std::vector<Entry>& entries, std::string& bytes,
               std::string& error);
// A description cut to a banner's line: whole words, at most `limit` bytes, never inside a
// multi-byte character.
std::string shorten(const std::string& text, size_t limit);

}  // namespace house_ads
