#!/usr/bin/env python3
"""Dresses the rolling-stock templates (content/templates/*.json) with their meshes, lights, doors and
levels of detail. The physics of each vehicle (bodies, joints, couplers, bogie guides, colliders)
comes from the template itself, or for the newer vehicles from the locomotive or box wagon it is
built like, and is kept as it is. The meshes come from tools/make-rolling-stock.
Run again after changing either:  python3 scripts/make-stock-templates.py
With --check it writes nothing and exits 1 naming every template a run would change.
"""
import copy
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
CONTENT = os.path.join(ROOT, "content")
RAIL = -1.5          # rail top below the templates' origin
BUFFER = 1.06        # buffer and coupler centres above rail top
VISUALS = {"Body mesh", "Cab mesh", "Frame mesh", "Body", "Front gear", "Back gear", "Lights", "Interior lights",
           "Doors"}
MAT = "materials/stock/%s.json"
MESH = "meshes/stock/%s.mesh"


def load(rel):
    with open(os.path.join(CONTENT, rel)) as f:
        return json.load(f)


CHECK = "--check" in sys.argv[1:]
stale = []


def save(rel, doc):
    text = json.dumps(doc, indent=1) + "\n"
    path = os.path.join(CONTENT, rel)
    if CHECK:
        try:
            with open(path) as f:
                same = f.read() == text
        except OSError:
            same = False
        if not same:
            stale.append(rel)
        return
    with open(path, "w") as f:
        f.write(text)


def comp(obj, kind):
    for c in obj.get("components", []):
        if c["type"] == kind:
            return c
    return None


def child(obj, name):
    for c in obj.get("children", []):
        if c["name"] == name:
            return c
    return None


def find_id(obj, oid):
    if obj.get("id") == oid:
        return obj
    for c in obj.get("children", []):
        r = find_id(c, oid)
        if r:
            return r
    return None


class Ids:
    def __init__(self):
        self.n = 500

    def __call__(self):
        self.n += 1
        return self.n


def renderer(name, mesh, materials, ids, pos=(0, 0, 0), rot=None, shadows=1):
    rid = ids()
    o = {"name": name, "position": list(pos),
         "components": [{"type": "MeshFilter", "fields": {"mesh": MESH % mesh}},
                        {"type": "MeshRenderer", "id": rid,
                         "fields": {"materials": [MAT % m for m in materials], "shadowCastingMode": shadows}}]}
    if rot:
        o["rotation"] = list(rot)
    return o, rid


DETAIL = ["underframe", "steel", "glass", "lamp_white", "lamp_red", "roof", "interior"]


def strip(root):
    root["children"] = [c for c in root.get("children", []) if c["name"] not in VISUALS]
    for b in ("Front bogie", "Back bogie"):
        bogie = child(root, b)
        bogie["children"] = [c for c in bogie["children"] if not c["name"].startswith("Frame")]
        for w in bogie["children"]:
            w["children"] = []
    fans = child(root, "Fans")
    if fans:
        for f in fans["children"]:
            f.pop("children", None)


def dress(root, body, paint, length, coupler_z, powered):
    """Body levels, bogie frames, wheelsets and coupling gear, all in one level-of-detail group."""
    ids = Ids()
    lods = [[], [], []]
    body_obj = {"name": "Body", "position": [0, RAIL, 0], "children": []}
    for lod in range(3):
        p, pid = renderer("LOD%d paint" % lod, "%s_paint_lod%d" % (body, lod), [paint], ids)
        d, did = renderer("LOD%d detail" % lod, "%s_detail_lod%d" % (body, lod), DETAIL if lod < 2 else ["roof"], ids)
        body_obj["children"] += [p, d]
        lods[lod] += [pid, did]
    root["children"].append(body_obj)
    frame = "bogie_powered" if powered else "bogie"
    for b in ("Front bogie", "Back bogie"):
        bogie = child(root, b)
        for lod in range(2):
            f, fid = renderer("Frame LOD%d" % lod, "%s_lod%d" % (frame, lod), ["bogie"], ids)
            bogie["children"].append(f)
            lods[lod].append(fid)
        for w in bogie["children"]:
            if comp(w, "TrainWheel_v3"):
                for lod in range(2):
                    ws, wid = renderer("Wheelset LOD%d" % lod, "wheelset_lod%d" % lod, ["wheel"], ids)
                    w["children"].append(ws)
                    lods[lod].append(wid)
    # The front link reaches over the neighbour's hook; the back one hangs until it is used.
    for name, mesh, z, rot in (("Front gear", "gear_linked", coupler_z, None),
                               ("Back gear", "gear_hanging", -coupler_z, [0, 180, 0])):
        g, gid = renderer(name, mesh, ["underframe"], ids, (0, RAIL + BUFFER, z), rot)
        root["children"].append(g)
        lods[0].append(gid)
        lods[1].append(gid)
    root["components"] = [c for c in root["components"] if c["type"] != "LODGroup"]
    root["components"].append({"type": "LODGroup", "fields": {
        "localReferencePoint": [0, 0.5, 0], "size": length,
        "lods": [{"screenRelativeTransitionHeight": h, "renderers": [{"ref": r} for r in rs]}
                 for h, rs in zip((0.3, 0.08, 0.012), lods)]}})
    return ids


