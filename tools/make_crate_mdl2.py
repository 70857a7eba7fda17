#!/usr/bin/env python3
"""Writes data/models/crate.mdl: a small MDL2 model of a wooden crate, one unit on each side, standing on
z = 0 (MDL2 models are authored z up). Two meshes: the four sides ("crate_side.tga") and the lid and the
bottom ("crate_top.tga"), each face its own four vertices with the face normal, one UV set and white
vertex colours. Run by hand; the output is committed.

Usage: tools/make_crate_mdl2.py [output path]
"""

import os
import struct
import sys

HALF = 0.5
HEIGHT = 1.0


def face(corners, normal):
    """Four corners (counter-clockwise seen from outside), their normal and UVs, two triangles."""
    uvs = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
    return corners, [normal] * 4, uvs, [0, 1, 2, 0, 2, 3]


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


def mesh_record(name, faces):
    positions, normals, uvs, indices = [], [], [], []
    for corners, face_normals, face_uvs, face_indices in faces:
        base = len(positions)
        positions += corners
        normals += face_normals
        uvs += face_uvs
        indices += [base + i for i in face_indices]
    units = [ord(c) for c in name][:64]
    out = struct.pack("<64H", *(units + [0] * (64 - len(units))))
    lo = [min(p[k] for p in positions) for k in range(3)]
    hi = [max(p[k] for p in positions) for k in range(3)]
    out += struct.pack("<3f", *lo) + struct.pack("<3f", *hi)
    out += struct.pack("<4i", len(positions), len(indices), 1, 1)
    for p in positions:
        out += struct.pack("<3f", *p)
    for n in normals:
        out += struct.pack("<3f", *n)
    for u, v in uvs:
        out += struct.pack("<2f", u, v)
    out += struct.pack("<%dI" % len(positions), *([0xFFFFFFFF] * len(positions)))
    out += struct.pack("<%di" % len(indices), *indices)
    return out


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "data", "models", "crate.mdl")
    meshes = [mesh_record("crate_side.tga", side_faces()), mesh_record("crate_top.tga", cap_faces())]
    data = b"MDL2" + struct.pack("<3f", -HALF, -HALF, 0.0) + struct.pack("<3f", HALF, HALF, HEIGHT)
    data += struct.pack("<i", len(meshes)) + b"".join(meshes)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
