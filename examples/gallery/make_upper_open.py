#!/usr/bin/python3
"""Writes upper_open.obj beside this file: the demo's lids (examples/demo/lids.obj) with the
upper lid opened wide, its margin raised from 38 to 58 degrees of sweep about the eye's
left-right axis, the outer edge kept. The gallery's opposite-mesh scene blends toward it.

The shell is built as the demo rig builds its lids (centimetres, object space of the head),
so every other vertex matches lids.obj to the bit; the script checks that before writing."""
import math
from pathlib import Path

import numpy as np

EYE_CENTRE = (3.2, 1.5, 0.8)
LID_RADIUS = 1.27
COLUMNS, ROWS, WIDTH = 33, 11, 86.0
LOWER = (-30.0, -92.0)  # margin and outer edge, degrees of sweep up from straight ahead
UPPER = (38.0, 98.0)
UPPER_OPEN_MARGIN = 58.0


def lid_point(latitude, sweep):
    lat, phi = math.radians(latitude), math.radians(sweep)
    # In double precision, then stored in single precision as the demo and the host do.
    return np.array([EYE_CENTRE[0] + LID_RADIUS * math.sin(lat),
                     EYE_CENTRE[1] + LID_RADIUS * math.cos(lat) * math.sin(phi),
                     EYE_CENTRE[2] + LID_RADIUS * math.cos(lat) * math.cos(phi)], dtype=np.float32)


def shell(upper_margin):
    points = []
    for margin, edge in (LOWER, (upper_margin, UPPER[1])):
        for row in range(ROWS):
            t = row / (ROWS - 1)
            sweep = margin + (edge - margin) * t
            for column in range(COLUMNS):
                points.append(lid_point(-WIDTH + 2.0 * WIDTH * column / (COLUMNS - 1), sweep))
    return points


def read_obj(path):
    points, faces = [], []
    for line in path.read_text().splitlines():
        words = line.split()
        if words and words[0] == "v":
            points.append(np.array([float(w) for w in words[1:4]], dtype=np.float32))
        elif words and words[0] == "f":
            faces.append(words[1:])
    return points, faces


here = Path(__file__).resolve().parent
base, faces = read_obj(here.parent / "demo" / "lids.obj")
if any((a != b).any() for a, b in zip(shell(UPPER[0]), base)) or len(base) != 2 * ROWS * COLUMNS:
    raise SystemExit("examples/demo/lids.obj is no longer the shell this script builds: update it")

with open(here / "upper_open.obj", "w") as out:
    out.write("# lidmorph gallery: upper_open.obj, the demo's lids with the upper lid opened wide\n")
    for p in shell(UPPER_OPEN_MARGIN):
        # The shortest text that reads back as the stored single-precision value.
        out.write("v " + " ".join(np.format_float_positional(c, unique=True, trim="-") for c in p) + "\n")
    for face in faces:
        out.write("f " + " ".join(face) + "\n")
