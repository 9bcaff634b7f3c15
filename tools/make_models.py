#!/usr/bin/env python3
"""Writes the game's figures as glTF 2.0 binaries (.glb) from short JSON descriptions.

    python3 tools/make_models.py                       # every assets/models/src/*.json -> assets/models/
    python3 tools/make_models.py --out DIR a.json ...  # the named descriptions into DIR

A file is rewritten only when its bytes change. The build runs this whenever a description or
this script changes; the .glb files are kept in the tree too, so a run without the build step
finds them.

Description format (one JSON object per figure, assets/models/src/<name>.json -> <name>.glb)
---------------------------------------------------------------------------------------------
Units: metres, seconds, degrees. Axes as in the engine: Y up, Z forward (the figure faces +Z),
X right (the figure's own right), left-handed. Rotations are Euler angles [x, y, z] in degrees,
applied Z first, then X, then Y (as engine::Quat::Euler). Colours are "#RRGGBB", "#RRGGBBAA"
or [r, g, b(, a)] in 0..1, as they should look (sRGB). The file is converted to glTF's own
frame (right-handed, -X right) and linear colours on the way out, and back by the loader.

  "name"          the figure's name (defaults to the file name)
  "size"          [x, y, z]: its rough extent, stored in the file's extras for reference
  "defaultState"  the clip the figure starts in (default "idle", else the first clip)
  "materials"     {name: colour} or {name: {"color": c, "alpha": 0..1, "emission": c}}
                  alpha below 1 draws the material as transparent.
  "variants"      {variant: {material: colour or {...}}}: colour variants. Each override becomes
                  a material "<material>@<variant>", mapped with KHR_materials_variants; the
                  game picks one by name (Model::Instantiate(name, parent, "dark")).
  "joints"        the hierarchy that moves, parents before children:
                  {"name", "parent" (a joint; omitted: a root), "position" [x, y, z] relative to
                  the parent, "rotation" [x, y, z] (default 0), "mirror": "<name>"}.
  "parts"         what is drawn, each one node of the file:
                  {"name", "joint" (omitted: at the figure's root), "shape" (Cube, Sphere,
                  Capsule, Cylinder, Cone: the engine's primitives, each filling the box of its
                  size centred on the part; Capsule, Cylinder and Cone run along Y, the cone's tip
                  up), "size" [x, y, z], "position" [x, y, z] relative to the joint, "rotation",
                  "material", "mirror": "<name>"}.
                  "mirror" adds a copy on the other side (X negated, rotation [x, -y, -z]) under
                  that name; a copy of a part on a mirrored joint hangs on the joint's copy.
  "clips"         [{"name" (the animator state it plays for), "length" seconds, "loop" (default
                  true), "interpolation" "linear" (default) or "step",
                  "events": [{"time": 0..1 (share of the length), "name": "EventX"}],
                  "tracks": {joint: [{"t": seconds, "rotation": [x, y, z], "position": [x, y, z],
                  "scale": [x, y, z]}, ...]}}].
                  Keys are relative to the joint's rest pose: rotation turns the joint in its own
                  axes after its rest rotation, position is added to its rest position, scale
                  multiplies its rest scale. A key may set any of the three; each is a channel of
                  its own. Every channel is closed at 0 and at the length: a looping clip ends on
                  its first key, a clip that does not loop holds its last one.

Names of joints and parts must be unique within a figure: the game finds nodes by name.

Figures that share a skeleton share a base description:

  "base"          a path, relative to this file, of a description this one builds on (a base may
                  have its own base). Materials and variants are merged by name (a variant here
                  replaces the base's variant of the same name); joints, parts and clips are merged
                  by name: one of the same name replaces the base's in its place, new ones follow.
                  "size" and "defaultState" here win; "name" is never taken from the base.
  "remove"        names of the base's joints, parts or clips to leave out.
Bases live in src/base/: only src/*.json become figures.
"""

import argparse
import json
import math
import os
import struct
import sys

SHAPES = ("Cube", "Sphere", "Capsule", "Cylinder", "Cone")
SEGMENTS = 16  # around round shapes: the engine draws its own primitives, this is for other viewers


class DescriptionError(Exception):
    pass


# --- small maths -------------------------------------------------------------------------------

def quat_mul(a, b):
    aw, ax, ay, az = a
    bw, bx, by, bz = b
    return (aw * bw - ax * bx - ay * by - az * bz,
            aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw)


