/*
 * Extends a game scene held as JSON with a camera the player can steer, on-screen controls for it,
 * a way to take and keep photographs, and a settings object. Everything is data: objects and
 * components carry numeric ids, and other parts reach them through a "ref" to such an id or a call
 * naming an object id, a component type and a method. Presses on the controls go to the
 * FreeLookCam on the rig, and the photo, save and close buttons go to a single PhotoCapture
 * object. The existing Canvas, Cameras and Locomotive start must be in the scene first, since the
 * additions hang on them or take their place from them.
 */
#include "PhotoAndFreeLook.h"

#include "SceneJson.h"

namespace worldgen {
namespace {

using namespace tools::scene;

// Ids of this part of the scene, clear of the rest of the game's.
enum : int {
  // Objects and components draw on the same run of numbers, counting up from 8800, so
  // kFreeLookVcam is 8804 and kPhoto 8815. A name put in the middle shifts those after it, which
  // is harmless here because both ends of a reference use the name, but the whole run must stay
  // free of ids used elsewhere in the scene.
  kFreeLook = 8800, kFreeLookRig, kFreeLookRigComp, kFreeLookCam, kFreeLookVcam, kControls, kJoystick, kJoystickComp,
  kHandle, kHandleRect, kZoomCheck, kPhotoCanvas, kPhotoCanvasAnimator, kPreview, kPreviewImage, kPhoto, kShutter,
  kDriverCanvas, kDrivingCanvasFallback
};

const json kButtonColour = {0.16, 0.2, 0.27, 0.9};

json button(const std::string& name, json anchor, json pos, json size, const std::string& caption, json calls) {
  // The qualified name is needed: a bare button would find this six-argument function instead of
  // the five-argument builder it wraps.
  return tools::scene::button(name, pinned(anchor, pos, size), image(kButtonColour, true), calls, labelChild(caption, 24));
}

// A button that acts while held: `op` with true on press and false on release.
json holdButton(const std::string& name, json pos, const std::string& caption, int target, const char* component,
                const char* op) {
  // Both events call the same op on the same component, so op must name a method taking a bool.
  // Positions count from the bottom centre anchor. At a height of 64, buttons stacked 75 apart, as
  // at 245 and 320, keep a gap of 11.
  return {{"name", name},
          {"components",
           {pinned({0.5, 0}, pos, {110, 64}), image(kButtonColour, true),
            {{"type", "PressEvents"},
             {"fields",
              {{"onPress", {{"calls", {call(target, component, op, true)}}}},
               {"onRelease", {{"calls", {call(target, component, op, false)}}}}}}}}},
          {"children", {labelChild(caption, 22)}}};
}

}  // namespace

bool addPhotoAndFreeLook(json& scene, std::string& error) {
  json* canvas = findByName(scene, "Canvas");
  json* cameras = findByName(scene, "Cameras");
  json* start = findByName(scene, "Locomotive start");
  json* controller = cameras ? componentOf(*cameras, "CamController") : nullptr;
  // A null controller covers both a missing Cameras object and one without a CamController. The
  // position is checked here because indexing a missing key would insert a null, and reading its
  // coordinates below would throw. All this comes before the first addition, so a false return
  // leaves nothing half built.
  if (!canvas || !controller || !start || !start->contains("position")) {
    error = "the game scene lacks the Canvas, the Cameras' CamController or the Locomotive start";
    return false;
  }
  // An id the Canvas already has is kept, so references made to it elsewhere still hold.
  // PhotoCapture needs one to refer to, hence the fallback.
  if (!canvas->contains("id")) (*canvas)["id"] = kDriverCanvas;
  const int driverCanvas = (*canvas)["id"].get<int>();

  // ---- the rig: the steering object and, beside it rather than under it, the virtual camera it
  // moves (under the rig, which turns to the camera's yaw, the yaw would count twice)
  const json& at = (*start)["position"];
  // Behind and above the start point: a start at (100, 5, 0) puts the camera at (82, 11, -16). The
  // yaw of 48 given to the camera below turns it back to the locomotive, as atan2(18, 16) is about
  // 48.4 degrees; change the offsets and the yaw together.
  const json camAt = {at[0].get<float>() - 18.0f, at[1].get<float>() + 6.0f, at[2].get<float>() - 16.0f};
  // The steering object and the camera share one inactive parent, and it is this parent's id that
  // joins the controller's cams, so switching it brings both. By the rule given below, a field of
  // view of 55 turns 0.0025 × 55 = 0.1375 degrees per pixel, or 176 degrees over 1280 pixels;
  // zoomed to 25, the same drag turns 80. The normal field of view is written twice, in normalFOV
  // and in the lens, and the two should agree.
  json freeLook = {
      {"name", "Free-look"},
      {"id", kFreeLook},
      {"active", false},
      {"children",
       {{{"name", "Free-look rig"},
         {"id", kFreeLookRig},
         {"components",
          {{{"type", "FreeLookCam"},
            {"id", kFreeLookRigComp},
            // Half a turn per screen width: a drag of d pixels turns d × sensitivity × fov degrees.
            {"fields",
             {{"virtualCam", {{"ref", kFreeLookVcam}}}, {"mouseSensitivity", 0.0025}, {"Speed", 8}, {"normalFOV", 55},
              {"zoomFOV", 25}, {"zoomSmooth", 0.6}, {"allowRotate", false}, {"objJoystick", {{"ref", kControls}}},
              {"joystick", {{"ref", kJoystickComp}}}}}}}}},
        {{"name", "Free-look camera"},
         {"id", kFreeLookCam},
         {"position", camAt},
         {"rotation", {12, 48, 0}},
         {"components",
          {{{"type", "VirtualCamera"},
            {"id", kFreeLookVcam},
            {"fields", {{"priority", 10}, {"lens", {{"fieldOfView", 55}, {"farClipPlane", 1400}}}}}}}}}}}};
  (*controller)["fields"]["cams"].push_back({{"ref", kFreeLook}});
  scene.push_back(freeLook);

  // ---- its controls: a rotation area behind everything, the joystick, lift, lower and zoom
  json controls = {
      {"name", "Free-look controls"},
      {"id", kControls},
      {"active", false},
      {"components", {filling()}},
      {"children",
       {{{"name", "Rotation area"},
         {"components",
          {filling(), image({0, 0, 0, 0}, true),
           {{"type", "PressEvents"},
            {"fields",
             {{"onPress", {{"calls", {call(kFreeLookRig, "FreeLookCam", "AllowRotate", true)}}}},
              {"onRelease", {{"calls", {call(kFreeLookRig, "FreeLookCam", "AllowRotate", false)}}}}}}}}}},
        {{"name", "Joystick"},
         {"components",
          {pinned({0.5, 0}, {-120, 215}, {170, 170}), image({0.1, 0.12, 0.16, 0.55}, true),
           {{"type", "Joystick"}, {"id", kJoystickComp}, {"fields", {{"handle", {{"ref", kHandleRect}}}}}}}},
         {"children",
          {{{"name", "Handle"},
            {"id", kHandle},
            {"components",
             {rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0, 0}, {70, 70}, kHandleRect), image({0.85, 0.88, 0.95, 0.9}, false)}}}}}},
        // Above the passenger doors' buttons, which take the row over the cab's.
        holdButton("Lift button", {170, 320}, "UP", kFreeLookRig, "FreeLookCam", "SetUp"),
        holdButton("Lower button", {170, 245}, "DOWN", kFreeLookRig, "FreeLookCam", "SetDown"),
        {{"name", "Zoom toggle"},
         {"components",
          {pinned({0.5, 0}, {45, 245}, {120, 64}), image(kButtonColour, true),
           {{"type", "Toggle"},
            {"fields",
             {{"isOn", false}, {"graphic", {{"ref", kZoomCheck}}},
              {"onValueChanged", {{"calls", {dynamicCall(kFreeLookRig, "FreeLookCam", "SetZoom")}}}}}}}}},
         {"children",
          {{{"name", "Check"},
            {"id", kZoomCheck},
            {"components", {rect({0, 0}, {0, 1}, {0, 0.5}, {8, 0}, {16, -16}), image({0.2, 0.9, 0.3, 1}, false)}}},
           labelChild("ZOOM", 22)}}}}}};
  // Behind the panel's own controls: right after the map and the switch buttons.
  json& children = (*canvas)["children"];
  // With no "Switch Buttons" child this stays 0 and the controls go in front of all the other
  // children in the list. There is no break, so the last match would win.
  size_t insertAt = 0;
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i].value("name", "") == "Switch Buttons") insertAt = i + 1;
  // Later siblings are drawn over earlier ones, so the rotation area, which fills the canvas, has
  // to come before the panel's buttons or it would cover them. If "Switch Buttons" is the last
  // child, insertAt equals the size and this appends. Unlike push_back, insert does not turn a
  // null into an array, so children must already be one.
  children.insert(children.begin() + static_cast<long>(insertAt), controls);

  // ---- photographs: the camera button, the preview with its flash, save and close
  children.push_back(button("Photo button", {1, 1}, {-80, -290}, {136, 70}, "PHOTO", {call(kPhoto, "PhotoCapture", "TakeScreenshot")}));
  // The order of the children is their order of drawing: the flash covers the backdrop and the
  // preview but not the two buttons. Unscaled time lets the flash play even while the game's time
  // is stopped. The save button lists two calls, the save before the close.
  json photoCanvas = {
      {"name", "Photo canvas"},
      {"id", kPhotoCanvas},
      {"active", false},
      {"components",
       {{{"type", "Canvas"}, {"fields", {{"referenceResolution", {1280, 720}}, {"matchWidthOrHeight", 1.0}, {"sortOrder", 20}}}},
        {{"type", "RectTransform"}},
        {{"type", "Animator"}, {"id", kPhotoCanvasAnimator}, {"fields", {{"controller", "animations/photo_flash.json"}, {"unscaledTime", true}}}}}},
      {"children",
       {{{"name", "Backdrop"}, {"components", {filling(), image({0.02, 0.02, 0.03, 0.85}, true)}}},
        {{"name", "Preview"},
         {"id", kPreview},
         {"components",
          {pinned({0.5, 0.5}, {0, 30}, {1280, 720}),
           {{"type", "RawImage"}, {"id", kPreviewImage}, {"fields", {{"raycastTarget", false}}}}}}},
        {{"name", "Flash"}, {"active", false}, {"components", {filling(), image({1, 1, 1, 0.9}, false)}}},
        button("Save button", {0.5, 0}, {-100, 50}, {170, 70}, "SAVE", {call(kPhoto, "PhotoCapture", "SaveScreenshot"), call(kPhoto, "PhotoCapture", "ClosePreview")}),
        button("Close button", {0.5, 0}, {100, 50}, {170, 70}, "CLOSE", {call(kPhoto, "PhotoCapture", "ClosePreview")})}}};
  scene.push_back(photoCanvas);
  // Kept as an object of its own, outside the photo canvas, because that canvas starts inactive
  // while the PHOTO button must reach PhotoCapture before any preview is open. The shutter sound
  // does not play when the scene loads, and its spatial blend of 0 makes it equally loud wherever
  // the camera is.
  scene.push_back({{"name", "Photo capture"},
                   {"id", kPhoto},
                   {"components",
                    {{{"type", "AudioSource"},
                      {"id", kShutter},
                      {"fields", {{"clip", "sounds/camera_shutter.wav"}, {"playOnAwake", false}, {"spatialBlend", 0}}}},
                     {{"type", "PhotoCapture"},
                      {"fields",
                       {{"canvas", {{"ref", driverCanvas}}}, {"effectCanvas", {{"ref", kPhotoCanvas}}},
                        {"uiEffect", {{"ref", kPhotoCanvasAnimator}}}, {"sfx", {{"ref", kShutter}}},
                        {"preview", {{"ref", kPreviewImage}}}}}}}}});

  // ---- the render distance chosen in the settings, on every camera of the scene
  scene.push_back({{"name", "Settings applier"}, {"components", {{{"type", "SettingsApplier"}}}}});
  return true;
}

}  // namespace worldgen
