#!/usr/bin/env bash
# Builds the browser version and serves it: open the address it prints. Arguments go to the
# server: --public to let a phone on the same network in, --port N.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh default   # the desktop build generates the game scene's meshes
bash scripts/build-web.sh
exec python3 web/serve.py "$@" build/web/site