def also_in_levels(root, refs, levels=(0, 1)):
    """Adds renderers made after the body (fan blades, loads, door leaves) to levels of the group."""
    lods = comp(root, "LODGroup")["fields"]["lods"]
    for lv in levels:
        lods[lv]["renderers"] += [{"ref": r} for r in refs]


def spot(name, pos, ids, colour=(1, 0.95, 0.85)):
    lid = ids()
    return {"name": name, "position": list(pos), "rotation": [4, 0, 0], "components": [
        {"type": "Light", "id": lid, "fields": {"type": 2, "color": list(colour), "intensity": 2.5, "range": 70,
                                                "spotAngle": 50}}]}, lid


def point(name, pos, ids, colour, intensity, rng):
    lid = ids()
    return {"name": name, "position": list(pos), "components": [
        {"type": "Light", "id": lid, "fields": {"type": 1, "color": list(colour), "intensity": intensity,
                                                "range": rng}}]}, lid


def loco_lights(root, ids, front_z, head_y, head_x):
    lights = {"name": "Lights", "children": []}
    refs = []
    for s, n in ((1, "right"), (-1, "left")):
        o, lid = spot("Headlight " + n, (s * head_x, RAIL + head_y, front_z + 0.15), ids)
        lights["children"].append(o)
        refs.append(lid)
    o, lid = point("Tail lights", (0, RAIL + 1.7, -front_z - 0.3), ids, (1, 0.1, 0.05), 1.5, 4)
    lights["children"].append(o)
    refs.append(lid)
    root["children"].append(lights)
    comp(root, "TrainController_v3")["fields"]["externalLights"] = [{"ref": r} for r in refs]


# ---- locomotives ---------------------------------------------------------------------------------
def diesel():
    doc = load("templates/locomotive.json")
    root = doc["objects"][0]
    strip(root)
    ids = dress(root, "diesel", "diesel_crimson", 18.0, 9.0, True)
    loco_lights(root, ids, 8.1, 2.85, 0.42)
    for f in child(root, "Fans")["children"]:
        blades, bid = renderer("Blades", "fan", ["bogie"], ids, (0, -0.04, 0))
        f["children"] = [blades]
        also_in_levels(root, [bid], (0,))
    child(root, "Smoke")["position"] = [0, 2.7, 2.6]  # over the exhaust stack
    save("templates/locomotive.json", doc)
    return doc


def electric(diesel_doc):
    doc = copy.deepcopy(diesel_doc)
    root = doc["objects"][0]
    root["name"] = "Electric locomotive"
    strip(root)
    ids = dress(root, "electric", "electric_green", 18.0, 9.0, True)
    loco_lights(root, ids, 8.2, 2.15, 0.95)
    root["children"] = [c for c in root["children"] if c["name"] not in ("Smoke", "Fans")]
    f = comp(root, "TrainController_v3")["fields"]
    f.pop("smokeParticles", None)
    f["locomotiveFans"] = []
    f["trainWeight"] = 84.0
    f["trainPower"] = 4200.0
    comp(root, "Rigidbody")["fields"]["mass"] = 84000.0
    engine = child(child(root, "Sounds"), "Engine")
    comp(engine, "AudioSource")["fields"]["clip"] = "sounds/electric_hum.wav"
    save("templates/electric_locomotive.json", doc)


# ---- wagons ---------------------------------------------------------------------------------------
def wagon(src, dst, body, paint, name=None, tweak=None):
    doc = load("templates/" + src)
    root = copy.deepcopy(doc["objects"][0])
    if name:
        root["name"] = name
    strip(root)
    ids = dress(root, body, paint, 14.0, 7.0, False)
    if tweak:
        tweak(root, ids)
    save("templates/" + dst, {"objects": [root]})


