/*
 * Shifts integer ids and the references to them by one offset throughout a JSON tree, so links
 * inside the document still match.
 */
#include "ContentIds.h"

namespace tools {

void renumberIds(platform::json& j, int offset) {
  if (j.is_object()) {
    // An object with further keys beside "ref" is walked as ordinary data.
    if (j.size() == 1 && j.contains("ref") && j["ref"].is_number_integer()) {
      j["ref"] = j["ref"].get<int>() + offset;
      return;
    }
    for (auto& [k, v] : j.items()) {
      if (k == "id" && v.is_number_integer()) v = v.get<int>() + offset;
      else renumberIds(v, offset);
    }
  } else if (j.is_array()) {
    for (auto& v : j) renumberIds(v, offset);
  }
}

}  // namespace tools
