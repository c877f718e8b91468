#!/usr/bin/env bash
# Packs the content folder (with the meshes the desktop build generates) and the UI fonts into
# the browser's content package: SITE/content.js (the compiler's loader) and SITE/content.data.gz.
# Does nothing when no content file is newer than the package.
#   bash scripts/web-package.sh CONTENT_DIR SITE_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/web-env.sh"
content="$(cd "$1" && pwd)"
site="$2"
fonts=/usr/share/fonts/truetype/dejavu
mkdir -p "$site"
if [ ! -d "$content/meshes/world" ] || [ ! -d "$content/track/baked/world" ]; then
  echo "web-package: the game scene's meshes are missing: build the desktop game first (bash scripts/build.sh default)" >&2
  exit 1
fi
stamp="$site/content.data.gz"
if [ -f "$stamp" ] && [ -f "$site/content.js" ] && [ -f "$site/content.parts.json" ] && [ "$0" -ot "$stamp" ] && [ "$here/../web/pack_content.py" -ot "$stamp" ] &&
   [ -z "$(find "$content" -newer "$stamp" -print -quit)" ]; then
  exit 0
fi
emroot="$(dirname "$(readlink -f "$(command -v emcc)")")"
work="$(mktemp -d "${TMPDIR:-/tmp}/train-web-package.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# A staging copy (links, not copies) whose meshes and sounds are rewritten in the package's compact forms.
cp -al "$content" "$work/content"
python3 "$here/../web/pack_content.py" "$work/content" "$work/content.parts.json"
# scenes/world.json is the world on its own, a step of the game scene's generation: not played.
(cd "$work" && python3 "$emroot/tools/file_packager.py" content.data \
  --preload "$work/content@/content" \
  --preload "$fonts/DejaVuSans.ttf@$fonts/DejaVuSans.ttf" \
  --preload "$fonts/DejaVuSans-Bold.ttf@$fonts/DejaVuSans-Bold.ttf" \
  --exclude "$work/content/scenes/world.json" \
  --js-output=content.js >/dev/null 2>"$work/packager.log") || { cat "$work/packager.log" >&2; exit 1; }
gzip -9 -n -c "$work/content.data" > "$site/content.data.gz.tmp"
cp "$work/content.js" "$site/content.js"
cp "$work/content.parts.json" "$site/content.parts.json"
echo "$(stat -c %s "$work/content.data")" > "$site/content.data.size"
mv "$site/content.data.gz.tmp" "$site/content.data.gz"
