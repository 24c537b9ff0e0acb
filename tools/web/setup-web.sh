#!/usr/bin/env bash
# Installs what the browser build needs and builds its libraries once, into the build folder:
#   Debian's Emscripten, Chromium (for the browser test), the Vorbis encoder (music for the page),
#   and SDL2, Bullet and SDL2_mixer from Debian's own source packages, built for the web.
# Emscripten's ports cannot be used: they download at build time, and Debian freezes their cache.
# Usage: tools/web/setup-web.sh DEPS_DIR     (make web passes build/web-deps)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
deps="${1:-$root/build/web-deps}"
mkdir -p "$deps"
deps="$(cd "$deps" && pwd)"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
# The libraries' optimisation, as the game's own (CMakePresets.json, "web"): -O3 and WebAssembly's
# vector instructions for the loops the compiler can widen, which keep every result as it is.
# A library built with other flags is built again.
opt="-O3 -msimd128"

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    as_root=(need_root)
  fi
fi
need_root() {
  echo "setup-web: this needs root or sudo: $*" >&2
  exit 1
}

# ---- Debian packages ----
packages=(emscripten chromium vorbis-tools fonttools dpkg-dev cmake ninja-build python3 nodejs npm fonts-dejavu-core
  libglm-dev nlohmann-json3-dev libstb-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The Node.js of nodesource provides npm itself.
if [[ " ${missing[*]} " == *" npm "* ]] && command -v npm >/dev/null 2>&1; then
  missing=("${missing[@]/npm}")
fi
if [[ " ${missing[*]} " == *" nodejs "* ]] && command -v node >/dev/null 2>&1; then
  missing=("${missing[@]/nodejs}")
fi
read -r -a missing <<<"${missing[*]:-}"
updated=0
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-web: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -q
  updated=1
  "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# ---- the libraries' sources, from Debian's source packages of this release ----
suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
src_list=/etc/apt/sources.list.d/retrograde-web-src.sources
need_sources=0
built() { [ -f "$deps/stamp-$1" ] && [ "$(cat "$deps/stamp-$1")" = "$opt" ]; }
for pkg in libsdl2 bullet libsdl2-mixer; do
  built "$pkg" || need_sources=1
done
if [ "$need_sources" -eq 1 ]; then
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    echo "setup-web: adding the source packages of Debian $suite ($src_list)"
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$suite" "$suite" | "${as_root[@]}" tee "$src_list" >/dev/null
    updated=0
  fi
  if [ "$updated" -eq 0 ] && ! (cd /tmp && apt-get source --print-uris -q libsdl2 >/dev/null 2>&1); then
    "${as_root[@]}" apt-get update -q
  fi
fi

export NODE_PATH=/usr/share/nodejs  # Debian's Emscripten finds its acorn module there

fetch() {  # fetch PACKAGE: unpacks its Debian source into $deps/src/PACKAGE-VERSION, prints the folder
  local pkg="$1"
  mkdir -p "$deps/src"
  local dir
  dir="$(find "$deps/src" -maxdepth 1 -type d -name "$2" | head -n 1)"
  if [ -z "$dir" ]; then
    (cd "$deps/src" && apt-get source -q "$pkg" >&2)
    dir="$(find "$deps/src" -maxdepth 1 -type d -name "$2" | head -n 1)"
  fi
  echo "$dir"
}

prefix="$deps/prefix"
# compile_all NAME OUT_LIB FLAGS... -- SOURCES...: each source with emcc, in parallel, into one archive.
# The libraries' own CMake files would spend minutes probing the compiler (hundreds of checks, each
# a link with Emscripten); their fixed configurations for Emscripten need none of that.
compile_all() {
  local name="$1" lib="$2"
  shift 2
  local flags=()
  while [ "$1" != "--" ]; do flags+=("$1"); shift; done
  shift
  local out="$deps/build-$name"
  rm -rf "$out"
  mkdir -p "$out" "$prefix/lib"
  echo "setup-web: building $name for the web ($# files)"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
    'f="$1"; shift; o="$0/$(echo "$f" | tr / _).o"; emcc "$@" -c "$f" -o "$o" 2>>"$0.log" || { echo "failed: $f" >&2; exit 255; }' \
    "$out" {} "${flags[@]}" || { tail -n 20 "$out.log" >&2; exit 1; }
  rm -f "$lib"
  emar rcs "$lib" "$out"/*.o
}

build_sdl2() {
  local src
  src="$(fetch libsdl2 'libsdl2-2*')"
  # SDL's own configuration for Emscripten (include/SDL_config_emscripten.h): no threads, since a
  # page without cross-origin isolation has no SharedArrayBuffer to run them on.
  local dirs=(. atomic audio audio/disk audio/dummy audio/emscripten cpuinfo dynapi events file filesystem/emscripten
    haptic haptic/dummy joystick joystick/emscripten joystick/virtual loadso/dlopen loadso/dummy locale locale/emscripten misc
    misc/emscripten power power/emscripten render render/opengles2 render/software sensor sensor/dummy stdlib
    thread thread/generic timer timer/unix video video/dummy video/emscripten video/yuv2rgb)
  local files=()
  for d in "${dirs[@]}"; do
    for f in "$src/src/$d"/*.c; do [ -e "$f" ] && files+=("$f"); done
  done
  compile_all sdl2 "$prefix/lib/libSDL2.a" $opt -w -I"$src/include" -I"$src/src" -- "${files[@]}"
  rm -rf "$prefix/include/SDL2"
  mkdir -p "$prefix/include/SDL2"
  cp "$src"/include/*.h "$prefix/include/SDL2/"
  rm -f "$deps/stamp-libsdl2-mixer"  # built on these headers, and installs its own among them
  echo "$opt" >"$deps/stamp-libsdl2"
}

build_bullet() {
  # Bullet's own single-file builds of the three libraries the game links, single precision as
  # Debian's desktop package has it.
  src="$(fetch bullet 'bullet-3*')/src"
  echo "setup-web: building bullet for the web"
  mkdir -p "$deps/build-bullet" "$prefix/lib" "$prefix/include"
  local objs=()
  for unit in btLinearMathAll btBulletCollisionAll btBulletDynamicsAll; do
    em++ $opt -std=c++11 -Wno-macro-redefined -I"$src" -c "$src/$unit.cpp" -o "$deps/build-bullet/$unit.o" &
    objs+=("$deps/build-bullet/$unit.o")
  done
  wait
  rm -f "$prefix/lib/libBullet.a"
  emar rcs "$prefix/lib/libBullet.a" "${objs[@]}"
  rm -rf "$prefix/include/bullet"
  ln -s "$src" "$prefix/include/bullet"
  echo "$opt" >"$deps/stamp-bullet"
}

build_mixer() {
  local src
  src="$(fetch libsdl2-mixer 'libsdl2-mixer-2*')"
  # The game mixes its own voices and only opens the output through the mixer: WAV alone (the
  # other codecs' files compile to nothing without their MUSIC_ switches).
  compile_all sdl2_mixer "$prefix/lib/libSDL2_mixer.a" $opt -w -DMUSIC_WAV -I"$prefix/include/SDL2" \
    -I"$src/include" -I"$src/src" -I"$src/src/codecs" -- "$src"/src/*.c "$src"/src/codecs/*.c
  cp "$src/include/SDL_mixer.h" "$prefix/include/SDL2/"
  echo "$opt" >"$deps/stamp-libsdl2-mixer"
}

# The sources are fetched one after the other (apt-get source), the builds overlap.
built libsdl2 || fetch libsdl2 'libsdl2-2*' >/dev/null
built bullet || fetch bullet 'bullet-3*' >/dev/null
built libsdl2-mixer || fetch libsdl2-mixer 'libsdl2-mixer-2*' >/dev/null
built bullet || build_bullet &
bullet_job=$!
built libsdl2 || build_sdl2
built libsdl2-mixer || build_mixer
wait "$bullet_job" || { echo "setup-web: building bullet failed" >&2; exit 1; }
built bullet || { echo "setup-web: building bullet failed" >&2; exit 1; }

# GLM, nlohmann-json and stb come from the Debian -dev headers, through a folder of links to just
# those: the web compiler must not see the host's C library headers under /usr/include.
inc="$prefix/include"
mkdir -p "$inc"
for h in glm nlohmann stb; do
  [ -e "$inc/$h" ] || ln -s "/usr/include/$h" "$inc/$h"
done

# The browser test's driver (puppeteer-core, pinned by tests/web/package-lock.json).
if [ ! -d "$root/tests/web/node_modules/puppeteer-core" ]; then
  echo "setup-web: installing the browser test's packages (npm ci)"
  (cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error)
fi
