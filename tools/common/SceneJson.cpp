/*
 * Builds fragments of scene documents as plain JSON values, without keeping any state. The small
 * pieces nest into larger ones: rect underlies pinned and filling, and these join image, text and
 * onClick inside button and toggle. Objects refer to each other by {"ref": id}, so a caller picks
 * the ids and keeps them unique within its document.
 */
#include "SceneJson.h"

namespace tools::scene {

json vec(Vec3 v) { return json::array({v.x, v.y, v.z}); }

json call(int target, const char* component, const char* op, json arg) {
  json c = {{"target", {{"ref", target}}}, {"component", component}, {"op", op}};
  // Only null drops the argument: false and 0 are kept, so setActive(id, false) still passes its
  // false.
  if (!arg.is_null()) c["arg"] = arg;
  return c;
}

json dynamicCall(int target, const char* component, const char* op) {
  json c = call(target, component, op);
  c["dynamic"] = true;
  return c;
}

json setActive(int target, bool on) { return call(target, "SceneObject", "SetActive", on); }

// The pointer leads into the list itself, so edits through it change the document; adding to the
// list may move its elements and leave the pointer dangling. An object without a name reads as "".
json* findByName(json& objects, const std::string& name) {
  for (auto& o : objects)
    if (o.value("name", "") == name) return &o;
  return nullptr;
}

json* componentOf(json& object, const std::string& type) {
  // Tested first because operator[] on a mutable object would insert a null "components" member
  // during a mere lookup.
  if (!object.contains("components")) return nullptr;
  for (auto& c : object["components"])
    if (c.value("type", "") == type) return &c;
  return nullptr;
}

json rect(json aMin, json aMax, json pivot, json pos, json size, int id) {
  json r = {{"type", "RectTransform"},
            {"fields", {{"anchorMin", aMin}, {"anchorMax", aMax}, {"pivot", pivot}, {"anchoredPosition", pos}, {"sizeDelta", size}}}};
  if (id) r["id"] = id;
  return r;
}

json pinned(json anchor, json pos, json size) { return rect(anchor, anchor, {0.5, 0.5}, pos, size); }

json filling(json pos, json grow) { return rect({0, 0}, {1, 1}, {0.5, 0.5}, pos, grow); }

json image(json colour) { return {{"type", "Image"}, {"fields", {{"color", colour}}}}; }

json image(json colour, bool raycast) {
  return {{"type", "Image"}, {"fields", {{"color", colour}, {"raycastTarget", raycast}}}};
}

json textFields(const std::string& text, int size, const TextStyle& style) {
  json f = {{"text", text}, {"fontSize", size}, {"alignment", style.alignment}, {"color", style.colour}, {"raycastTarget", false}};
  // Without bold no font is named, which leaves the choice to the reader of the component.
  if (style.bold) f["font"] = "DejaVuSans-Bold.ttf";
  if (style.bestFit) {
    f["resizeTextForBestFit"] = true;
    f["resizeTextMinSize"] = 12;
    // The asked size is the upper limit, so best fit can shrink a text but not enlarge it.
    f["resizeTextMaxSize"] = size;
  }
  return f;
}

json text(const std::string& text, int size, const TextStyle& style, int id) {
  json t = {{"type", "Text"}, {"fields", textFields(text, size, style)}};
  if (id) t["id"] = id;
  return t;
}

json labelChild(const std::string& caption, int size, json pos, json grow, const TextStyle& style) {
  return {{"name", "Label"}, {"components", {filling(pos, grow), text(caption, size, style)}}};
}

json onClick(json calls) { return {{"type", "Button"}, {"fields", {{"onClick", {{"calls", calls}}}}}}; }

json button(const std::string& name, json place, json background, json calls, json caption) {
  return {{"name", name}, {"components", {place, background, onClick(calls)}}, {"children", {caption}}};
}

json toggle(const std::string& name, json anchor, json pos, int checkId, bool on, const std::string& caption,
            json onChanged) {
  json fields = {{"isOn", on}, {"graphic", {{"ref", checkId}}}};
  if (!onChanged.is_null()) fields["onValueChanged"] = {{"calls", onChanged}};
  // The check covers x 8 to 28 of the 170 wide box and is 64 - 16 = 48 tall. The caption below is
  // 170 - 32 = 138 wide and moved right by 16, so it covers 32 to 170 and stays clear of the
  // check.
  json check = {{"name", "Check"},
                {"id", checkId},
                {"components", {rect({0, 0}, {0, 1}, {0, 0.5}, {8, 0}, {20, -16}), image({0.2, 0.9, 0.3, 1}, false)}}};
  return {{"name", name},
          {"components", {pinned(anchor, pos, {170, 64}), image({0.16, 0.2, 0.27, 0.9}), {{"type", "Toggle"}, {"fields", fields}}}},
          {"children", {check, labelChild(caption, 19, {16, 0}, {-32, 0})}}};
}

}  // namespace tools::scene