def angle_axis(deg, axis):
    h = math.radians(deg) * 0.5
    s = math.sin(h)
    return (math.cos(h), axis[0] * s, axis[1] * s, axis[2] * s)


def euler(e):
    """Engine Euler angles (degrees) to a quaternion (w, x, y, z): Z, then X, then Y."""
    qx = angle_axis(e[0], (1, 0, 0))
    qy = angle_axis(e[1], (0, 1, 0))
    qz = angle_axis(e[2], (0, 0, 1))
    return quat_mul(quat_mul(qy, qx), qz)


def srgb_to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def normalize(v):
    n = math.sqrt(sum(x * x for x in v))
    return tuple(x / n for x in v) if n > 1e-12 else (0.0, 1.0, 0.0)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


# To glTF's frame: X mirrored.
def gl_vec(v):
    return [-v[0], v[1], v[2]]


def gl_quat(q):
    w, x, y, z = q
    return [x, -y, -z, w]  # glTF order x, y, z, w


# --- the primitives, as the engine builds them (unit box, then scaled) ---------------------------

class Mesh:
    def __init__(self):
        self.pos, self.nrm, self.idx = [], [], []

    def add(self, p, n):
        self.pos.append(tuple(p))
        self.nrm.append(normalize(n))
        return len(self.pos) - 1

    def tri(self, a, b, c):
        pa, pb, pc = self.pos[a], self.pos[b], self.pos[c]
        face = cross(sub(pb, pa), sub(pc, pa))
        if dot(face, face) < 1e-14:
            return
        n = tuple(x + y + z for x, y, z in zip(self.nrm[a], self.nrm[b], self.nrm[c]))
        if dot(face, n) < 0:  # wind so cross(b - a, c - a) points out, as the engine does
            b, c = c, b
        self.idx += [a, b, c]

    def quad(self, a, b, c, d):
        self.tri(a, b, c)
        self.tri(a, c, d)

    def revolve(self, profile, segments=SEGMENTS):
        base, cols = len(self.pos), segments + 1
        for r, y, nr, ny in profile:
            for s in range(segments + 1):
                a = s / segments * 2 * math.pi
                c, sn = math.cos(a), math.sin(a)
                self.add((c * r, y, sn * r), (c * nr, ny, sn * nr))
        for r in range(len(profile) - 1):
            for s in range(segments):
                i0 = base + r * cols + s
                j0 = i0 + cols
                self.quad(i0, i0 + 1, j0 + 1, j0)

    def disc(self, y, radius, facing, segments=SEGMENTS):
        n = (0, facing, 0)
        centre = self.add((0, y, 0), n)
        first = len(self.pos)
        for s in range(segments + 1):
            a = s / segments * 2 * math.pi
            self.add((math.cos(a) * radius, y, math.sin(a) * radius), n)
        for s in range(segments):
            self.tri(centre, first + s, first + s + 1)

    def scaled(self, scale):
        """Positions times `scale` per axis; normals follow the inverse scale."""
        out = Mesh()
        out.pos = [tuple(p[i] * scale[i] for i in range(3)) for p in self.pos]
        out.nrm = [normalize(tuple(n[i] / scale[i] for i in range(3))) for n in self.nrm]
        out.idx = list(self.idx)
        return out


