#!/usr/bin/env python3
"""The sounds for the page: every clip of the synthesiser's manifest as Ogg/Vorbis.

The desktop plays the WAV files the synthesiser writes; the page downloads its sounds, and as
WAV they are 28 MB (the ten music loops 26 MB of it). Vorbis keeps a clip's exact length, so a
clip lasts as long in the browser as on the desktop, and the game decodes it once on loading.

Usage: pack_audio.py OGGENC WAV_DIR OUT_DIR
"""
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys

# Quality 3: a clip of effects is a tenth of its WAV and keeps its attack.
QUALITY = "3"
# The music (the manifest's "music" clips, mono at half rate) at quality -1, about 20 kbit/s: ten
# loops of a minute and more weigh 1.5 MB instead of 2.9 MB, which keeps the page's first download
# under 4 MB; synthesised tones lose little at that rate.
MUSIC_QUALITY = "-1"


def main():
    oggenc, wav_dir, out_dir = sys.argv[1:4]
    with open(os.path.join(wav_dir, "manifest.json"), encoding="utf-8") as f:
        manifest = json.load(f)
    os.makedirs(out_dir, exist_ok=True)
    clips = [(clip["name"], MUSIC_QUALITY if clip.get("music") else QUALITY) for clip in manifest["clips"]]

    def encode(clip):
        name, quality = clip
        src = os.path.join(wav_dir, name + ".wav")
        dst = os.path.join(out_dir, name + ".ogg")
        tmp = dst + ".tmp"
        # --serial keeps the output the same from build to build.
        subprocess.run([oggenc, "--quiet", "--serial", "1", "-q", quality, "-o", tmp, src], check=True)
        os.replace(tmp, dst)
        stale = os.path.join(out_dir, name + ".wav")
        if os.path.exists(stale):
            os.remove(stale)

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        list(pool.map(encode, clips))
    # Written last: the manifest marks every clip as in place.
    shutil.copyfile(os.path.join(wav_dir, "manifest.json"), os.path.join(out_dir, "manifest.json"))


if __name__ == "__main__":
    main()
