#pragma once
// Stepping through a list with wrap-around, as the lobby steps its locomotives and paints.
namespace lobby {

// The next index after `current` in a list of `count`: 0 past the last.
constexpr int nextIndex(int current, int count) { return current + 1 > count - 1 ? 0 : current + 1; }
// The previous index: the last below 0.
constexpr int previousIndex(int current, int count) { return current - 1 < 0 ? count - 1 : current - 1; }

}  // namespace lobby
