#!/usr/bin/env python3
"""Writes the game scene (content/scenes/game.json) and its train templates.

The track comes from the baked demo loop (content/scenes/track_demo.json) and the vehicles from the
train templates (content/templates/*.json), with a body added so they show; run again after either
changes:  python3 scripts/make-game-scene.py [BAKED_TRACK_SCENE.json]
The optional argument reads the track from a freshly baked copy instead of the content's own.
"""
import copy
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
CONTENT = os.path.join(ROOT, "content")


def load(rel):
    with open(os.path.join(CONTENT, rel)) as f:
        return json.load(f)


def save(rel, doc):
    with open(os.path.join(CONTENT, rel), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def renumber(objects, offset):
    """Adds `offset` to every id and {"ref": id} so pieces from two files do not clash."""
    def fix(v):
        if isinstance(v, dict):
            if set(v.keys()) == {"ref"} and isinstance(v["ref"], int):
                return {"ref": v["ref"] + offset}
            out = {}
            for k, x in v.items():
                out[k] = x + offset if k == "id" and isinstance(x, int) else fix(x)
            return out
        if isinstance(v, list):
            return [fix(x) for x in v]
        return v
    return fix(objects)


# ---- the locomotive: the train template with keyboard driving and a door controller ---------------
def vehicle(src, dst, extra):
    doc = load("templates/" + src)
    root = doc["objects"][0] if "objects" in doc else doc
    root = copy.deepcopy(root)
    extra(root)
    save("templates/" + dst, {"objects": [root]} if "objects" in doc else root)


def with_keyboard(root):
    comps = root["components"]
    comps.append({"type": "TrainPlayerInput",
                  "fields": {"enablePlayerInput": False, "inputSettings": "settings/train_input.json"}})
    comps.append({"type": "TrainDoorsController"})
    for c in comps:
        if c["type"] == "TrainController_v3":
            c.setdefault("fields", {})["enginesOn"] = True  # a newcomer can drive off at once


vehicle("locomotive.json", "game_locomotive.json", with_keyboard)
vehicle("electric_locomotive.json", "game_electric_locomotive.json", with_keyboard)


# ---- the panel ------------------------------------------------------------------------------------
WHITE = [1, 1, 1, 1]
ids = iter(range(5000, 100000))


def rect(a_min, a_max, pivot, pos, size):
    return {"type": "RectTransform", "fields": {"anchorMin": a_min, "anchorMax": a_max, "pivot": pivot,
                                                "anchoredPosition": pos, "sizeDelta": size}}


def label(name, anchor, pos, size, text, font_size, align=4, bold=False, oid=None):
    f = {"text": text, "fontSize": font_size, "alignment": align, "color": WHITE, "raycastTarget": False}
    if bold:
        f["font"] = "DejaVuSans-Bold.ttf"
    o = {"name": name, "components": [rect(anchor, anchor, [0.5, 0.5], pos, size), {"type": "Text", "fields": f}]}
    if oid is not None:
        o["id"] = oid
    return o


def button(name, anchor, pos, size, text, calls):
    return {"name": name, "components": [
        rect(anchor, anchor, [0.5, 0.5], pos, size),
        {"type": "Image", "fields": {"color": [0.16, 0.2, 0.27, 0.9]}},
        {"type": "Button", "fields": {"onClick": {"calls": calls}}}],
        "children": [{"name": "Label", "components": [
            rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
            {"type": "Text", "fields": {"text": text, "fontSize": 24, "alignment": 4, "color": WHITE,
                                        "raycastTarget": False, "font": "DejaVuSans-Bold.ttf"}}]}]}


def vslider(name, oid, anchor, pos, size, lo, hi, value, colour, whole=True):
    fill, handle = next(ids), next(ids)
    return {"name": name, "id": oid, "components": [
        rect(anchor, anchor, [0.5, 0.5], pos, size),
        {"type": "Image", "fields": {"color": [0.12, 0.14, 0.18, 0.9]}},
        {"type": "Slider", "fields": {"direction": 2, "minValue": lo, "maxValue": hi, "wholeNumbers": whole,
                                      "value": value, "fillRect": {"ref": fill}, "handleRect": {"ref": handle}}}],
        "children": [
            {"name": "Fill", "id": fill, "components": [rect([0, 0], [1, 0], [0.5, 0.5], [0, 0], [0, 0]),
                                                         {"type": "Image", "fields": {"color": colour, "raycastTarget": False}}]},
            {"name": "Handle", "id": handle, "components": [rect([0, 0], [1, 0], [0.5, 0.5], [0, 0], [16, 22]),
                                                             {"type": "Image", "fields": {"color": WHITE, "raycastTarget": False}}]}]}


CAMS, PANEL, WAGON_PANEL, SPAWNER, KEYSWITCH = 900, 901, 902, 903, 904
THROTTLE, REVERSER, BRAKE, AUTO, SPEED, LIMIT, WEIGHT, POWER, SLOPE, NEEDLE = range(910, 920)
BL, BR, TL, TR, BC = [0, 0], [1, 0], [0, 1], [1, 1], [0.5, 0]


def call(target, component, op, arg=None, dynamic=False):
    c = {"target": {"ref": target}, "component": component, "op": op}
    if arg is not None:
        c["arg"] = arg
    if dynamic:
        c["dynamic"] = True
    return c


panel_children = [
    # Top left: the speed read-out and the train's figures.
    {"name": "Gauges", "components": [rect(TL, TL, [0, 1], [16, -16], [330, 250]),
                                      {"type": "Image", "fields": {"color": [0.05, 0.06, 0.08, 0.72]}}]},
    label("Speed", TL, [130, -70], [220, 90], "00.0", 72, bold=True, oid=SPEED),
    label("Speed unit", TL, [285, -88], [80, 40], "km/h", 24),
    label("Limit label", TL, [80, -140], [130, 34], "LIMIT", 22),
    label("Limit", TL, [190, -140], [90, 34], "40", 28, bold=True, oid=LIMIT),
    label("Weight label", TL, [80, -176], [130, 30], "WEIGHT t", 20),
    label("Weight", TL, [210, -176], [130, 30], "0", 22, oid=WEIGHT),
    label("Power label", TL, [80, -206], [130, 30], "POWER", 20),
    label("Power", TL, [210, -206], [130, 30], "0", 22, oid=POWER),
    label("Slope label", TL, [80, -236], [130, 30], "SLOPE", 20),
    label("Slope", TL, [200, -236], [110, 30], "0.00\u00b0", 22, oid=SLOPE),
    {"name": "Slope needle", "id": NEEDLE, "components": [rect(TL, TL, [0.5, 0.5], [300, -236], [50, 6]),
                                                         {"type": "Image", "fields": {"color": [1, 0.8, 0.2, 1]}}]},
    # Bottom left: throttle and reverser.
    label("Throttle label", BL, [90, 380], [150, 34], "THROTTLE", 22, bold=True),
    vslider("Throttle", THROTTLE, BL, [90, 210], [80, 300], 0, 8, 0, [0.2, 0.8, 0.3, 1]),
    label("Reverser label", BL, [215, 310], [130, 34], "FWD", 22, bold=True),
    vslider("Reverser", REVERSER, BL, [215, 210], [80, 160], -1, 1, 1, [0.3, 0.6, 1.0, 1]),
    label("Reverser back label", BL, [215, 110], [130, 34], "REV", 22, bold=True),
    # Bottom right: brake and automatic brakes.
    label("Brake label", BR, [-90, 380], [150, 34], "BRAKE", 22, bold=True),
    vslider("Brake", BRAKE, BR, [-90, 210], [80, 300], 0, 1, 0, [0.9, 0.25, 0.2, 1], whole=False),
    {"name": "Automatic brakes", "id": AUTO, "components": [
        rect(BR, BR, [0.5, 0.5], [-250, 120], [170, 64]),
        {"type": "Image", "fields": {"color": [0.16, 0.2, 0.27, 0.9]}},
        {"type": "Toggle", "fields": {"isOn": True, "graphic": {"ref": AUTO + 100}}}],
     "children": [
         {"name": "Check", "id": AUTO + 100, "components": [rect([0, 0], [0, 1], [0, 0.5], [8, 0], [20, -16]),
                                                            {"type": "Image", "fields": {"color": [0.2, 0.9, 0.3, 1], "raycastTarget": False}}]},
         {"name": "Label", "components": [rect([0, 0], [1, 1], [0.5, 0.5], [16, 0], [-32, 0]),
                                          {"type": "Text", "fields": {"text": "AUTO BRAKE", "fontSize": 19, "alignment": 4,
                                                                      "color": WHITE, "raycastTarget": False,
                                                                      "font": "DejaVuSans-Bold.ttf"}}]}]},
    {"name": "Keyboard driving", "components": [
        rect(BR, BR, [0.5, 0.5], [-250, 200], [170, 64]),
        {"type": "Image", "fields": {"color": [0.16, 0.2, 0.27, 0.9]}},
        {"type": "Toggle", "fields": {"isOn": False, "graphic": {"ref": KEYSWITCH + 100},
                                      "onValueChanged": {"calls": [call(KEYSWITCH, "KeyboardDrivingSwitch", "SetKeyboard", dynamic=True)]}}}],
     "children": [
         {"name": "Check", "id": KEYSWITCH + 100, "components": [rect([0, 0], [0, 1], [0, 0.5], [8, 0], [20, -16]),
                                                                {"type": "Image", "fields": {"color": [0.2, 0.9, 0.3, 1], "raycastTarget": False}}]},
         {"name": "Label", "components": [rect([0, 0], [1, 1], [0.5, 0.5], [16, 0], [-32, 0]),
                                          {"type": "Text", "fields": {"text": "KEYBOARD", "fontSize": 19, "alignment": 4,
                                                                      "color": WHITE, "raycastTarget": False,
                                                                      "font": "DejaVuSans-Bold.ttf"}}]}]},
]
# Bottom centre: the cab's one-shot actions.
for i, (text, op) in enumerate([("ENGINE", "ToggleEngine"), ("LIGHTS", "ToggleLights"), ("HORN", "Honk"),
                                ("BELL", "ToggleBell"), ("DOOR", "CabinDoor")]):
    panel_children.append(button(text.title() + " button", BC, [-300 + 150 * i, 50], [136, 70], text,
                                 [call(PANEL, "DemoUI_v3", op)]))
# Top right: cameras and the vehicle they follow.
for i, (text, op) in enumerate([("CAM \u25c0", "NextCam"), ("CAM \u25b6", "PreviousCam")]):
    panel_children.append(button(op + " button", TR, [-230 + 150 * i, -50], [136, 70], text,
                                 [call(CAMS, "CamController", op), call(CAMS, "CamController", "SetCam")]))
for i, (text, op) in enumerate([("CAR \u25c0", "NextWagon"), ("CAR \u25b6", "PreviousWagon")]):
    panel_children.append(button(op + " button", TR, [-230 + 150 * i, -130], [136, 70], text,
                                 [call(CAMS, "CamController", op)]))

canvas = {"name": "Canvas", "components": [
    {"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "matchWidthOrHeight": 1.0, "sortOrder": 0}},
    {"type": "RectTransform"}], "children": panel_children}

panel = {"name": "Driver panel", "id": PANEL, "components": [
    {"type": "DemoUI_v3", "fields": {
        "accelerationSlider": {"ref": THROTTLE}, "directionSlider": {"ref": REVERSER}, "brakeSlider": {"ref": BRAKE},
        "automaticBrakes": {"ref": AUTO}, "speedText": {"ref": SPEED}, "cam": {"ref": CAMS}, "speedLimit": 40,
        "txtSpeedLimit": {"ref": LIMIT}, "txtTrainWeight": {"ref": WEIGHT}, "txtTrainPower": {"ref": POWER},
        "txtTrainSlope": {"ref": SLOPE}, "trainSlopeNeedle": {"ref": NEEDLE}}}]}
keyswitch = {"name": "Keyboard switch", "id": KEYSWITCH, "components": [{"type": "KeyboardDrivingSwitch"}]}

# ---- cameras ---------------------------------------------------------------------------------------
CHASE, ORBIT, SIDE, CAB = 920, 921, 922, 923
rigs = [
    {"name": "Chase rig", "id": CHASE, "components": [
        {"type": "VirtualCamera", "fields": {"priority": 10, "followOffset": [0, 6, -22], "damping": [0.3, 0.3, 0.6],
                                             "lens": {"fieldOfView": 55, "farClipPlane": 800}}},
        {"type": "PointOfViewAim", "fields": {"verticalAxis": {"maxSpeed": 0}, "horizontalAxis": {"maxSpeed": 0}}}]},
    {"name": "Orbit rig", "id": ORBIT, "active": False, "components": [
        {"type": "FreeLookCamera", "fields": {"priority": 10, "lowOrbit": {"height": 1.5, "radius": 14},
                                              "middleOrbit": {"height": 7, "radius": 24},
                                              "highOrbit": {"height": 20, "radius": 18},
                                              "verticalAxis": {"value": 0.5, "maxSpeed": 0.7, "inputName": "Mouse Y"},
                                              "horizontalAxis": {"value": 30, "maxSpeed": 100, "inputName": "Mouse X"},
                                              "lens": {"fieldOfView": 55, "farClipPlane": 800}}}]},
    {"name": "Side rig", "id": SIDE, "active": False, "components": [
        {"type": "VirtualCamera", "fields": {"priority": 10, "followOffset": [18, 3.5, 4], "damping": [0.2, 0.2, 0.2],
                                             "lens": {"fieldOfView": 50, "farClipPlane": 800}}}]},
    # Every rig looks at the vehicle it follows, so the view from ahead looks back along the train.
    {"name": "Front rig", "id": CAB, "active": False, "components": [
        {"type": "VirtualCamera", "fields": {"priority": 10, "followOffset": [-4, 5, 32], "damping": [0.2, 0.2, 0.2],
                                             "lens": {"fieldOfView": 50, "farClipPlane": 800}}}]},
]
cameras = {"name": "Cameras", "id": CAMS, "components": [
    {"type": "CamController", "fields": {"cams": [{"ref": CHASE}, {"ref": ORBIT}, {"ref": SIDE}, {"ref": CAB}],
                                         "freeLook": [{"ref": ORBIT}], "vcs": [{"ref": CHASE}]}},
    {"type": "CameraManager"}]}

main_camera = {"name": "Main Camera", "tag": "MainCamera", "position": [-20, 10, 0], "components": [
    {"type": "Camera", "fields": {"fieldOfView": 55, "nearClipPlane": 0.3, "farClipPlane": 800, "clearFlags": 0}},
    {"type": "CameraBrain", "fields": {"defaultBlend": {"style": 1, "duration": 1.0}}},
    {"type": "AudioListener"}]}

world = [
    {"name": "Sun", "position": [0, 50, 0], "rotation": [50, 30, 0], "components": [
        {"type": "Light", "fields": {"type": 0, "color": [1, 0.96, 0.88], "intensity": 1.1, "shadows": 2}}]},
    {"name": "Render Settings", "components": [
        {"type": "RenderSettings", "fields": {"ambientLight": [0.34, 0.38, 0.46], "skyColor": [0.33, 0.53, 0.85],
                                              "horizonColor": [0.72, 0.78, 0.85], "fog": True,
                                              "fogColor": [0.72, 0.78, 0.85], "fogStartDistance": 120,
                                              "fogEndDistance": 700}}]},
    {"name": "Ground", "position": [100, -0.05, 60], "scale": [40, 1, 40], "components": [
        {"type": "MeshFilter", "fields": {"mesh": "primitives/plane"}},
        {"type": "MeshRenderer", "fields": {"materials": ["materials/demo_ground.json"], "shadowCastingMode": 0}}]},
]

# ---- the track and the train -------------------------------------------------------------------------
track_args = [a for a in sys.argv[1:] if not a.startswith("--")]
if track_args:
    with open(track_args[0]) as f:
        track_doc = json.load(f)
else:
    track_doc = load("scenes/track_demo.json")
track = renumber(track_doc["objects"], 0)

START_Z = 60.0  # on the first straight of the loop, heading +z
RIDE_HEIGHT = 0.6 + 1.5  # the running surface above the spline, and the templates' origin above it
segments = [
    ["templates/box_wagon.json", "templates/tank_wagon.json", "templates/hopper_wagon.json"],
    ["templates/tank_wagon.json", "templates/hopper_wagon.json", "templates/box_wagon.json"],
    ["templates/coach.json", "templates/box_wagon.json", "templates/hopper_wagon.json"],
]
# The segment templates stand behind the locomotive (couplers 18 m and 14 m apart).
segment_pos = [START_Z - 16.0 - 14.0 * i for i in range(len(segments))]
segment_holders = []
wagon_segments = []
for i, variants in enumerate(segments):
    holder_ids = []
    for j, path in enumerate(variants):
        oid = 940 + 10 * i + j
        holder_ids.append(oid)
        segment_holders.append({"name": "Segment %d variant %d" % (i, j), "id": oid, "template": path,
                                "position": [0, RIDE_HEIGHT, segment_pos[i]]})
    wagon_segments.append({"variantTemplates": [{"ref": x} for x in holder_ids]})
templates_holder = {"name": "Wagon choices", "active": False, "children": segment_holders}

spawner = {"name": "Train build spawner", "id": SPAWNER, "components": [
    {"type": "TrainBuildSpawner", "fields": {"demoUI": {"ref": PANEL},
                                             "locomotives": ["templates/game_locomotive.json",
                                                             "templates/game_electric_locomotive.json"],
                                             "locoPos": {"ref": SPAWNER + 50}, "wagonSegments": wagon_segments}}]}
loco_pos = {"name": "Locomotive start", "id": SPAWNER + 50, "position": [0, RIDE_HEIGHT, START_Z]}

managers = [{"name": "Wagon panel", "id": WAGON_PANEL, "components": [{"type": "UIWagonManager"}]},
            {"name": "Task manager", "components": [{"type": "TaskManager"}]}]

physics = [{"name": "Physics", "components": [{"type": "PhysicsSettings"}]}] if "--physics-settings" in sys.argv else []

scene = {"objects": [main_camera] + world + track + [cameras] + rigs + [panel, keyswitch, canvas] + managers +
         [loco_pos, templates_holder, spawner] + physics}
save("scenes/game.json", scene)
print("wrote content/scenes/game.json and content/templates/game_*.json")
