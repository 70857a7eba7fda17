"""The MDL2 static-model writer the model generators share: faces of four corners, boxes and roofs made of
them, meshes of one texture each, and the file as the engine reads it (32-bit little-endian, models
authored z up)."""

import struct

UVS = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]


def face(corners, normal, uvs=None):
    """Four corners (counter-clockwise seen from outside), their normal and UVs, two triangles."""
    return corners, [normal] * 4, uvs or UVS, [0, 1, 2, 0, 2, 3]


def box(x0, y0, z0, x1, y1, z1, bottom=False, repeat=1.0):
    """The faces of an axis-aligned box: four sides and the top (and the bottom when asked). UVs repeat
    once per `repeat` units along each face, so long planks and walls keep their grain's size."""
    def uv(w, h):
        return [(0.0, 0.0), (w / repeat, 0.0), (w / repeat, h / repeat), (0.0, h / repeat)]
    dx, dy, dz = x1 - x0, y1 - y0, z1 - z0
    faces = [
        face([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], (0.0, -1.0, 0.0), uv(dx, dz)),
        face([(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)], (1.0, 0.0, 0.0), uv(dy, dz)),
        face([(x1, y1, z0), (x0, y1, z0), (x0, y1, z1), (x1, y1, z1)], (0.0, 1.0, 0.0), uv(dx, dz)),
        face([(x0, y1, z0), (x0, y0, z0), (x0, y0, z1), (x0, y1, z1)], (-1.0, 0.0, 0.0), uv(dy, dz)),
        face([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], (0.0, 0.0, 1.0), uv(dx, dy)),
    ]
    if bottom:
        faces.append(face([(x0, y1, z0), (x1, y1, z0), (x1, y0, z0), (x0, y0, z0)], (0.0, 0.0, -1.0), uv(dx, dy)))
    return faces


def gable_roof(x0, y0, x1, y1, z0, ridge):
    """A roof of two slopes over the box x0..x1, y0..y1 whose eaves stand at z0 and ridge (along x) at z0 +
    ridge; the two gable ends close it."""
    ym = (y0 + y1) / 2
    half = (y1 - y0) / 2
    length = (half * half + ridge * ridge) ** 0.5
    ny, nz = ridge / length, half / length
    top = z0 + ridge
    return [
        face([(x0, y0, z0), (x1, y0, z0), (x1, ym, top), (x0, ym, top)], (0.0, -ny, nz)),
        face([(x1, y1, z0), (x0, y1, z0), (x0, ym, top), (x1, ym, top)], (0.0, ny, nz)),
        # Each gable end as a quad whose last two corners meet at the ridge.
        face([(x0, y1, z0), (x0, y0, z0), (x0, ym, top), (x0, ym, top)], (-1.0, 0.0, 0.0)),
        face([(x1, y0, z0), (x1, y1, z0), (x1, ym, top), (x1, ym, top)], (1.0, 0.0, 0.0)),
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


def model_bytes(meshes):
    """meshes: (texture name, faces) pairs; the file with the bounds of them all."""
    records = [mesh_record(name, faces) for name, faces in meshes]
    points = [p for _, faces in meshes for corners, _, _, _ in faces for p in corners]
    lo = [min(p[k] for p in points) for k in range(3)]
    hi = [max(p[k] for p in points) for k in range(3)]
    return b"MDL2" + struct.pack("<3f", *lo) + struct.pack("<3f", *hi) + struct.pack("<i", len(records)) + \
        b"".join(records)
