#pragma once
// Enabled components of one kind, kept in the order they were enabled.
#include <algorithm>
#include <vector>

namespace platform::render {

template <class T> struct LiveList {
  std::vector<T*> items;
  void add(T* t) {
    if (std::find(items.begin(), items.end(), t) == items.end()) items.push_back(t);
  }
  void remove(T* t) { items.erase(std::remove(items.begin(), items.end(), t), items.end()); }
};

}  // namespace platform::render