def build_shape(shape, size):
    m = Mesh()
    fit = (1.0, 1.0, 1.0)
    if shape == "Cube":
        faces = [((0, 0, -1), (0, 1, 0)), ((0, 0, 1), (0, 1, 0)), ((1, 0, 0), (0, 1, 0)),
                 ((-1, 0, 0), (0, 1, 0)), ((0, 1, 0), (0, 0, 1)), ((0, -1, 0), (0, 0, -1))]
        for n, up in faces:
            right = cross(n, up)
            c = tuple(x * 0.5 for x in n)
            corner = lambda sr, su: tuple(c[i] + right[i] * sr * 0.5 + up[i] * su * 0.5 for i in range(3))
            bl, tl = m.add(corner(-1, -1), n), m.add(corner(-1, 1), n)
            tr, br = m.add(corner(1, 1), n), m.add(corner(1, -1), n)
            m.quad(bl, tl, tr, br)
    elif shape == "Sphere":
        rings = SEGMENTS // 2
        prof = []
        for r in range(rings + 1):
            a = -0.5 * math.pi + r / rings * math.pi
            prof.append((0.5 * math.cos(a), 0.5 * math.sin(a), math.cos(a), math.sin(a)))
        m.revolve(prof)
    elif shape == "Capsule":
        across = max(abs(size[0]), abs(size[2]))
        aspect = max(1.0, abs(size[1]) / across) if across > 1e-6 else 1.0
        half, cap, rings = aspect * 0.5, aspect * 0.5 - 0.5, SEGMENTS // 4
        prof = []
        for r in range(rings + 1):
            a = -0.5 * math.pi + r / rings * 0.5 * math.pi
            prof.append((0.5 * math.cos(a), -cap + 0.5 * math.sin(a), math.cos(a), math.sin(a)))
        for r in range(rings + 1):
            a = r / rings * 0.5 * math.pi
            prof.append((0.5 * math.cos(a), cap + 0.5 * math.sin(a), math.cos(a), math.sin(a)))
        m.revolve(prof)
        fit = (1.0, 0.5 / half, 1.0)
    elif shape == "Cylinder":
        m.revolve([(0.5, -0.5, 1, 0), (0.5, 0.5, 1, 0)])
        m.disc(0.5, 0.5, 1.0)
        m.disc(-0.5, 0.5, -1.0)
    elif shape == "Cone":
        m.revolve([(0.5, -0.5, 1.0, 0.5), (0.0, 0.5, 1.0, 0.5)])
        m.disc(-0.5, 0.5, -1.0)
    return m.scaled(tuple(size[i] * fit[i] for i in range(3)))


# --- reading a description ---------------------------------------------------------------------

def vec(v, where, n=3, default=None):
    if v is None:
        if default is None:
            raise DescriptionError(f"{where}: missing")
        return list(default)
    if not isinstance(v, list) or len(v) != n or not all(isinstance(x, (int, float)) and math.isfinite(x) for x in v):
        raise DescriptionError(f"{where}: expected {n} numbers, got {json.dumps(v)}")
    return [float(x) for x in v]


def colour(c, where):
    if isinstance(c, str):
        h = c.lstrip("#")
        if len(h) not in (6, 8) or any(ch not in "0123456789abcdefABCDEF" for ch in h):
            raise DescriptionError(f"{where}: '{c}' is not #RRGGBB or #RRGGBBAA")
        vals = [int(h[i:i + 2], 16) / 255.0 for i in range(0, len(h), 2)]
        return vals + [1.0] if len(vals) == 3 else vals
    if isinstance(c, list) and len(c) in (3, 4):
        vals = vec(c, where, len(c))
        if any(x < 0 or x > 1 for x in vals):
            raise DescriptionError(f"{where}: colour channels run from 0 to 1")
        return vals + [1.0] if len(vals) == 3 else vals
    raise DescriptionError(f"{where}: not a colour: {json.dumps(c)}")


def material(spec, where, base=None):
    m = dict(base) if base else {"color": [1, 1, 1, 1], "emission": None}
    if isinstance(spec, (str, list)):
        m["color"] = colour(spec, where)
        return m
    if not isinstance(spec, dict):
        raise DescriptionError(f"{where}: a material is a colour or an object")
    if "color" in spec:
        m["color"] = colour(spec["color"], where + ".color")
    if "alpha" in spec:
        a = spec["alpha"]
        if not isinstance(a, (int, float)) or not 0 <= a <= 1:
            raise DescriptionError(f"{where}.alpha: 0 to 1")
        m["color"] = m["color"][:3] + [float(a)]
    if "emission" in spec:
        m["emission"] = colour(spec["emission"], where + ".emission")[:3]
    return m


def mirrored_rotation(r):
    return [r[0], -r[1], -r[2]]