def cargo(root):
    ref = comp(root, "WagonDetails")["fields"].get("cargoObject")
    return find_id(root, ref["ref"]) if ref else None


def hidden_load(root, ids):
    """The load inside a closed body: hidden until loaded, and in the near levels like the rest."""
    c = cargo(root)
    c["active"] = False
    r = comp(c["children"][0], "MeshRenderer")
    r["id"] = ids()
    also_in_levels(root, [r["id"]])
    return c


def box_load(root, ids):
    hidden_load(root, ids)["children"][0]["position"] = [0, 0, 0]  # crates inside the box


def tank_load(root, ids):
    hidden_load(root, ids)


def hopper_load(root, ids):
    c = cargo(root)
    c["name"] = "Ballast load"
    c.pop("active", None)
    load_obj, lid = renderer("Load mesh", "hopper_load", ["ballast_load"], ids, (0, RAIL - c["position"][1], 0))
    c["children"] = [load_obj]
    also_in_levels(root, [lid], (0, 1, 2))
    d = comp(root, "WagonDetails")["fields"]
    d.update({"weight_empty": 22.0, "weight_full": 80.0, "HasCargo": True})


def coach_fit(root, ids):
    d = comp(root, "WagonDetails")["fields"]
    d.pop("cargoObject", None)
    d.update({"weight_empty": 36.0, "weight_full": 42.0, "HasCargo": False})
    root["children"] = [c for c in root["children"] if c["name"] not in ("Crates", "Cargo collider")]
    # Interior lights and their lamp strip.
    lights = {"name": "Interior lights", "children": []}
    refs = []
    for z in (-3.0, 3.0):
        o, lid = point("Ceiling light", (0, RAIL + 3.3, z), ids, (1, 0.88, 0.65), 1.2, 6)
        lights["children"].append(o)
        refs.append(lid)
    root["children"].append(lights)
    comp(root, "Wagon_v3")["fields"]["internalLights"] = [{"ref": r} for r in refs]
    # Plug doors at both ends of each side; each slides towards the middle of the coach.
    doors = {"name": "Doors", "children": []}
    left, right = [], []
    for side, x, yaw in (("left", -1.45, 180), ("right", 1.45, 0)):
        for end, z in (("front", 5.5), ("back", -5.5)):
            world_dir = -1 if z > 0 else 1
            local_dir = world_dir if yaw == 0 else -world_dir
            door_id, anim_id = ids(), ids()
            leaf, leaf_id = renderer("Leaf", "coach_door", ["coach_green", "glass"], ids)
            also_in_levels(root, [leaf_id])
            doors["children"].append({
                "name": "Door %s %s" % (side, end), "position": [x, RAIL + 1.2, z], "rotation": [0, yaw, 0],
                "components": [
                    {"type": "Animator", "id": anim_id, "fields": {
                        "controller": "animations/stock/coach_door_%s.json" % ("a" if local_dir < 0 else "b")}},
                    {"type": "TrainDoor", "id": door_id, "fields": {"animators": [{"ref": anim_id}]}}],
                "children": [leaf]})
            (left if side == "left" else right).append(door_id)
    chime_id = ids()
    doors["children"].append({"name": "Door chime", "position": [0, 0.5, 0], "components": [
        {"type": "AudioSource", "id": chime_id, "fields": {"clip": "sounds/door_chime.wav", "loop": False,
                                                            "volume": 0.8, "spatialBlend": 1.0, "maxDistance": 60.0}}]})
    root["children"].append(doors)
    root["components"].append({"type": "TrainDoorsController", "fields": {
        "passengerDoorsLeft": [{"ref": r} for r in left], "passengerDoorsRight": [{"ref": r} for r in right],
        "openPassengerDoorSFX": {"ref": chime_id}}})


d = diesel()
electric(d)
wagon("box_wagon.json", "box_wagon.json", "box_wagon", "box_wagon_brown", tweak=box_load)
wagon("tank_wagon.json", "tank_wagon.json", "tank_wagon", "tank_wagon_black", tweak=tank_load)
wagon("box_wagon.json", "hopper_wagon.json", "hopper_wagon", "hopper_wagon_grey", "Hopper wagon", hopper_load)
wagon("box_wagon.json", "coach.json", "coach", "coach_green", "Passenger coach", coach_fit)
if CHECK:
    for rel in stale:
        print("make-stock-templates: content/%s is out of date; run python3 scripts/make-stock-templates.py" % rel,
              file=sys.stderr)
    sys.exit(1 if stale else 0)
print("wrote the rolling-stock templates")
