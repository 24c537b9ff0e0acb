#!/usr/bin/env bash
# Takes the README's picture of the character's figure in its moves: the figure_poses scene in a
# window under Xvfb, one screenshot shrunk to docs/figure_poses.png.
#
#   tools/figure_pictures.sh [BINARY]   (default: build/release/retrograde)
#
# PICTURE_WIDTH (default 720) sets the width of the picture.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
binary="${1:-$here/build/release/retrograde}"
width="${PICTURE_WIDTH:-720}"

if [ ! -x "$binary" ]; then
  echo "figure_pictures: no game binary at $binary (make build first)" >&2
  exit 2
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$here/docs"
xvfb-run -a -s "-screen 0 1280x720x24" "$binary" --scene figure_poses --data-dir "$work" \
  --seconds 0.5 --screenshot "$work/figure_poses.png" >"$work/run.log" 2>&1 || {
  echo "figure_pictures: figure_poses did not run:" >&2
  tail -5 "$work/run.log" >&2
  exit 1
}
python3 "$here/tools/shrink_png.py" "$work/figure_poses.png" "$here/docs/figure_poses.png" "$width"
echo "docs/figure_poses.png ($(($(stat -c %s "$here/docs/figure_poses.png") / 1024)) KB)"