def read(desc, path):
    name = desc.get("name") or os.path.splitext(os.path.basename(path))[0]
    fig = {"name": name, "size": desc.get("size"), "defaultState": desc.get("defaultState")}
    if fig["size"] is not None:
        fig["size"] = vec(fig["size"], "size")

    mats = desc.get("materials", {})
    if not isinstance(mats, dict) or not mats:
        raise DescriptionError("materials: at least one, as {name: colour}")
    fig["materials"] = {k: material(v, f"materials.{k}") for k, v in mats.items()}

    fig["variants"] = {}
    for vname, overrides in (desc.get("variants") or {}).items():
        if not isinstance(overrides, dict):
            raise DescriptionError(f"variants.{vname}: {{material: colour}}")
        for mname in overrides:
            if mname not in fig["materials"]:
                raise DescriptionError(f"variants.{vname}: no material '{mname}'")
        fig["variants"][vname] = {m: material(c, f"variants.{vname}.{m}", fig["materials"][m])
                                  for m, c in overrides.items()}

    names = set()

    def claim(n, where):
        if not isinstance(n, str) or not n:
            raise DescriptionError(f"{where}: needs a name")
        if n in names:
            raise DescriptionError(f"{where}: the name '{n}' is used twice")
        names.add(n)

    joints, mirror_of = [], {}
    for i, j in enumerate(desc.get("joints", [])):
        where = f"joints[{i}]"
        claim(j.get("name"), where)
        parent = j.get("parent")
        if parent is not None and parent not in {x["name"] for x in joints}:
            raise DescriptionError(f"{where} '{j['name']}': parent '{parent}' is not an earlier joint")
        jt = {"name": j["name"], "parent": parent, "position": vec(j.get("position"), where + ".position", 3, [0, 0, 0]),
              "rotation": vec(j.get("rotation"), where + ".rotation", 3, [0, 0, 0])}
        joints.append(jt)
        if j.get("mirror"):
            claim(j["mirror"], where + ".mirror")
            mirror_of[jt["name"]] = j["mirror"]
            mp = mirror_of.get(parent, parent)
            joints.append({"name": j["mirror"], "parent": mp,
                           "position": [-jt["position"][0]] + jt["position"][1:],
                           "rotation": mirrored_rotation(jt["rotation"])})
    fig["joints"] = joints
    joint_names = {j["name"] for j in joints}

    parts = []
    for i, p in enumerate(desc.get("parts", [])):
        where = f"parts[{i}]"
        claim(p.get("name"), where)
        shape = p.get("shape")
        if shape not in SHAPES:
            raise DescriptionError(f"{where} '{p['name']}': shape is one of {', '.join(SHAPES)}")
        joint = p.get("joint")
        if joint is not None and joint not in joint_names:
            raise DescriptionError(f"{where} '{p['name']}': no joint '{joint}'")
        mat = p.get("material")
        if mat not in fig["materials"]:
            raise DescriptionError(f"{where} '{p['name']}': no material '{mat}'")
        size = vec(p.get("size"), where + ".size")
        if any(s <= 0 for s in size):
            raise DescriptionError(f"{where} '{p['name']}': sizes are positive")
        part = {"name": p["name"], "joint": joint, "shape": shape, "size": size, "material": mat,
                "position": vec(p.get("position"), where + ".position", 3, [0, 0, 0]),
                "rotation": vec(p.get("rotation"), where + ".rotation", 3, [0, 0, 0])}
        parts.append(part)
        if p.get("mirror"):
            claim(p["mirror"], where + ".mirror")
            parts.append(dict(part, name=p["mirror"], joint=mirror_of.get(joint, joint),
                              position=[-part["position"][0]] + part["position"][1:],
                              rotation=mirrored_rotation(part["rotation"])))
    if not parts:
        raise DescriptionError("parts: a figure draws at least one part")
    fig["parts"] = parts

    clips, clip_names = [], set()
    for i, c in enumerate(desc.get("clips", [])):
        where = f"clips[{i}]"
        cname = c.get("name")
        if not isinstance(cname, str) or not cname or cname in clip_names:
            raise DescriptionError(f"{where}: needs a name of its own")
        clip_names.add(cname)
        where = f"clips '{cname}'"
        length = c.get("length")
        if not isinstance(length, (int, float)) or not length > 0:
            raise DescriptionError(f"{where}: length in seconds, above 0")
        interp = c.get("interpolation", "linear")
        if interp not in ("linear", "step"):
            raise DescriptionError(f"{where}: interpolation is linear or step")
        events = []
        for e in c.get("events", []):
            if not isinstance(e, dict) or not isinstance(e.get("name"), str) or \
                    not isinstance(e.get("time"), (int, float)) or not 0 <= e["time"] <= 1:
                raise DescriptionError(f"{where}: an event is {{\"time\": 0..1, \"name\": \"...\"}}")
            events.append({"time": float(e["time"]), "name": e["name"]})
        tracks = {}
        for jname, keys in (c.get("tracks") or {}).items():
            if jname not in joint_names:
                raise DescriptionError(f"{where}: no joint '{jname}' to move")
            if not isinstance(keys, list) or not keys:
                raise DescriptionError(f"{where}.{jname}: a list of keys")
            last = -1.0
            for k, key in enumerate(keys):
                t = key.get("t") if isinstance(key, dict) else None
                if not isinstance(t, (int, float)) or t < 0 or t > length + 1e-9 or t <= last:
                    raise DescriptionError(f"{where}.{jname}[{k}]: t rises from 0 to the length")
                last = t
                for prop in key:
                    if prop not in ("t", "rotation", "position", "scale"):
                        raise DescriptionError(f"{where}.{jname}[{k}]: unknown '{prop}'")
                    if prop != "t":
                        vec(key[prop], f"{where}.{jname}[{k}].{prop}")
            tracks[jname] = keys
        clips.append({"name": cname, "length": float(length), "loop": bool(c.get("loop", True)),
                      "interpolation": interp, "events": events, "tracks": tracks})
    fig["clips"] = clips
    return fig


