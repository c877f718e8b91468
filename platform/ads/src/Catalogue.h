#pragma once
// The layer's ads as content: units, their format and their creatives (title, text, picture).
#include <map>
#include <string>
#include <vector>

namespace platform::ads {

struct Creative {
  std::string title;
  std::string text;
  std::string image;  // texture path inside content, or empty
};

struct Unit {
  std::string format;  // "banner", "interstitial", "rewarded" or "native"
  bool test = false;   // test units always show the labelled test ad
  std::vector<Creative> creatives;
};

struct Catalogue {
  std::map<std::string, Unit> units;
  // Reads content's "ads/catalogue.json"; false with a message naming the file and entry.
  bool load(std::string& error);
};

}  // namespace platform::ads
