"""The content package's compact meshes and sounds, packed (web/pack_content.py) and unpacked by
the page's own script (web/page/unpack.js, run in node), come back as the engine's files: exact
where they must be, within the stated steps where they are only drawn.

    pack_round_trip.py
"""
import array
import json
import math
import os
import struct
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "web"))
import pack_content  # noqa: E402

UNPACK = os.path.join(here, "..", "..", "web", "page", "unpack.js")


def mesh(pos, nrm=None, uv=None, tan=None, subs=None):
    """An engine mesh file ("TMSH" version 1) from flat lists."""
    V = len(pos) // 3
    flags = (1 if nrm else 0) | (2 if tan else 0) | (4 if uv else 0)
    subs = subs or [list(range(V))]
    out = [struct.pack("<4sIIII", b"TMSH", 1, V, flags, len(subs)), struct.pack("<%dI" % len(subs), *map(len, subs))]
    for ch in (pos, nrm, tan, uv):
        if ch:
            out.append(array.array("f", ch).tobytes())
    out.append(array.array("I", [i for s in subs for i in s]).tobytes())
    return b"".join(out)


def floats(data, V, flags):
    S = struct.unpack_from("<I", data, 16)[0]
    off = 20 + 4 * S
    chans = {}
    for name, bit, c in (("pos", 0, 3), ("nrm", 1, 3), ("tan", 2, 4), ("uv", 4, 2)):
        if bit == 0 or flags & bit:
            chans[name] = struct.unpack_from("<%df" % (c * V), data, off)
            off += 4 * c * V
    return chans, data[off:]


def soup(trees):
    """Flat-shaded cones, a triangle soup with uv = (x, y) / 2, as the world generator writes trees."""
    pos, nrm = [], []
    for cx, cz, r, h in trees:
        for k in range(6):
            a0, a1 = 2 * math.pi * k / 6, 2 * math.pi * (k + 1) / 6
            tri = [(cx + r * math.cos(a0), 0.0, cz + r * math.sin(a0)), (cx, h, cz), (cx + r * math.cos(a1), 0.0, cz + r * math.sin(a1))]
            e1 = [tri[1][i] - tri[0][i] for i in range(3)]
            e2 = [tri[2][i] - tri[0][i] for i in range(3)]
            n = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]]
            ln = math.sqrt(sum(x * x for x in n))
            for p in tri:
                pos.extend(p)
                nrm.extend(x / ln for x in n)
    uv = [c for i in range(0, len(pos), 3) for c in (pos[i] * 0.5, pos[i + 1] * 0.5)]
    return pos, nrm, uv


def main():
    pos, nrm, uv = soup([(0, 0, 2.0, 6.0), (40, -25, 1.5, 5.0), (-60, 80, 3.0, 9.0)])
    smooth = [x for v in range(len(pos) // 3) for x in (0.0, 1.0, 0.0)]  # not its triangles' normals
    wav_samples = array.array("h", [0, 1000, -32768, 32767, -1, 5, 5, -7000])
    wav = (b"RIFF" + struct.pack("<I", 36 + 2 * len(wav_samples)) + b"WAVEfmt " +
           struct.pack("<IHHIIHH", 16, 1, 1, 22050, 44100, 2, 16) + b"data" +
           struct.pack("<I", 2 * len(wav_samples)) + wav_samples.tobytes())
    cases = {  # file: (bytes, quantize, expected mode)
        "soup.mesh": (mesh(pos, nrm, uv), True, 2),
        "smooth.mesh": (mesh(pos, smooth, uv), True, 1),
        "collider.mesh": (mesh(pos, nrm, uv, subs=[list(range(0, len(pos) // 3, 1))]), False, 0),
    }
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        for name, (data, quantize, mode) in cases.items():
            packed = pack_content.pack(data, quantize)
            S = struct.unpack_from("<I", packed, 16)[0]
            got = struct.unpack_from("<I", packed, 20 + 4 * S)[0]
            if got != mode:
                failures.append(f"{name}: packed in mode {got}, not {mode}")
            with open(os.path.join(tmp, name), "wb") as f:
                f.write(packed)
        with open(os.path.join(tmp, "clip.wav"), "wb") as f:
            f.write(pack_content.pack_wav(wav))
        # The page's script against a file system of the folder (the compiler's FS calls it uses).
        js = """
const fs = require('fs'), path = require('path');
global.window = {};
eval(fs.readFileSync(%s, 'utf8'));
const FS = { readdir: (d) => ['.', '..'].concat(fs.readdirSync(d)), stat: (p) => fs.statSync(p),
  isDir: (m) => (m & 0o170000) === 0o040000, readFile: (p) => new Uint8Array(fs.readFileSync(p)),
  writeFile: (p, b) => fs.writeFileSync(p, b) };
window.trainUnpackContent(FS, %s).then((n) => console.log(n), (e) => { console.error(e); process.exit(1); });
""" % (json.dumps(UNPACK), json.dumps(tmp))
        p = subprocess.run(["node", "-e", js], capture_output=True, text=True, timeout=60)
        if p.returncode != 0 or p.stdout.strip() != "4":
            failures.append(f"unpack.js failed ({p.returncode}, {p.stdout.strip()!r}): {p.stderr[-800:]}")
        else:
            with open(os.path.join(tmp, "clip.wav"), "rb") as f:
                if f.read() != wav:
                    failures.append("the sound did not come back bit for bit")
            for name, (data, quantize, mode) in cases.items():
                with open(os.path.join(tmp, name), "rb") as f:
                    back = f.read()
                V, flags = struct.unpack_from("<II", data, 8)
                if len(back) != len(data) or back[:4] != b"TMSH":
                    failures.append(f"{name}: {len(back)} bytes back for {len(data)}")
                    continue
                if mode == 0:
                    if back != data:
                        failures.append(f"{name}: not restored exactly")
                    continue
                a, ia = floats(data, V, flags)
                b, ib = floats(back, V, flags)
                if ia != ib:
                    failures.append(f"{name}: the indices changed")
                worst = {k: max(abs(x - y) for x, y in zip(a[k], b[k])) for k in a}
                span = max(max(a["pos"][i::3]) - min(a["pos"][i::3]) for i in range(3))
                if worst["pos"] > span / 65535:
                    failures.append(f"{name}: positions off by {worst['pos']:.5f}")
                if worst["nrm"] > 0.05:
                    failures.append(f"{name}: normals off by {worst['nrm']:.4f}")
                if mode == 2 and any(abs(u - 0.5 * b["pos"][3 * (i // 2) + i % 2]) > 1e-6 for i, u in enumerate(b["uv"])):
                    failures.append(f"{name}: texture coordinates are not the positions' x and y halved")
                if mode == 1 and worst["uv"] != 0:
                    failures.append(f"{name}: texture coordinates changed")
    for f in failures:
        print("FAILED:", f)
    if not failures:
        print("pack round trip: meshes in modes 0, 1 and 2 and a sound came back as the engine's files")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
