"""Writes SITE/site.json: the size of every file the page fetches, as sent and as unpacked, so the
loading bar knows the total before the first byte arrives and the download can be reported."""
import json
import os
import sys

site, wasm = sys.argv[1], sys.argv[2]
files = {}
for name in ("train-game.js", "content.js", "train-game.wasm.gz", "content.data.gz"):
    sent = os.path.getsize(os.path.join(site, name))
    if name == "train-game.wasm.gz":
        unpacked = os.path.getsize(wasm)
    elif name == "content.data.gz":
        with open(os.path.join(site, "content.data.size")) as f:
            unpacked = int(f.read())
    else:
        unpacked = sent
    files[name] = {"sent": sent, "unpacked": unpacked}
with open(os.path.join(site, "site.json"), "w") as f:
    json.dump({"files": files}, f, indent=1)