def resolve(desc, path, seen=()):
    """The description with its base (and the base's bases) merged in."""
    base = desc.get("base")
    if base is None:
        return desc
    if not isinstance(base, str) or not base:
        raise DescriptionError("base: a path to a description")
    bpath = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(path)), base))
    if bpath in seen:
        raise DescriptionError(f"base: '{base}' builds on itself")
    try:
        with open(bpath, encoding="utf-8") as f:
            parent = json.load(f)
    except OSError as e:
        raise DescriptionError(f"base: cannot read '{base}': {e.strerror}")
    except ValueError as e:
        raise DescriptionError(f"base: '{base}' is not JSON: {e}")
    if not isinstance(parent, dict):
        raise DescriptionError(f"base: '{base}' is not one JSON object")
    parent = resolve(parent, bpath, seen + (bpath,))

    remove = desc.get("remove", [])
    if not isinstance(remove, list) or not all(isinstance(n, str) for n in remove):
        raise DescriptionError("remove: a list of names")
    known = {e.get("name") for k in ("joints", "parts", "clips") for e in parent.get(k, []) if isinstance(e, dict)}
    for n in remove:
        if n not in known:
            raise DescriptionError(f"remove: the base has no joint, part or clip '{n}'")

    out = {k: v for k, v in parent.items() if k not in ("name", "base", "remove")}
    for k, v in desc.items():
        if k in ("base", "remove", "joints", "parts", "clips", "materials", "variants"):
            continue
        out[k] = v
    for k in ("materials", "variants"):
        mine = desc.get(k)
        if mine is None:
            continue
        if not isinstance(mine, dict):
            raise DescriptionError(f"{k}: an object")
        out[k] = {**parent.get(k, {}), **mine}
    for k in ("joints", "parts", "clips"):
        merged = [e for e in parent.get(k, []) if not (isinstance(e, dict) and e.get("name") in remove)]
        at = {e.get("name"): i for i, e in enumerate(merged) if isinstance(e, dict)}
        mine = desc.get(k, [])
        if not isinstance(mine, list):
            raise DescriptionError(f"{k}: a list")
        for e in mine:
            n = e.get("name") if isinstance(e, dict) else None
            if n in at:
                merged[at[n]] = e
            else:
                merged.append(e)
        out[k] = merged
    return out


# --- writing glTF ------------------------------------------------------------------------------

class Writer:
    def __init__(self):
        self.bin = bytearray()
        self.views, self.accessors = [], []

    def _view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        view = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.bin += data
        self.views.append(view)
        return len(self.views) - 1

    def floats(self, rows, kind, target=None, bounds=False):
        n = len(rows[0])
        data = struct.pack("<%df" % (len(rows) * n), *[float(x) for r in rows for x in r])
        acc = {"bufferView": self._view(data, target), "componentType": 5126, "count": len(rows), "type": kind}
        if bounds:
            # Through float32 and back, so the bounds match the stored values exactly.
            f32 = [[struct.unpack("<f", struct.pack("<f", x))[0] for x in r] for r in rows]
            acc["min"] = [min(r[i] for r in f32) for i in range(n)]
            acc["max"] = [max(r[i] for r in f32) for i in range(n)]
        self.accessors.append(acc)
        return len(self.accessors) - 1

    def indices(self, idx, vertex_count):
        small = vertex_count < 65536
        data = struct.pack("<%d%s" % (len(idx), "H" if small else "I"), *idx)
        self.accessors.append({"bufferView": self._view(data, 34963), "componentType": 5123 if small else 5125,
                               "count": len(idx), "type": "SCALAR"})
        return len(self.accessors) - 1


