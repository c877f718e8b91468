#pragma once
// Small builders of scene-document JSON that every scene generator writes: positions, event-list
// calls, lookups in an object list, and the UI's rects, images, texts, buttons and toggles.
#include <string>

#include "platform/core/Core.h"

namespace tools::scene {

using platform::json;
using platform::Vec3;

inline const json kWhite = {1, 1, 1, 1};

json vec(Vec3 v);

// ---- event lists ---------------------------------------------------------------------------------

// A call of `op` on `component` of object `target`, with `arg` unless it is null.
json call(int target, const char* component, const char* op, json arg = nullptr);
// A call that passes the widget's own value (a slider's, a toggle's) as its argument.
json dynamicCall(int target, const char* component, const char* op);
// Shows or hides the target object itself.
json setActive(int target, bool on);

// ---- lookups -------------------------------------------------------------------------------------

// An object in an object list by name, or null.
json* findByName(json& objects, const std::string& name);
// An object's first component of a type, or null.
json* componentOf(json& object, const std::string& type);

// ---- UI ------------------------------------------------------------------------------------------

// A RectTransform (with a component id when `id` is not 0).
json rect(json aMin, json aMax, json pivot, json pos, json size, int id = 0);
// A RectTransform centred on one anchor point.
json pinned(json anchor, json pos, json size);
// A RectTransform filling its parent, moved by `pos` and grown by `size` (negative: inset).
json filling(json pos = json::array({0, 0}), json grow = json::array({0, 0}));

// An Image of one colour; the second form also says whether it takes taps.
json image(json colour);
json image(json colour, bool raycast);

struct TextStyle {
  int alignment = 4;  // 3 middle left, 4 middle centre
  json colour = kWhite;
  bool bold = true;
  bool bestFit = false;  // shrinks a long text down to 12 points
};
// A Text's fields (it never takes taps), and the Text component (with an id when not 0).
json textFields(const std::string& text, int size, const TextStyle& style = {});
json text(const std::string& text, int size, const TextStyle& style = {}, int id = 0);
// The "Label" child over its parent's whole face, moved by `pos` and grown by `size`.
json labelChild(const std::string& text, int size, json pos = json::array({0, 0}), json grow = json::array({0, 0}),
                const TextStyle& style = {});

// The Button component: a click makes `calls`.
json onClick(json calls);
// A button object: where it is, what is drawn behind it, what a click calls, and its caption child.
json button(const std::string& name, json place, json background, json calls, json caption);
// The driver panel's toggle: a dark box 170 × 64 with a green check at its left and a caption;
// `onChanged` (calls, or null for none) hears its new state.
json toggle(const std::string& name, json anchor, json pos, int checkId, bool on, const std::string& caption,
            json onChanged);

}  // namespace tools::scene
