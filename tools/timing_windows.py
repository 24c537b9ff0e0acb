#!/usr/bin/env python3
"""How much leeway each action of a level's recorded run has: every action moved on its own,
earlier and later in steps, until the run no longer clears the level (a press moves with its
release, and an action may pass its neighbours).

The game runs headless at 60 frames a second, with the preferences a player has on reaching the
level (the rewind after level 1, the double jump after level 3, the camera left where it is
turned). For each action (up to the clear) it prints how far it may come earlier and later and
still clear, up to --reach; the smallest window of the run is the figure a level's designer
quotes. Actions after the clear are left out.

Usage: tools/timing_windows.py GAME LEVEL SCRIPT [--step 0.025] [--reach 0.3]
  e.g. tools/timing_windows.py build/release/retrograde level_1 tests/scenarios/level_1_clear.json
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

FRAME = 1.0 / 60.0


def stamp(action):
    return action["time"] if "time" in action else action["frame"] * FRAME


def clears(game, level, actions, seconds, work):
    """The time of the clear, or None."""
    script = os.path.join(work, "script.json")
    trace = os.path.join(work, "trace.jsonl")
    with open(script, "w", encoding="utf-8") as f:
        json.dump(actions, f)
    subprocess.run([game, "--headless", "--scene", level, "--data-dir", work, "--input-script", script,
                    "--trace", trace, "--seconds", str(seconds)],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    with open(trace, encoding="utf-8") as f:
        for line in f:
            entry = json.loads(line)
            if entry.get("event") in ("PLAYER_IS_DEAD", "EVENT_ON_RAN_OUT_OF_TIME"):
                return None
            if entry.get("event") == "ON_LEVEL_CLEARED":
                return entry["time"]
    return None


# An action that goes down, and what lets it go: a press and its release move as one.
PAIRS = {"press": "release", "key_down": "key_up", "pointer_down": "pointer_up"}


def group(actions, index):
    """The indices that move together with action `index`: itself, and its release if it presses."""
    a = actions[index]
    for down, up in PAIRS.items():
        if down in a:
            for j in range(index + 1, len(actions)):
                if actions[j].get(up) == a[down]:
                    return [index, j]
    return [index]


def moved(actions, indices, shift):
    """The actions with those of `indices` moved by `shift` seconds, in time order again."""
    out = []
    for i, a in enumerate(actions):
        b = dict(a)
        t = stamp(a) + (shift if i in indices else 0.0)
        b.pop("frame", None)
        b["time"] = max(FRAME, round(t, 4))
        out.append(b)
    return sorted(out, key=lambda b: b["time"])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("game")
    parser.add_argument("level")
    parser.add_argument("script")
    parser.add_argument("--step", type=float, default=0.025)
    parser.add_argument("--reach", type=float, default=0.3)
    args = parser.parse_args()
    index = int(args.level.split("_")[-1]) if args.level.startswith("level_") else 0
    with open(args.script, encoding="utf-8") as f:
        actions = json.load(f)
    with tempfile.TemporaryDirectory() as work:
        ints = {"CAMERA_RECENTER": 0}
        if index >= 2:
            ints["TIME_REWIND_ENABLED"] = 1
        if index >= 4:
            ints["DOUBLE_JUMP_ENABLED"] = 1
        with open(os.path.join(work, "preferences.json"), "w", encoding="utf-8") as f:
            json.dump({"version": 1, "ints": ints, "floats": {}}, f)
        cleared = clears(args.game, args.level, actions, 180, work)
        if cleared is None:
            sys.exit(f"{args.script}: the recorded run does not clear {args.level}")
        print(f"{args.level}: the recorded run clears at {cleared:.2f} s")
        seconds = cleared + 20
        smallest = None
        steps = int(round(args.reach / args.step))
        releases = set()
        for i, action in enumerate(actions):
            if stamp(action) >= cleared:
                break
            if i in releases:
                continue
            together = group(actions, i)
            releases.update(together[1:])
            window = []
            for sign in (-1, 1):
                leeway = 0.0
                for k in range(1, steps + 1):
                    shifted = moved(actions, together, sign * k * args.step)
                    if clears(args.game, args.level, shifted, seconds, work) is None:
                        break
                    leeway = k * args.step
                window.append(leeway)
            what = {k: v for k, v in action.items() if k not in ("frame", "time", "comment")}
            print(f"  {stamp(action):7.2f} s  {json.dumps(what):48s} -{window[0]:.3f} / +{window[1]:.3f} s")
            low = min(window)
            if smallest is None or low < smallest[0]:
                smallest = (low, stamp(action), what)
        if smallest:
            print(f"smallest leeway: {smallest[0]:.3f} s, the action at {smallest[1]:.2f} s {json.dumps(smallest[2])}"
                  f" (searched to {args.reach} s in steps of {args.step} s)")


if __name__ == "__main__":
    main()
