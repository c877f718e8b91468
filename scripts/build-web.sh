#!/usr/bin/env bash
# Configures and builds the web preset (the browser libraries are built once per machine and
# cached; see scripts/web-deps.sh). Needs the desktop build's generated meshes.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/web-env.sh
cmake --preset web >/dev/null
cmake --build --preset web -j "${TRAIN_WEB_JOBS:-$(nproc)}"
