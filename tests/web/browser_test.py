"""The browser build in headless Chromium, served from 127.0.0.1.

    browser_test.py CASE --site build/web/site --native build/default/app/train-game \
                    --scripts tests/e2e/scripts --out DIR

Cases: lap (the panel's lap script: same final state as the desktop, and the performance print),
screenshots (a phone in landscape and in portrait), touch (two fingers at once on the panel and on
the map), prefs (preferences across page loads, and a corrupt stored value), lobby (the lobby's
choice loads the game scene between frames: the desktop's final state, and no freeze). Each case stops its
server and browser before it returns, and fails rather than waits past its own limit.
"""
import argparse
import json
import os
import re
import struct
import subprocess
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Chromium, Site  # noqa: E402

SEED = 7
RUNS = 5  # lap runs on each side for the performance medians
PREFS_FILE = "/home/web_user/.config/train-game/prefs.json"
# Longest the page may go without drawing while it loads (it froze 2.2 s when a scene loaded at once).
LOADING_WAIT_LIMIT_MS = 1000


def check(cond, message):
    if not cond:
        raise AssertionError(message)


def game_lines(report):
    return [l for l in report.get("lines", []) if not l.startswith(("SETTING", "RESUMING"))]


def no_console_errors(browser, what):
    errors = browser.console_errors()
    check(not errors, f"{what}: errors in the browser console:\n  " + "\n  ".join(errors[:10]))


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def stats_ms(line):
    m = re.search(r"simulation ([0-9.]+), game logic ([0-9.]+), rendering ([0-9.]+)", line or "")
    check(m, f"no frame-time figures in {line!r}")
    return tuple(float(x) for x in m.groups())


FREE_BUILD = {"GAME-MODE": "FREEBUILD"}  # what the lobby stores when the player picks free build


def store_prefs(b, site, values):
    """Stores preferences in the browser as a page load of the game leaves them (the lobby's choice)."""
    if b.report().get("state") not in ("ended", "ready"):
        b.open(site.url("?scene=1&frames=1&headless=1"), 640, 360)
        b.wait_for(lambda r: r.get("state") == "ended", 120, "a page load to store preferences in")
    b.evaluate("""new Promise((ok) => { const FS = Module.FS;
        FS.writeFile('%s', JSON.stringify(%s)); FS.syncfs(false, ok); })""" % (PREFS_FILE, json.dumps(values)))


def native_run(a, script, seconds, scene=1, prefs_values=FREE_BUILD):
    env = dict(os.environ, TRAIN_CONTENT_DIR=a.content)
    prefs = os.path.join(a.out, "native_prefs.json")
    with open(prefs, "w") as f:
        json.dump(prefs_values, f)
    t = time.time()
    p = subprocess.run([a.native, "--headless", "--scene", str(scene), "--seconds", str(seconds), "--seed", str(SEED),
                        "--script", script, "--stats", "--prefs", prefs],
                       env=env, capture_output=True, text=True, timeout=300)
    check(p.returncode == 0, f"the desktop run failed ({p.returncode}):\n{p.stderr[-2000:]}")
    out = p.stdout
    h = re.search(r"final state hash ([0-9a-f]+)", out)
    check(h, "the desktop run printed no final state hash")
    at = re.search(r"locomotive at ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)", out)
    return {"hash": h.group(1), "at": [float(v) for v in at.groups()] if at else None,
            "stats": re.search(r"frame time over.*", out).group(0), "seconds": time.time() - t}


