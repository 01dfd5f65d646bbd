#!/usr/bin/env python3
"""Writes each later world's backdrop art by turning the hues of the first world's (the moon's violet dusk):
assets/sprites/background/world_N/{sky,mountains_far,hills_near}.svg for the worlds in WORLDS. Lightness and
saturation stay, so the pictures keep their depth; only the palette changes.

    python3 tools/gen_world_backdrops.py
"""
import colorsys
import pathlib
import re

BACKGROUND = pathlib.Path(__file__).resolve().parent.parent / "assets" / "sprites" / "background"
ART = ["sky.svg", "mountains_far.svg", "hills_near.svg"]
# world: (hue turn in degrees, saturation factor) — 2: a rust-red desert dusk, 3: an icy teal night.
WORLDS = {2: (115, 1.1), 3: (-95, 0.9)}


def turn(colour, degrees, saturation):
    r, g, b = (int(colour[i:i + 2], 16) / 255 for i in (1, 3, 5))
    h, l, s = colorsys.rgb_to_hls(r, g, b)
    r, g, b = colorsys.hls_to_rgb((h + degrees / 360) % 1, l, min(1.0, s * saturation))
    return "#%02x%02x%02x" % tuple(round(v * 255) for v in (r, g, b))


def main():
    for world, (degrees, saturation) in WORLDS.items():
        out = BACKGROUND / f"world_{world}"
        out.mkdir(exist_ok=True)
        for name in ART:
            text = (BACKGROUND / name).read_text(encoding="utf-8")
            text = re.sub(r"#[0-9a-fA-F]{6}\b", lambda m: turn(m.group(0), degrees, saturation), text)
            text = text.replace("-->", f"(World {world} palette, written by tools/gen_world_backdrops.py.) -->", 1)
            (out / name).write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
