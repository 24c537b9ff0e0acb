#!/usr/bin/env python3
"""Compares two screenshots of the game, as taken before and after a change to the renderer.

    picture_diff.py BEFORE.png AFTER.png [DIFF.png]

Prints the mean difference of the colour channels (0 to 255) and the share of pixels whose colour
moved by more than a few levels in any channel; with DIFF.png, also writes a picture of where they
differ (bright where most). Exit status 1 when the pictures differ beyond the tolerance (mean above
1.0 or more than 1% of the pixels changed), 2 when they cannot be compared.

A picture drawn by another route through the renderer (culled, sorted, instanced) differs by the
rounding of its arithmetic: a level or two here and there, and a pixel or so along edges where two
surfaces meet at the same depth. Anything more is a change of the picture.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shrink_png import read_png, write_png  # noqa: E402

CHANGED = 8          # channel levels a pixel may move by before it counts as changed
MAX_MEAN = 1.0       # mean channel difference allowed
MAX_CHANGED = 0.01   # share of changed pixels allowed


def main():
    if len(sys.argv) not in (3, 4):
        print("usage: picture_diff.py BEFORE.png AFTER.png [DIFF.png]", file=sys.stderr)
        return 2
    w1, h1, c1, rows1 = read_png(sys.argv[1])
    w2, h2, c2, rows2 = read_png(sys.argv[2])
    if (w1, h1) != (w2, h2):
        print(f"picture_diff: {w1}x{h1} against {w2}x{h2}: not the same size", file=sys.stderr)
        return 2
    total = changed = 0
    diff_rows = []
    for r1, r2 in zip(rows1, rows2):
        line = bytearray()
        for x in range(w1):
            d = [abs(r1[x * c1 + ch] - r2[x * c2 + ch]) for ch in range(3)]
            total += d[0] + d[1] + d[2]
            worst = max(d)
            if worst > CHANGED:
                changed += 1
            v = min(255, worst * 8)
            line += bytes((v, v, v))
        diff_rows.append(line)
    mean = total / (w1 * h1 * 3)
    share = changed / (w1 * h1)
    same = mean <= MAX_MEAN and share <= MAX_CHANGED
    print(f"mean difference {mean:.3f}, changed pixels {100 * share:.3f}% ({changed}): "
          f"{'the same' if same else 'DIFFERENT'}")
    if len(sys.argv) == 4:
        write_png(sys.argv[3], w1, h1, diff_rows)
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
