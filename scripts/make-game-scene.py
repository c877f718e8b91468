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
    {"type": "Camera", "fields": {"fieldOfView": 55, "nearClipPlane": 0.3, "farClipPlane": 800, "clearFlags": 0,
                                "cullingMask": -4097}},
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

# ---- junctions: a passing loop and two sidings -------------------------------------------------------
# The branches are baked on their own (scenes/game_junctions.json, made by --junction-splines). A
# switch works by which rail colliders are solid, so the loop's collider and each branch's are cut
# into pieces here: the pieces a switch throws run 44 m from its points (past where the branches
# part) and reach 3 m back over the common track, so a bogie always finds one of them.
SAMPLE = 0.5      # the baked centre lines' spacing
EXT = 6           # samples the baked lines run past a strip's ends (3 m)
THROWN = 88       # samples of a switch's own pieces past its points (44 m)
JUNCTION_IDS = iter(range(3000, 5000))
MAP_LAYER = 12

# Points on the loop's two straights (x = 0, z -2..122 heading +z; x = 200, z 120..0 heading -z):
# (name, points, heading out over the points, branch, which end of the branch meets them). The
# passing loop is on the left-hand straight, which trains reach off a down grade from either way.
SWITCHES = [
    ("Loop south switch", [0, 0, 12], [0, 0, 1], "Passing loop", "start"),
    ("Loop north switch", [0, 0, 112], [0, 0, 1], "Passing loop", "end"),
    ("Siding 1 switch", [200, 2.4, 110], [0, 0, -1], "Siding 1", "start"),
    ("Siding 2 switch", [200, 2.4, 10], [0, 0, 1], "Siding 2", "start"),
]
# Buffer stops at the sidings' ends: (siding, where, heading into the stop).
BUFFER_STOPS = [("Siding 1", [204.5, 2.4, 46], [0, 0, -1]), ("Siding 2", [195.5, 2.4, 74], [0, 0, 1])]
# Speed-limit boxes before curves and junctions: (limit km/h, loop sample, facing against the loop?).
# The loop's samples are 0.5 m apart from (0, 0, 0) heading +z.
SPEED_LIMITS = [(40, 1540, False), (60, 236, False), (60, 590, False), (40, 760, False), (60, 1010, False),
                (60, 1365, False), (40, 240, True), (40, 1030, True)]
# Horn zones some way before each facing switch: (loop sample, facing against the loop?).
HORN_ZONES = [(1500, False), (730, False), (250, True), (1040, True)]


def branch_splines():
    """The sidings and the passing loop as unbaked splines, for bake-track."""
    base = load("scenes/track_demo.json")["objects"][0]["components"]
    spline, renderer = copy.deepcopy(base[0]), copy.deepcopy(base[1])

    def branch(name, oid, pts):
        n = (len(pts) - 1) // 3
        s = copy.deepcopy(spline)
        s["id"] = oid + 1
        f = s["fields"]
        f.update({"_controlPointsPositions": pts, "_controlPointsRotations": [[0, 0, 0, 1]] * len(pts),
                  "_controlPointsNormals": [[0, 1, 0]] * (n + 1), "_modes": [0] * (n + 1), "_loop": False})
        m = copy.deepcopy(renderer)
        m["id"] = oid + 2
        m["fields"]["_spline"] = {"ref": oid + 1}
        for k in ("_generatedColliders", "_generatedIdicatorMeshes", "_generatedMeshes", "_generatedMinimapMeshes"):
            m["fields"][k] = []
        return {"name": name, "id": oid, "components": [s, m]}

    def scurve(p, t, side, length=40.0, offset=4.5):  # one cubic: straight at both ends, 4.5 m over
        at = lambda a, b: [p[i] + t[i] * a + side[i] * b for i in range(3)]
        return [at(0, 0), at(length / 2, 0), at(length / 2, offset), at(length, offset)]

    def straight(a, b):
        return [[a[i] + (b[i] - a[i]) * k / 3 for i in range(3)] for k in (1, 2, 3)]

    s1 = scurve([200, 2.4, 110], [0, 0, -1], [1, 0, 0])
    s1 += straight(s1[-1], [204.5, 2.4, 40])
    s2 = scurve([200, 2.4, 10], [0, 0, 1], [-1, 0, 0])
    s2 += straight(s2[-1], [195.5, 2.4, 80])
    loop = scurve([0, 0, 12], [0, 0, 1], [-1, 0, 0])
    loop += straight(loop[-1], [-4.5, 0, 72])
    loop += scurve([-4.5, 0, 72], [0, 0, 1], [1, 0, 0])[1:]
    return {"objects": [branch("Siding 1", 1, s1), branch("Siding 2", 11, s2), branch("Passing loop", 21, loop)]}