def gl_material(name, m):
    lin = [srgb_to_linear(c) for c in m["color"][:3]] + [m["color"][3]]
    out = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": [round(x, 6) for x in lin],
                                                  "metallicFactor": 0.0, "roughnessFactor": 0.85}}
    if m["color"][3] < 1.0:
        out["alphaMode"] = "BLEND"
    if m.get("emission"):
        out["emissiveFactor"] = [round(srgb_to_linear(c), 6) for c in m["emission"]]
    return out


def to_gltf(fig, source):
    w = Writer()
    doc = {"asset": {"version": "2.0", "generator": "petshop tools/make_models.py"},
           "scene": 0, "scenes": [{"name": fig["name"], "nodes": []}], "nodes": [], "meshes": [], "materials": []}
    extras = {"source": source}
    if fig["size"]:
        extras["size"] = fig["size"]
    clips = fig["clips"]
    default = fig["defaultState"] or ("idle" if any(c["name"] == "idle" for c in clips) else
                                      (clips[0]["name"] if clips else None))
    if default:
        extras["defaultState"] = default
    doc["extras"] = extras

    mat_index = {}
    for mname, m in fig["materials"].items():
        mat_index[mname] = len(doc["materials"])
        doc["materials"].append(gl_material(mname, m))
    variant_names = list(fig["variants"])
    variant_mats = {}  # (material, variant) -> index
    for vi, vname in enumerate(variant_names):
        for mname, m in fig["variants"][vname].items():
            variant_mats[(mname, vi)] = len(doc["materials"])
            doc["materials"].append(gl_material(f"{mname}@{vname}", m))

    nodes = doc["nodes"]
    node_index = {}

    def add_node(name, position, rotation, parent):
        node = {"name": name}
        if any(position):
            node["translation"] = [round(x, 6) for x in gl_vec(position)]
        if any(rotation):
            node["rotation"] = [round(x, 7) for x in gl_quat(euler(rotation))]
        node_index[name] = len(nodes)
        nodes.append(node)
        if parent is None:
            doc["scenes"][0]["nodes"].append(node_index[name])
        else:
            nodes[node_index[parent]].setdefault("children", []).append(node_index[name])
        return node

    for j in fig["joints"]:
        add_node(j["name"], j["position"], j["rotation"], j["parent"])

    geometry = {}  # (shape, size) -> accessors: mirrored parts share theirs
    for p in fig["parts"]:
        node = add_node(p["name"], p["position"], p["rotation"], p["joint"])
        key = (p["shape"], tuple(p["size"]))
        if key not in geometry:
            m = build_shape(p["shape"], p["size"])
            pos = [gl_vec(v) for v in m.pos]
            nrm = [gl_vec(v) for v in m.nrm]
            # Mirroring X turns the winding: swap two corners of every triangle.
            idx = []
            for t in range(0, len(m.idx), 3):
                idx += [m.idx[t], m.idx[t + 2], m.idx[t + 1]]
            geometry[key] = (w.floats(pos, "VEC3", 34962, bounds=True), w.floats(nrm, "VEC3", 34962),
                             w.indices(idx, len(pos)))
        pa, na, ia = geometry[key]
        prim = {"attributes": {"POSITION": pa, "NORMAL": na}, "indices": ia, "material": mat_index[p["material"]],
                "extras": {"primitive": p["shape"], "size": p["size"]}}
        mappings = {}
        for vi in range(len(variant_names)):
            mi = variant_mats.get((p["material"], vi))
            if mi is not None:
                mappings.setdefault(mi, []).append(vi)
        if mappings:
            prim["extensions"] = {"KHR_materials_variants": {
                "mappings": [{"material": mi, "variants": vs} for mi, vs in mappings.items()]}}
        node["mesh"] = len(doc["meshes"])
        doc["meshes"].append({"name": p["name"], "primitives": [prim]})

    joints = {j["name"]: j for j in fig["joints"]}
    animations = []
    for c in clips:
        anim = {"name": c["name"], "channels": [], "samplers": [], "extras": {"loop": c["loop"]}}
        if c["events"]:
            anim["extras"]["events"] = c["events"]
        for jname, keys in c["tracks"].items():
            rest = joints[jname]
            rest_q = euler(rest["rotation"])
            for prop, path in (("position", "translation"), ("rotation", "rotation"), ("scale", "scale")):
                ks = [(float(k["t"]), k[prop]) for k in keys if prop in k]
                if not ks:
                    continue
                # Closed at both ends, so the clip's length is the same on every channel.
                if ks[0][0] > 0:
                    ks.insert(0, (0.0, ks[0][1]))
                if ks[-1][0] < c["length"]:
                    ks.append((c["length"], ks[0][1] if c["loop"] else ks[-1][1]))
                times = [[t] for t, _ in ks]
                if prop == "position":
                    vals = [gl_vec([rest["position"][i] + v[i] for i in range(3)]) for _, v in ks]
                    kind = "VEC3"
                elif prop == "scale":
                    vals = [list(v) for _, v in ks]
                    kind = "VEC3"
                else:
                    vals = [gl_quat(quat_mul(rest_q, euler(v))) for _, v in ks]
                    # Neighbouring keys on the same side of the sphere, so any reader takes the short way.
                    for i in range(1, len(vals)):
                        if dot(vals[i], vals[i - 1]) < 0:
                            vals[i] = [-x for x in vals[i]]
                    kind = "VEC4"
                sampler = {"input": w.floats(times, "SCALAR", bounds=True), "output": w.floats(vals, kind),
                           "interpolation": "STEP" if c["interpolation"] == "step" else "LINEAR"}
                anim["channels"].append({"sampler": len(anim["samplers"]),
                                         "target": {"node": node_index[jname], "path": path}})
                anim["samplers"].append(sampler)
        animations.append(anim)
    if animations:
        doc["animations"] = animations
    if variant_names:
        doc["extensionsUsed"] = ["KHR_materials_variants"]
        doc["extensions"] = {"KHR_materials_variants": {"variants": [{"name": v} for v in variant_names]}}

    while len(w.bin) % 4:
        w.bin.append(0)
    doc["accessors"] = w.accessors
    doc["bufferViews"] = w.views
    doc["buffers"] = [{"byteLength": len(w.bin)}]
    return doc, bytes(w.bin)


