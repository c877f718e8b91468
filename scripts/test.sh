#!/usr/bin/env bash
# Sets everything up, builds and runs every test (unit, e2e, and render under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh default
cd build/default
# Render tests need a display; Xvfb with Mesa's software driver gives one.
xvfb-run -a -s "-screen 0 1280x720x24" ctest --output-on-failure -j "$(nproc)" --timeout 900