if "--junction-splines" in sys.argv:
    save("scenes/game_junctions.json", branch_splines())
    print("wrote content/scenes/game_junctions.json; bake it:\n"
          "  build/default/tools/bake-track/bake-track content scenes/game_junctions.json")
    sys.exit(0)


def yaw(t):
    import math
    return math.degrees(math.atan2(t[0], t[2]))


def collider_of(obj):
    for c in obj.get("children", []):
        for comp in c.get("components", []):
            if comp["type"] == "RailCollider":
                return c, comp["fields"]
    raise SystemExit("make-game-scene: %s has no rail collider (bake it first)" % obj["name"])


def rail_piece(name, fields, indexes, active=True):
    f = {k: [fields[k][i] for i in indexes] for k in ("positions", "tangents", "ups")}
    f["width"] = fields.get("width", 3.2)
    return {"name": name, "id": next(JUNCTION_IDS), "active": active,
            "components": [{"type": "RailCollider", "fields": f}]}


def cube(name, pos, scale, material, layer=None, rot=None):
    o = {"name": name, "position": pos, "scale": scale, "components": [
        {"type": "MeshFilter", "fields": {"mesh": "primitives/cube"}},
        {"type": "MeshRenderer", "fields": {"materials": [material], "shadowCastingMode": 1}}]}
    if rot is not None:
        o["rotation"] = rot
    if layer is not None:
        o["layer"] = layer
    return o


def trigger(name, pos, heading, size, comps, lift=1.5):
    import math  # noqa: F401
    return {"name": name, "id": next(JUNCTION_IDS), "position": [pos[0], pos[1] + lift, pos[2]],
            "rotation": [0, yaw(heading), 0],
            "components": [{"type": "BoxCollider", "fields": {"size": size, "isTrigger": True}}] + comps}


