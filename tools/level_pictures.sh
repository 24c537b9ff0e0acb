#!/usr/bin/env bash
# Takes the README's picture of each shipped level: the game in a window under Xvfb, on the first
# view of the level's camera tour (the vantage its designer chose to show it from), one screenshot
# shrunk to docs/levels/level_N.png.
#
#   tools/level_pictures.sh [BINARY] [LEVEL...]   (default: build/release/retrograde, every level_N)
#
# PICTURE_WIDTH (default 480) sets the width of the pictures, TOUR_SECONDS (default 0.3) how far
# into the tour the picture is taken.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
binary="${1:-$here/build/release/retrograde}"
shift || true
width="${PICTURE_WIDTH:-480}"
seconds="${TOUR_SECONDS:-0.3}"

if [ ! -x "$binary" ]; then
  echo "level_pictures: no game binary at $binary (make build first)" >&2
  exit 2
fi
levels=("$@")
if [ ${#levels[@]} -eq 0 ]; then
  for f in "$here"/assets/scenes/level_*.json; do levels+=("$(basename "$f" .json)"); done
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A fresh player who has everything unlocked, so no level opens on an unlock dialog, and whose
# camera stays where the tour puts it.
cat >"$work/preferences.json" <<'PREFS'
{"version": 1, "ints": {"CAMERA_RECENTER": 0, "TIME_REWIND_ENABLED": 1, "DOUBLE_JUMP_ENABLED": 1}, "floats": {}}
PREFS

mkdir -p "$here/docs/levels"
for level in "${levels[@]}"; do
  case "$level" in
    level_[0-9]*) ;;
    *) echo "level_pictures: \"$level\" is not a level scene (level_N)" >&2; exit 2 ;;
  esac
  shot="$work/$level.png"
  xvfb-run -a -s "-screen 0 1280x720x24" "$binary" --scene "$level" --data-dir "$work" \
    --seconds "$seconds" --screenshot "$shot" >"$work/$level.log" 2>&1 || {
    echo "level_pictures: $level did not run:" >&2
    tail -5 "$work/$level.log" >&2
    exit 1
  }
  python3 "$here/tools/shrink_png.py" "$shot" "$here/docs/levels/$level.png" "$width"
  echo "docs/levels/$level.png ($(($(stat -c %s "$here/docs/levels/$level.png") / 1024)) KB)"
done
