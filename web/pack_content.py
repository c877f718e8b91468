"""Rewrites the engine's mesh files and the 16-bit WAV sounds of a content folder into the browser
package's compact forms, in place (run it on a staging copy). The page expands them back into the
ordinary files before the game starts (web/page/unpack.js), so the engine reads what it reads on
the desktop.

    pack_content.py STAGING_CONTENT_DIR [PARTS.json]

With PARTS.json it also writes what each part of the content weighs in the package, unpacked and
gzip-compressed (the lap test prints it).

Sounds (lossless): "TWDL" in place of "RIFF", and the samples of the data chunk as differences
from the sample before (modulo 2^16), all low bytes first, then all high bytes.

Every mesh gets its index lists delta-coded (lossless; gzip then finds the repeating patterns of
the generated geometry). The meshes that are only ever drawn (the track's visible levels of
detail and the groves' trees) also get their positions stored as 16-bit steps across the mesh's
bounds (a few millimetres), normals and tangents as 8-bit values; everything a collider, the
physics or the map uses stays exact, so a run ends in the same state as on the desktop.

Flat-shaded triangle soups whose texture coordinates are the positions' x and y halved (the
world generator's trees) store neither normals nor texture coordinates: the page works them out
again from the positions.

Compact file ("TMSQ", little-endian): the engine's header (vertex count V, channel flags,
sub-mesh count S, index counts), then u32 mode (0, 1 or 2); when 1 or 2: f32[3] low corner,
f32[3] step, u16[3][V] positions (axis by axis, each the difference from the one before, modulo
2^16); when 1 then i8[3V] normals, i8[4V] tangents, then uv0 / uv1 as f32 as in the engine's
file; when 2 nothing more (each vertex's normal is its triangle's, vertices 3k, 3k+1, 3k+2 one
triangle, uv0 = (x, y) / 2); when 0 the channels exactly as in the engine's file. Then the indices
of every sub-mesh as u32 differences from the index before (modulo 2^32).
"""
import math
import array
import json
import os
import re
import struct
import sys

VISUAL = re.compile(r"(^|/)(track/baked/[^/]+/.*_Mesh_LOD\d+\.mesh|meshes/world/grove_\d+_lod\d+\.mesh)$")


def collider_meshes(root):
    """Every mesh file a component with "Collider" in its type names anywhere in the content."""
    found = set()

    def walk(node, in_collider):
        if isinstance(node, dict):
            here = in_collider or "Collider" in str(node.get("type", ""))
            for v in node.values():
                walk(v, here)
        elif isinstance(node, list):
            for v in node:
                walk(v, in_collider)
        elif in_collider and isinstance(node, str) and node.endswith(".mesh"):
            found.add(node)

    for d, _, files in os.walk(root):
        for f in files:
            if f.endswith(".json"):
                try:
                    with open(os.path.join(d, f)) as fh:
                        walk(json.load(fh), False)
                except (ValueError, UnicodeDecodeError):
                    pass
    return found


def q8(values):
    return array.array("b", [max(-127, min(127, int(round(v * 127.0)))) for v in values]).tobytes()


def face_normal(p, k):
    """The unit normal of triangle k of a soup (vertices 3k, 3k+1, 3k+2), as the page computes it."""
    a, b, c = (p[3 * k + i] for i in range(3))
    e1 = [b[i] - a[i] for i in range(3)]
    e2 = [c[i] - a[i] for i in range(3)]
    n = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]]
    length = math.sqrt(sum(x * x for x in n))
    return [x / length for x in n] if length > 0 else None