def junctions(track_objects, branch_objects):
    loop_obj, loop_fields = None, None
    for o in track_objects:
        if any(c["type"] == "Spline" for c in o.get("components", [])):
            loop_obj = o
            break
    loop_col, loop_fields = collider_of(loop_obj)
    loop_col["active"] = False  # replaced by the pieces below
    n = len(loop_fields["positions"]) - 1  # the last sample closes the loop onto the first

    def nearest(p):
        best, bi = 1e18, 0
        for i in range(n):
            q = loop_fields["positions"][i]
            d = (q[0] - p[0]) ** 2 + (q[2] - p[2]) ** 2
            if d < best:
                best, bi = d, i
        return bi

    def ring(a, b):  # samples a..b along the loop, wrapping
        return [i % n for i in range(a, b + 1 if b >= a else b + n + 1)]

    cuts = [nearest(p) for _, p, _, _, _ in SWITCHES]
    pieces, thrown = [], {}
    # Through pieces: after the points for facing switches, before them for the trailing one.
    spans = []
    for (name, _, t, _, end), c in zip(SWITCHES, cuts):
        lt = loop_fields["tangents"][c]
        ahead = (lt[0] * t[0] + lt[2] * t[2] > 0) == (end == "start")  # the branch side, in loop order
        lo, hi = (c, c + THROWN) if ahead else (c - THROWN, c)
        spans.append((lo, hi))
        piece = rail_piece(name + " through rails", loop_fields, ring(lo - EXT, hi + EXT))
        thrown[name] = [piece]
        pieces.append(piece)
    # The always-solid main line between them.
    order = sorted(spans)
    for k, (lo, hi) in enumerate(order):
        nlo = order[(k + 1) % len(order)][0]
        pieces.append(rail_piece("Main line rails %d" % (k + 1), loop_fields, ring(hi, nlo)))

    network = [{"name": "Main line rails", "children": pieces}]
    branches = {}
    for o in branch_objects:
        col, fields = collider_of(o)
        col["active"] = False
        branches[o["name"]] = (o, fields)
        network.append(o)
    branch_rails = {}
    for bname, (o, fields) in branches.items():
        m = len(fields["positions"])
        ends = [e for _, _, _, b, e in SWITCHES if b == bname]
        lo = THROWN + EXT if "start" in ends else 0
        hi = m - 1 - THROWN - EXT if "end" in ends else m - 1
        kids = []
        if "start" in ends:
            kids.append(("start", rail_piece(bname + " points rails", fields, range(0, lo + EXT + 1), False)))
        kids.append((None, rail_piece(bname + " rails", fields, range(lo, hi + 1))))
        if "end" in ends:
            kids.append(("end", rail_piece(bname + " far points rails", fields, range(hi - EXT, m), False)))
        branch_rails[bname] = dict(kids)
        o.setdefault("children", []).extend(k for _, k in kids)

    for (name, p, t, bname, end), c in zip(SWITCHES, cuts):
        sw = next(JUNCTION_IDS)
        diverging = branch_rails[bname][end]
        side = [-t[2], 0, t[0]]  # to the right of the direction of travel
        sign_at = [p[0] + side[0] * 4 - t[0] * 6, p[1], p[2] + side[2] * 4 - t[2] * 6]
        if end == "end":  # the trailing switch's sign stands on the side trains meet it from
            sign_at = [p[0] + side[0] * 4 + t[0] * 6, p[1], p[2] + side[2] * 4 + t[2] * 6]
        along = -1 if end == "end" else 1
        network.append({"name": name.replace(" switch", " junction"), "children": [
            {"name": "Switch", "id": sw, "components": [{"type": "RailroadSwitch_v3", "fields": {
                "Activated": False, "_railsColliders": [{"ref": thrown[name][0]["id"]}, {"ref": diverging["id"]}]}}]},
            {"name": "Sign", "position": sign_at, "rotation": [0, yaw(t), 0],
             "components": [{"type": "TrackSwitchSignPos", "fields": {"railroadSwitch": {"ref": sw}}}],
             "children": [cube("Post", [0, 1.5, 0], [0.2, 3, 0.2], "materials/demo_white.json"),
                          cube("Plate", [0, 3.1, 0], [0.9, 0.6, 0.08], "materials/demo_yellow.json")]},
            trigger("Occupancy", [p[0] + t[0] * 14 * along, p[1], p[2] + t[2] * 14 * along], t, [9, 4, 34],
                    [{"type": "TrackSwitchCkecker", "fields": {"pSwitch": {"ref": sw}}}], lift=2.1),
        ]})
    for bname, at, t in BUFFER_STOPS:
        network.append({"name": bname + " buffer stop", "children": [
            trigger("Stopper", at, t, [4, 4, 3], [{"type": "TrainStopperBox"}], lift=2.1),
            cube("Buffer", [at[0] + t[0] * 5, at[1] + 1.2, at[2] + t[2] * 5], [3.2, 1.6, 1], "materials/demo_yellow.json",
                 rot=[0, yaw(t), 0]),
            trigger("Bell zone", [at[0] - t[0] * 40, at[1], at[2] - t[2] * 40], t, [4, 4, 3], [{"type": "BellZone"}],
                    lift=2.1)]})
    def on_loop(i, reverse):
        q, t = loop_fields["positions"][i], loop_fields["tangents"][i]
        return [q[0], q[1] - 0.6, q[2]], ([-t[0], 0, -t[2]] if reverse else [t[0], 0, t[2]])

    for i, (limit, sample, reverse) in enumerate(SPEED_LIMITS):
        at, t = on_loop(sample, reverse)
        network.append(trigger("Speed limit %d" % (i + 1), at, t, [4, 4, 3],
                               [{"type": "SpeedLimitBox", "fields": {"speedLimit": limit, "realLimit": limit}}],
                               lift=2.1))
    for i, (sample, reverse) in enumerate(HORN_ZONES):
        at, t = on_loop(sample, reverse)
        network.append(trigger("Horn zone %d" % (i + 1), at, t, [4, 4, 3], [{"type": "HonkZone_v3"}], lift=2.1))
    return network


