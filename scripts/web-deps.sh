#!/usr/bin/env bash
# Builds the libraries the browser build links (Bullet, SDL2) with emscripten from
# Debian's own source packages, at the versions the desktop build uses, into a per-machine cache
# outside the build tree, and prints the folder they are installed in. A cached build is reused.
#
#   bash scripts/web-deps.sh            # prints the install prefix (build it first if missing)
#
# TRAIN_WEB_DEPS_CACHE overrides the cache folder ($XDG_CACHE_HOME/train-game/web-deps by default).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/web-env.sh"

cache="${TRAIN_WEB_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/train-game/web-deps}"
emver="$(cat "$(dirname "$(readlink -f "$(command -v emcc)")")/emscripten-version.txt" 2>/dev/null || emcc -dumpversion)"

# The source package and version behind each desktop -dev package, so both builds run the same code.
declare -A dev=([bullet]=libbullet-dev [libsdl2]=libsdl2-dev)
version() { dpkg-query -W -f='${source:Version}' "${dev[$1]}"; }

key=""
for p in bullet libsdl2; do key+="$p-$(version $p)_"; done
# The flags below are part of the key: changing them rebuilds.
key+="em$emver-r2"
prefix="$cache/$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# apt-get source needs a deb-src entry: one made from the system's own Debian entry, so no
# address is written anywhere in the repository.
ensure_deb_src() {
  local dir=/etc/apt/sources.list.d
  if apt-get source --print-uris bullet >/dev/null 2>&1; then return; fi
  if [ -f "$dir/debian.sources" ]; then
    sed 's/^Types:.*/Types: deb-src/' "$dir/debian.sources" | $sudo tee "$dir/train-game-src.sources" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $sudo tee "$dir/train-game-src.list" >/dev/null
  fi
  $sudo apt-get update -qq
}

work="$(mktemp -d "${TMPDIR:-/tmp}/train-web-deps.XXXXXX")"
trap 'rm -rf "$work"' EXIT
ensure_deb_src
mkdir -p "$cache"
# Installed where it stays (pkg-config files name the folder); .complete marks a finished build.
rm -rf "$prefix"
mkdir -p "$prefix"

fetch() {  # fetch PACKAGE -> prints the unpacked source folder
  mkdir -p "$work/src-$1"
  (cd "$work/src-$1" && apt-get source -qq "$1=$(version "$1")" >/dev/null 2>&1) ||
    { echo "web-deps: could not fetch the source of $1 $(version "$1")" >&2; exit 1; }
  find "$work/src-$1" -maxdepth 1 -mindepth 1 -type d | head -1
}

jobs="${TRAIN_WEB_DEPS_JOBS:-$(nproc)}"
build() {  # build SOURCE NAME cmake-args...
  local src="$1" name="$2"; shift 2
  echo "web-deps: building $name for the browser" >&2
  emcmake cmake -S "$src" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" >"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log" >&2; exit 1; }
  cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log" >&2; exit 1; }
}

# Single precision, as Debian's default libbullet (the -float64 libraries are the other kind);
# wasm SIMD as the game itself (vectorised where the compiler can, the same results).
build "$(fetch bullet)" bullet -DUSE_DOUBLE_PRECISION=OFF -DCMAKE_C_FLAGS=-msimd128 -DCMAKE_CXX_FLAGS=-msimd128 \
  -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DUSE_GLUT=OFF \
  -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON -DBUILD_SHARED_LIBS=OFF
build "$(fetch libsdl2)" sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF

touch "$prefix/.complete"
echo "$prefix"