def glb(doc, binary):
    text = json.dumps(doc, separators=(",", ":")).encode("utf-8")
    while len(text) % 4:
        text += b" "
    total = 12 + 8 + len(text) + 8 + len(binary)
    return (struct.pack("<4sII", b"glTF", 2, total) + struct.pack("<I4s", len(text), b"JSON") + text +
            struct.pack("<I4s", len(binary), b"BIN\0") + binary)


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                try:
                    os.utime(path)  # newer than its description, so the build stops asking
                except OSError:
                    pass
                return False
    except FileNotFoundError:
        pass
    tmp = "%s.%d.tmp" % (path, os.getpid())  # several build folders may write at once
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)
    return True


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description="Writes figures as .glb from assets/models/src/*.json.")
    ap.add_argument("--out", default=os.path.join(root, "assets", "models"), help="folder for the .glb files")
    ap.add_argument("descriptions", nargs="*", help="description files (default: every assets/models/src/*.json)")
    args = ap.parse_args(argv)
    descs = args.descriptions
    if not descs:
        src = os.path.join(root, "assets", "models", "src")
        descs = sorted(os.path.join(src, f) for f in os.listdir(src) if f.endswith(".json"))
    os.makedirs(args.out, exist_ok=True)
    failed = 0
    for path in descs:
        try:
            with open(path, encoding="utf-8") as f:
                desc = json.load(f)
            if not isinstance(desc, dict):
                raise DescriptionError("the description is one JSON object")
            fig = read(resolve(desc, path), path)
            rel = os.path.relpath(os.path.abspath(path), root)
            doc, binary = to_gltf(fig, rel if not rel.startswith("..") else os.path.basename(path))
            stem = os.path.splitext(os.path.basename(path))[0]
            out = os.path.join(args.out, stem + ".glb")
            changed = write_if_changed(out, glb(doc, binary))
            print(f"make_models: {out} {'written' if changed else 'unchanged'}")
        except (OSError, ValueError, DescriptionError) as e:
            print(f"make_models: {path}: {e}", file=sys.stderr)
            failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