# The map view: an overhead camera drawing the minimap layer into an image the panel's MAP button
# shows, with the switch buttons over it.
MAIN_CAMERA, MAP_CAMERA, MAP_VIEW, SWITCH_BUTTONS, MAP_TOGGLE = 990, 991, 992, 993, 994
main_camera["id"] = MAIN_CAMERA + 100
main_camera["components"][0]["id"] = MAIN_CAMERA
map_camera = {"name": "Map Camera", "id": MAP_CAMERA + 100, "active": False, "position": [100, 300, 60], "rotation": [90, 0, 0], "components": [
    {"type": "Camera", "id": MAP_CAMERA, "fields": {
        "orthographic": True, "orthographicSize": 125, "farClipPlane": 1000, "cullingMask": 1 << MAP_LAYER,
        "clearFlags": 1, "backgroundColor": [0.16, 0.2, 0.16, 1], "targetTexture": "ui/map_view.json"}}]}
panel_children.insert(0, {"name": "Map", "id": MAP_VIEW, "active": False, "components": [
    rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
    {"type": "RawImage", "fields": {"texture": "ui/map_view.json"}},
    {"type": "PinchZoom", "fields": {"_camera": {"ref": MAP_CAMERA}, "_renderTexture": "ui/map_view.json",
                                     "followTarget": False, "_minZoom": 20, "_maxZoom": 140,
                                     "_xMinLimit": -20, "_xMaxLimit": 220, "_zMinLimit": -80, "_zMaxLimit": 200}}]})
panel_children.insert(1, {"name": "Switch Buttons", "id": SWITCH_BUTTONS,
                          "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])]})
panel_children.append(button("Map button", TR, [-80, -210], [136, 70], "MAP",
                             [call(MAP_TOGGLE, "MapViewToggle", "ToggleMap")]))
map_toggle = {"name": "Map toggle", "id": MAP_TOGGLE, "components": [
    {"type": "MapViewToggle", "fields": {"mapView": {"ref": MAP_VIEW}, "mapCamera": {"ref": MAP_CAMERA + 100},
                                         "mainCamera": {"ref": MAIN_CAMERA + 100}}}]}
switch_overlay = {"name": "Switch Overlay", "components": [
    {"type": "TrackSwitchUIManager", "fields": {"camMain": {"ref": MAIN_CAMERA}, "camMap": {"ref": MAP_CAMERA},
                                                "camMaoZoomMultiplyier": 360, "radius": 120,
                                                "btnTemplate": "templates/switch_button.json",
                                                "uiParent": {"ref": SWITCH_BUTTONS}}}]}
routes = {"name": "Routes", "components": [{"type": "RouteManager"}]}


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

network = junctions(track, renumber(load("scenes/game_junctions.json")["objects"], 20000))

scene = {"objects": [main_camera, map_camera] + world + track + network + [cameras] + rigs +
         [panel, keyswitch, canvas, switch_overlay, routes, map_toggle] + managers +
         [loco_pos, templates_holder, spawner] + physics}
save("scenes/game.json", scene)
print("wrote content/scenes/game.json and content/templates/game_*.json")