def derivable(flags, seg, idx, pos, qpos):
    """True when the normals and texture coordinates follow from the (quantized) positions: a
    flat-shaded soup with uv0 = (x, y) / 2, and no normal turned more than 2.5 degrees by the quantizing."""
    V = len(pos) // 3
    if flags != 1 | 4 or V % 3 or len(idx) != V:
        return False
    for t in range(0, len(idx), 3):
        if idx[t] % 3 or idx[t + 1] != idx[t] + 1 or idx[t + 2] != idx[t] + 2:
            return False
    uv = array.array("f")
    uv.frombytes(seg["uv0"])
    nrm = array.array("f")
    nrm.frombytes(seg["nrm"])
    for v in range(V):
        if abs(uv[2 * v] - pos[3 * v] * 0.5) > 1e-4 or abs(uv[2 * v + 1] - pos[3 * v + 1] * 0.5) > 1e-4:
            return False
    q = list(zip(*qpos))
    for k in range(V // 3):
        n = face_normal(q, k)
        if n is None:
            return False
        for j in range(3):
            if sum(n[i] * nrm[3 * (3 * k + j) + i] for i in range(3)) < 0.999:
                return False
    return True


def pack(data, quantize):
    magic, version, V, flags, S = struct.unpack_from("<4sIIII", data, 0)
    if magic != b"TMSH" or version != 1:
        return None
    off = 20
    counts = struct.unpack_from("<%dI" % S, data, off)
    off += 4 * S
    head = struct.pack("<4sIIII", b"TMSQ", 1, V, flags, S) + data[20:off]
    chans = [("pos", 3)] + [(n, c) for bit, n, c in ((1, "nrm", 3), (2, "tan", 4), (4, "uv0", 2), (8, "uv1", 2))
                            if flags & bit]
    seg = {}
    for name, c in chans:
        seg[name] = data[off:off + 4 * c * V]
        off += 4 * c * V
    n = sum(counts)
    idx = array.array("I")
    idx.frombytes(data[off:off + 4 * n])
    if off + 4 * n != len(data) or len(idx) != n:
        return None
    out = [head]
    quantize = quantize and V > 0
    mode = 1 if quantize else 0
    if quantize:
        pos = array.array("f")
        pos.frombytes(seg["pos"])
        lo = [min(pos[a::3]) for a in range(3)]
        hi = [max(pos[a::3]) for a in range(3)]
        step = [(h - l) / 65535.0 if h > l else 1.0 for l, h in zip(lo, hi)]
        qpos = [[int(round((v - lo[a]) / step[a])) for v in pos[a::3]] for a in range(3)]
        if derivable(flags, seg, idx, pos, [[lo[a] + q * step[a] for q in qpos[a]] for a in range(3)]):
            mode = 2
        out.append(struct.pack("<I", mode))
        out.append(struct.pack("<6f", *lo, *step))
        for a in range(3):
            prev = 0
            d = array.array("H")
            for q in qpos[a]:
                d.append((q - prev) & 0xFFFF)
                prev = q
            out.append(d.tobytes())
    else:
        out.append(struct.pack("<I", 0))
    if mode == 1:
        for name in ("nrm", "tan"):
            if name in seg:
                f = array.array("f")
                f.frombytes(seg[name])
                out.append(q8(f))
        for name in ("uv0", "uv1"):
            if name in seg:
                out.append(seg[name])
    elif mode == 0:
        out.extend(seg[name] for name, _ in chans)
    prev = 0
    d = array.array("I")
    for i in idx:
        d.append((i - prev) & 0xFFFFFFFF)
        prev = i
    out.append(d.tobytes())
    return b"".join(out)


def pack_wav(data):
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        return None
    off, fmt_ok = 12, False
    while off + 8 <= len(data):
        cid, size = data[off:off + 4], struct.unpack_from("<I", data, off + 4)[0]
        body = off + 8
        if cid == b"fmt ":
            fmt, _, _, _, _, bits = struct.unpack_from("<HHIIHH", data, body)
            fmt_ok = fmt == 1 and bits == 16
        elif cid == b"data":
            if not fmt_ok or body + size > len(data) or size % 2:
                return None
            s = array.array("h")
            s.frombytes(data[body:body + size])
            prev, d = 0, array.array("H")
            for x in s:
                d.append((x - prev) & 0xFFFF)
                prev = x
            raw = d.tobytes()
            return b"TWDL" + data[4:body] + raw[0::2] + raw[1::2] + data[body + size:]
        off = body + size + (size & 1)
    return None


def main():
    root = os.path.abspath(sys.argv[1])
    exact = collider_meshes(root)
    before = after = 0
    for d, _, files in os.walk(root):
        for f in files:
            if not f.endswith((".mesh", ".wav")):
                continue
            path = os.path.join(d, f)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            with open(path, "rb") as fh:
                data = fh.read()
            if f.endswith(".wav"):
                packed = pack_wav(data)
            else:
                packed = pack(data, bool(VISUAL.search(rel)) and rel not in exact)
            if packed is None:
                continue
            before += len(data)
            after += len(packed)
            # A new file in place of the old (the staging copy may share the originals' inodes).
            with open(path + ".packing", "wb") as fh:
                fh.write(packed)
            os.replace(path + ".packing", path)
    print(f"pack_content: {before / 1e6:.1f} MB of meshes and sounds in {after / 1e6:.1f} MB")
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w") as fh:
            json.dump(parts(root), fh, indent=1)


PARTS = [("groves", re.compile(r"^meshes/world/grove_")), ("track", re.compile(r"^track/baked/")),
         ("terrain", re.compile(r"^terrain/")), ("voice-overs", re.compile(r"^sounds/voiceovers/")),
         ("sounds", re.compile(r"^sounds/")), ("ad pictures", re.compile(r"^ads/")),
         ("scenes", re.compile(r"^scenes/")), ("other meshes", re.compile(r"^meshes/"))]


def parts(root):
    """{part: [bytes unpacked, bytes gzip-compressed]}, each part compressed on its own."""
    import zlib
    data = {}
    for d, _, files in os.walk(root):
        for f in sorted(files):
            rel = os.path.relpath(os.path.join(d, f), root).replace(os.sep, "/")
            if rel == "scenes/world.json":  # not in the package
                continue
            name = next((n for n, r in PARTS if r.search(rel)), "other")
            with open(os.path.join(d, f), "rb") as fh:
                data.setdefault(name, []).append(fh.read())
    out = {}
    for name, blobs in data.items():
        b = b"".join(blobs)
        out[name] = [len(b), len(zlib.compress(b, 9))]
    return dict(sorted(out.items(), key=lambda kv: -kv[1][1]))


if __name__ == "__main__":
    main()
