#!/usr/bin/env python3
"""Writes data/models/crate.mdl: a small MDL2 model of a wooden crate, one unit on each side, standing on
z = 0 (MDL2 models are authored z up). Two meshes: the four sides ("crate_side.tga") and the lid and the
bottom ("crate_top.tga"), each face its own four vertices with the face normal, one UV set and white
vertex colours. Run by hand; the output is committed.

Usage: tools/make_crate_mdl2.py [output path]
"""

import os
import sys

sys.dont_write_bytecode = True  # nothing of the generator lands in the tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mdl2 import face, model_bytes  # noqa: E402

HALF = 0.5
HEIGHT = 1.0


def side_faces():
    x0, x1, y0, y1, z0, z1 = -HALF, HALF, -HALF, HALF, 0.0, HEIGHT
    return [
        face([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], (0.0, -1.0, 0.0)),
        face([(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)], (1.0, 0.0, 0.0)),
        face([(x1, y1, z0), (x0, y1, z0), (x0, y1, z1), (x1, y1, z1)], (0.0, 1.0, 0.0)),
        face([(x0, y1, z0), (x0, y0, z0), (x0, y0, z1), (x0, y1, z1)], (-1.0, 0.0, 0.0)),
    ]


def cap_faces():
    x0, x1, y0, y1, z0, z1 = -HALF, HALF, -HALF, HALF, 0.0, HEIGHT
    return [
        face([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], (0.0, 0.0, 1.0)),
        face([(x0, y1, z0), (x1, y1, z0), (x1, y0, z0), (x0, y0, z0)], (0.0, 0.0, -1.0)),
    ]


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "data", "models", "crate.mdl")
    data = model_bytes([("crate_side.tga", side_faces()), ("crate_top.tga", cap_faces())])
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