def case_lap(a, site):
    script_file = os.path.join(a.scripts, "panel_lap.txt")
    script = open(script_file).read()
    # Several runs on each side, alternating, and their medians: the machine may be busy with other work.
    native_runs, browser_runs = [], []
    query = "?" + urllib.parse.urlencode({"scene": 1, "seconds": 20, "seed": SEED, "stats": 1, "headless": 1,
                                          "script": script})
    b = Chromium()
    try:
        for _ in range(RUNS):
            native_runs.append(native_run(a, script_file, 20))
            native = native_runs[-1]
            check(native["hash"] == native_runs[0]["hash"], "the desktop runs did not all end in the same state")
            store_prefs(b, site, FREE_BUILD)
            t = time.time()
            b.open(site.url(query), 1280, 720)
            r = b.wait_for(lambda r: r.get("state") == "ended", 300, "the end of the 20 s lap run")
            wall = time.time() - t
            browser_runs.append(r)
            check(r.get("exitCode") == 0, f"the browser run ended with {r.get('exitCode')}")
            no_console_errors(b, "lap run")
            check(r.get("finalHash"), "the browser run reported no final state hash")
            # Same build inputs, same script and seed: the browser's run ends in the desktop's state, bit
            # for bit. Where it does not, --trace-state (trace=1 in the page's address) on both names the
            # first frame and the bodies that part.
            if r["finalHash"] != native["hash"]:
                line = next((l for l in r.get("lines", []) if "locomotive at" in l), "")
                at = re.search(r"locomotive at ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)", line)
                gap = (sum((float(x) - y) ** 2 for x, y in zip(at.groups(), native["at"])) ** 0.5
                       if at and native["at"] else float("nan"))
                check(False, f"final state hash differs: browser {r['finalHash']}, desktop {native['hash']} (the locomotive"
                             f" ended {gap:.3f} m from the desktop's); compare the two runs' --trace-state lines")
    finally:
        b.close()
    # A first visit (nothing cached) drawing the game scene: the time to its first frame, and the
    # frame rate of headless Chromium's software rasteriser (printed, no goal).
    b = Chromium()
    try:
        b.open(site.url(f"?scene=1&seed={SEED}&frames=40&autostart=1&stats=1"), 1280, 720)
        d = b.wait_for(lambda r: r.get("state") == "ended", 400, "the end of the drawn run")
        drawn_s = (d.get("endedMs", 0) - d.get("firstFrameMs", 0)) / 1000.0
        no_console_errors(b, "drawn run")
        check(d.get("longestLoadingWaitMs", 0) <= LOADING_WAIT_LIMIT_MS,
              f"the page went {d.get('longestLoadingWaitMs')} ms without drawing while it loaded (limit"
              f" {LOADING_WAIT_LIMIT_MS} ms); its waits over 250 ms: {d.get('stalls')}")
    finally:
        b.close()
    def median(values):
        v = sorted(values)
        return v[len(v) // 2] if len(v) % 2 else (v[len(v) // 2 - 1] + v[len(v) // 2]) / 2

    bs, bl = (median(stats_ms(x.get("stats"))[k] for x in browser_runs) for k in (0, 1))
    ns, nl = (median(stats_ms(x["stats"])[k] for x in native_runs) for k in (0, 1))
    ratio = (bs + bl) / (ns + nl) if ns + nl > 0 else float("inf")
    each = sorted(sum(stats_ms(x.get("stats"))[:2]) / sum(stats_ms(n["stats"])[:2])
                  for x, n in zip(browser_runs, native_runs))
    sent, unpacked = r["download"]["sent"], r["download"]["unpacked"]
    print("browser build performance (game scene, panel lap script, seed 7, 20 s of game time):")
    print(f"  simulation + logic per frame, medians of {RUNS} runs each: browser {bs:.3f} + {bl:.3f} ms,"
          f" desktop {ns:.3f} + {nl:.3f} ms, ratio {ratio:.2f} (goal 2.0 or less;"
          f" run by run {', '.join(f'{x:.2f}' for x in each)})")
    print(f"  time from opening the page to the first frame of the game scene: {d['firstFrameMs'] / 1000:.2f} s"
          f" (goal 10 s or less; download done after {d['downloadedMs'] / 1000:.2f} s,"
          f" content unpacked in {d.get('unpackMs', 0) / 1000:.2f} s)")
    print(f"  longest wait for a frame while loading: {d.get('longestLoadingWaitMs')} ms"
          f" (limit {LOADING_WAIT_LIMIT_MS} ms; the scene loaded in {d.get('loadSlices')} slices between frames)")
    print(f"  download: {sent / 1e6:.2f} MB compressed, {unpacked / 1e6:.2f} MB unpacked (goal under 15 MB)")
    try:
        with open(os.path.join(a.site, "content.parts.json")) as f:
            content_parts = json.load(f)
        print("  content by part, compressed (unpacked): " + ", ".join(
            f"{name} {z / 1e6:.2f} MB ({n / 1e6:.1f})" for name, (n, z) in content_parts.items()))
    except (OSError, ValueError):
        print("  (no content.parts.json in the site: the download is not split by part)")
    if drawn_s > 0:
        print(f"  frame rate drawing 1280x720 in headless Chromium's software rasteriser:"
              f" {39 / drawn_s:.2f} frames per second")
    print(f"  final state hash {r['finalHash']} (desktop {native['hash']}); browser run took {wall:.1f} s")


def case_screenshots(a, site):
    for name, w, h in (("landscape", 800, 360), ("portrait", 360, 800)):
        b = Chromium()
        try:
            store_prefs(b, site, FREE_BUILD)
            # A phone of 2400 x 1080 device pixels at three pixels per CSS pixel.
            b.open(site.url(f"?scene=1&seed={SEED}&frames=8&autostart=1"), w, h, scale=3, mobile=True, touch=True)
            r = b.wait_for(lambda r: r.get("state") == "ended", 300, f"the {name} run")
            check(r.get("exitCode") == 0, f"{name}: the run ended with {r.get('exitCode')}")
            size = b.evaluate("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
            check(size == [w * 3, h * 3], f"{name}: the canvas is {size}, not the device's {w * 3} x {h * 3} pixels")
            path = b.screenshot(os.path.join(a.out, f"web_{name}_{w * 3}x{h * 3}.png"))
            check(png_size(path) == (w * 3, h * 3), f"{name}: the screenshot is {png_size(path)}")
            no_console_errors(b, name)
            print(f"{name}: {path}")
        finally:
            b.close()


def wait_frames(b, n, seconds=120):
    start = b.report().get("frames", 0)
    b.wait_for(lambda r: r.get("frames", 0) >= start + n, seconds, f"{n} more frames")


def touches(b):
    return json.loads(b.evaluate("window.trainGame.touches()"))


def case_touch(a, site):
    # A phone-like page of 640 x 360 CSS pixels at two device pixels each; the game counts pixels
    # from the lower left, so a finger at CSS (x, y) is at (2x, 2 * 360 - 1 - 2y) give or take one.
    w, h, k = 640, 360, 2
    def pixel(x, y):
        return (k * x, k * h - 1 - k * y)

    def run(gesture):
        b = Chromium()
        try:
            store_prefs(b, site, FREE_BUILD)
            # Long enough that the gesture's steps, each waiting on the page, finish before the run
            # does even when software drawing is slow (150 frames once ran out mid-pinch).
            b.open(site.url(f"?scene=1&seed={SEED}&frames=480"), w, h, scale=k, mobile=True, touch=True)
            b.wait_for(lambda r: r.get("state") == "ready", 120, "the tap-to-start screen")
            b.touch("touchStart", [(0, w / 2, h / 2)])
            b.touch("touchEnd", [])
            b.wait_for(lambda r: r.get("firstFrameMs"), 120, "the first frame after the tap")
            seen = gesture(b) if gesture else None
            r = b.wait_for(lambda r: r.get("state") == "ended", 300, "the end of the run")
            no_console_errors(b, "touch run")
            return r, seen, b.screenshot(os.path.join(a.out, "web_touch_%s.png" % ("gesture" if gesture else "idle")))
        finally:
            b.close()

    # The panel on this page, in CSS pixels: the BRAKE slider on the right, THROTTLE on the left
    # (its handle at the bottom, dragged up as the desktop's lap script drags it).
    brake = (603, 250)
    throttle_low, throttle_high = (45, 329), (45, 181)
    map_button = (600, 104)

    def gesture(b):
        b.touch("touchStart", [(1, *brake)])
        wait_frames(b, 1)
        b.touch("touchStart", [(1, *brake), (2, *throttle_low)])
        wait_frames(b, 1)
        steps = 6
        for i in range(1, steps + 1):
            y = throttle_low[1] + (throttle_high[1] - throttle_low[1]) * i / steps
            b.touch("touchMove", [(1, *brake), (2, throttle_low[0], y)])
            wait_frames(b, 1)
        held = touches(b)
        b.touch("touchEnd", [(2, throttle_high[0], throttle_high[1])])  # the brake finger lifts
        wait_frames(b, 1)
        b.touch("touchEnd", [])
        # The map, then a pinch on it: two fingers moving apart zoom in.
        b.touch("touchStart", [(3, *map_button)])
        wait_frames(b, 1)
        b.touch("touchEnd", [])
        wait_frames(b, 3)
        before = b.screenshot(os.path.join(a.out, "web_touch_map_before_pinch.png"))
        b.touch("touchStart", [(4, 270, 200), (5, 370, 200)])
        wait_frames(b, 1)
        for i in range(1, 5):
            b.touch("touchMove", [(4, 270 - 30 * i, 200), (5, 370 + 30 * i, 200)])
            wait_frames(b, 1)
        pinch = touches(b)
        wait_frames(b, 2)
        # While the fingers are down: the map's zoom lasts only as long as the pinch.
        after = b.screenshot(os.path.join(a.out, "web_touch_map_pinched.png"))
        b.touch("touchEnd", [])
        return held, pinch, open(before, "rb").read() != open(after, "rb").read()

    idle, _, _ = run(None)
    moved, (held, pinch, zoomed), shot = run(gesture)
    check(len(held) == 2, f"the game saw {len(held)} touches with two fingers down: {held}")
    check(len(pinch) == 2, f"the game saw {len(pinch)} touches during the pinch: {pinch}")
    check(zoomed, "the map looks the same before and during the pinch")
    for ex_x, ex_y in (pixel(*brake), pixel(*throttle_high)):
        check(any(abs(x - ex_x) <= 2 and abs(y - ex_y) <= 2 for _, x, y in held),
              f"no touch at about ({ex_x}, {ex_y}) in game pixels: {held}")
    # The throttle moved while the brake was held: the train is elsewhere than in the idle run.
    check(moved.get("finalHash") and idle.get("finalHash") and moved["finalHash"] != idle["finalHash"],
          f"the two-finger run ended as the idle one did ({moved.get('finalHash')})")
    print(f"two fingers: {held}; pinch: {pinch}; final state {moved['finalHash']} (idle {idle['finalHash']}); {shot}")


def case_prefs(a, site):
    b = Chromium()
    try:
        def load(what):
            b.open(site.url(f"?scene=1&seed={SEED}&frames=30&headless=1"), 640, 360)
            r = b.wait_for(lambda r: r.get("state") == "ended" and r.get("prefsStored", 0) >= 1, 120, what)
            return r, b.evaluate(f"(() => {{ try {{ return Module.FS.readFile('{PREFS_FILE}', {{encoding: 'utf8'}}); }}"
                                 " catch (e) { return null; } })()")

        def stored(path):
            # What IndexedDB holds, read straight from it as the next page load would.
            return b.evaluate("""new Promise((ok) => {
              const q = indexedDB.open('/home/web_user/.config/train-game');
              q.onerror = () => ok(null);
              q.onsuccess = () => { const db = q.result;
                try { const g = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('%s');
                      g.onsuccess = () => ok(g.result && g.result.contents ? new TextDecoder().decode(g.result.contents) : null);
                      g.onerror = () => ok(null); } catch (e) { ok(null); } }; })""" % path)

        fresh, written = load("the first page load")
        check(fresh.get("finalHash"), "the first load reported no final state")
        # What the game wrote itself (its settings) is in the browser's storage, whole.
        check(stored(PREFS_FILE) == written, f"the storage holds {stored(PREFS_FILE)!r}, the game wrote {written!r}")
        # The lobby's choice, stored in one load, makes the next load's game scene assemble a train.
        values = dict(json.loads(written) if written else {}, **FREE_BUILD, WebTestKey=123)
        store_prefs(b, site, values)
        check(json.loads(stored(PREFS_FILE) or "{}").get("GAME-MODE") == "FREEBUILD",
              "the browser storage does not hold the stored preferences")
        built, kept = load("the second page load")
        check(built.get("finalHash") != fresh["finalHash"],
              "the second load did not play free build: its scene ended as the first load's did")
        kept = json.loads(kept or "{}")
        check(kept.get("GAME-MODE") == "FREEBUILD" and kept.get("WebTestKey") == 123,
              f"the second load did not keep the stored preferences: {kept!r}")
        check(not any("corrupt" in l for l in built.get("lines", [])), "the second load found the store corrupt")
        # A corrupt stored file is set aside and the game starts from defaults (no train again).
        b.evaluate(f"""new Promise((ok) => {{ Module.FS.writeFile('{PREFS_FILE}', '{{"GAME-MODE": ');
            Module.FS.syncfs(false, ok); }})""")
        broken, after = load("the load after corruption")
        check(any("corrupt" in l and "default settings" in l for l in broken.get("lines", [])),
              "the corrupt store was not reported:\n" + "\n".join(game_lines(broken)[-10:]))
        check(broken.get("finalHash") == fresh["finalHash"], "after a corrupt store the game did not start from defaults")
        check(not after or "WebTestKey" not in after, f"the corrupt store's values came back: {after!r}")
        check(stored(PREFS_FILE + ".corrupt") == '{"GAME-MODE": ', "the corrupt file was not kept aside in the storage")
        check(stored(PREFS_FILE) == after, "the storage does not hold what the game wrote after the corrupt store")
        errors = [e for e in b.console_errors() if "corrupt" not in e]
        check(not errors, "errors in the console: " + "; ".join(errors[:5]))
        print("preferences: stored in one load, played in the next, and a corrupt store set aside")
    finally:
        b.close()


def case_lobby(a, site):
    """From the lobby to free build with the desktop's lobby script: the tap on FREE BUILD loads the
    game scene between frames, which must leave the run as the desktop's (that loads it at once)."""
    script_file = os.path.join(a.scripts, "lobby_free_build.txt")
    seconds = 8
    native = native_run(a, script_file, seconds, scene=0, prefs_values={})
    query = "?" + urllib.parse.urlencode({"scene": 0, "seconds": seconds, "seed": SEED, "headless": 1,
                                          "script": open(script_file).read()})
    b = Chromium()
    try:
        b.open(site.url(query), 1280, 720)
        r = b.wait_for(lambda r: r.get("state") == "ended", 300, "the end of the lobby run")
        no_console_errors(b, "lobby run")
    finally:
        b.close()
    check(r.get("exitCode") == 0, f"the lobby run ended with {r.get('exitCode')}")
    check(r.get("finalHash") == native["hash"],
          f"final state hash differs: browser {r.get('finalHash')}, desktop {native['hash']}")
    # The lobby's load and the game scene's, each over several slices.
    check(r.get("loadSlices", 0) >= 4, f"the scenes loaded in {r.get('loadSlices')} slices, not between frames")
    long_waits = [x for x in r.get("stalls", []) if x["ms"] > LOADING_WAIT_LIMIT_MS]
    check(not long_waits, f"the page went without drawing for long: {long_waits}")
    print(f"lobby to free build: final state hash {r['finalHash']} as the desktop's; the scenes loaded in"
          f" {r['loadSlices']} slices; waits for a frame over 250 ms: {[x['ms'] for x in r.get('stalls', [])]}")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("case", choices=["lap", "screenshots", "touch", "prefs", "lobby"])
    p.add_argument("--site", required=True)
    p.add_argument("--native")
    p.add_argument("--content")
    p.add_argument("--scripts")
    p.add_argument("--out", default=".")
    a = p.parse_args()
    os.makedirs(a.out, exist_ok=True)
    check(os.path.exists(os.path.join(a.site, "index.html")), f"no browser build in {a.site}")
    site = Site(a.site)
    try:
        globals()["case_" + a.case](a, site)
    finally:
        site.close()


if __name__ == "__main__":
    try:
        main()
    except AssertionError as e:
        print("FAILED:", e)
        sys.exit(1)
