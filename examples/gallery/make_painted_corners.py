#!/usr/bin/python3
"""Writes painted-corners.json beside this file: the blink scene (blink.json) with the node's
weights painted off at the lids' corners, as a rigger fades the lids into the skin there. A
vertex of the demo's lids (examples/demo/lids.obj) keeps weight 1 within 45 degrees of latitude
of the lid's middle, fades smoothly to 0 at 80 degrees and stays at 0 beyond. Only the painted
vertices get a key: an unpainted one reads 1."""
import json
import math
import re
from pathlib import Path

EYE_CENTRE_X = 3.2
LID_RADIUS = 1.27
FULL, NONE = 45.0, 80.0  # degrees of latitude: weight 1 within, 0 beyond

here = Path(__file__).resolve().parent


def weight(x):
    latitude = abs(math.degrees(math.asin(max(-1.0, min(1.0, (x - EYE_CENTRE_X) / LID_RADIUS)))))
    t = min(1.0, max(0.0, (latitude - FULL) / (NONE - FULL)))
    return 1.0 - t * t * (3.0 - 2.0 * t)


xs = [float(line.split()[1]) for line in (here / "../demo/lids.obj").read_text().splitlines()
      if line.startswith("v ")]
scene = json.loads((here / "blink.json").read_text())
for vertex, x in enumerate(xs):
    w = round(weight(x), 3)
    if w != 1.0:
        scene["setAttr"][f"weightList[0].weights[{vertex}]"] = w
scene["frames"] = scene["frames"][:4]
# Laid out as the other gallery scenes: a list of numbers on one line.
text = re.sub(r"\[\s*([-0-9.,\s]+?)\s*\]", lambda m: "[" + re.sub(r",\s+", ", ", m.group(1)) + "]",
              json.dumps(scene, indent=2))
(here / "painted-corners.json").write_text(text + "\n")
