"""The rigging guide's figures are what the node does: each is measured here on the gallery's
and the demo's rigs and looked for, as the guide prints it, in the paragraph that states it."""

import json
import math
import re

import numpy as np
import pytest

import lidmorph
from conftest import SOURCE

GUIDE = (SOURCE / "docs" / "rigging.md").read_text()
GALLERY = SOURCE / "examples" / "gallery"
DEMO = SOURCE / "examples" / "demo" / "scene.json"


def paragraph(start):
    """The guide's paragraph (or table) that contains `start`, joined into one line."""
    blocks = re.split(r"\n\s*\n", GUIDE)
    found = [b for b in blocks if start in b]
    assert len(found) == 1, f"the guide has {len(found)} paragraphs with {start!r}"
    return " ".join(found[0].split())


def says(start, *figures):
    text = paragraph(start)
    for figure in figures:
        assert figure in text, f"measured {figure!r}; the guide's paragraph says: {text}"


def rotation(axis, degrees):
    """A row-vector rotation, as the host builds one: rows are the axes' images."""
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    m = np.eye(4)
    a, b = (axis + 1) % 3, (axis + 2) % 3
    m[a, a], m[a, b], m[b, a], m[b, b] = c, s, -s, c
    return m


def head_turn(degrees, pivot=(0.0, 143.5, -4.0)):
    """The head joint's turn about Y, in world space."""
    there, back = np.eye(4), np.eye(4)
    there[3, :3], back[3, :3] = np.negative(pivot), pivot
    return there @ rotation(1, degrees) @ back


class Rig:
    """A scene's node and geometry, with the frame space of a lid's target."""

    def __init__(self, path, element=1):
        self.path = path
        self.scene = lidmorph.load_scene(path)
        self.node, self.geometry = self.scene.node, self.scene.geometry[0]
        to_frame = self.geometry.world_matrix @ np.linalg.inv(self.node[f"inputTarget[{element}].inputMatrix"])
        self.local = lambda p: (np.c_[np.asarray(p, float), np.ones(len(p))] @ to_frame)[:, :3]
        self.rest = self.geometry.mesh.points.astype(float)

    def deform(self, mesh=None):
        mesh = self.geometry.mesh if mesh is None else mesh
        return self.node.deform(mesh, world_matrix=self.geometry.world_matrix).astype(float)

    def target(self, element):
        name = json.loads(self.path.read_text())["setAttr"][f"inputTarget[{element}].inputMesh"]
        return lidmorph.read_obj(self.path.parent / name)


def sweep(q):
    return np.arctan2(q[:, 1], q[:, 2])


class Margin:
    """The blend a lid's middle margin vertex is at: its sweep from rest (0) to its target (1)."""

    def __init__(self, rig, element):
        local = Rig(rig.path, element).local
        rest, shut = local(rig.rest), local(rig.target(element).points)
        s0, s1 = sweep(rest), sweep(shut)
        travel = np.abs(s1 - s0)
        near = np.flatnonzero(travel > 0.95 * travel.max())
        self.vertex = near[np.argmin(np.abs(rest[near, 0]))]
        self.local, self.s0, self.s1 = local, s0[self.vertex], s1[self.vertex]

    def blend(self, points):
        return (sweep(self.local(points[self.vertex : self.vertex + 1]))[0] - self.s0) / (self.s1 - self.s0)


def test_the_follow_pictures_shares_are_the_runs():
    rig = Rig(GALLERY / "follow.json")
    upper, lower = Margin(rig, 1), Margin(rig, 0)
    up, down = rig.scene.play(1)[0], rig.scene.play(3)[0]  # 15 degrees up, 15 down
    shares = [upper.blend(down) / 0.3, -lower.blend(down) / 0.2, -upper.blend(up) / 0.5, lower.blend(up) / 0.4]
    says("`follow.json`: the eye at", *(f"{100 * share:.1f} % ({lid})" for share, lid in
                                         zip(shares, ["upper", "lower"] * 2)))


def test_the_follow_curves_shares_are_the_runs():
    rig = Rig(GALLERY / "follow.json")
    upper = Margin(rig, 1)
    measured = {}
    for opening, closing in ((1.0, 1.0), (1.0, 0.5)):
        for i in (0, 1):
            rig.node[f"followOpen[{i}]"], rig.node[f"followClose[{i}]"] = opening, closing
        for part in (0.25, 0.5, 0.75):
            for sign, key in ((1, "close"), (-1, "open")):
                for i in (0, 1):
                    rig.node[f"inputTarget[{i}].eyeMatrix"] = rotation(0, sign * 30 * part)
                amount = closing if key == "close" else opening
                measured[opening, closing, key, part] = round(100 * sign * upper.blend(rig.deform()) / amount)
    equal = [measured[1.0, 1.0, "close", p] for p in (0.25, 0.5, 0.75)]
    assert equal == [measured[1.0, 1.0, "open", p] for p in (0.25, 0.5, 0.75)]
    says("| share of `followClose` or `followOpen` |", *(f"| {share} % |" for share in equal))
    says("the smaller one stays close to this curve",
         "closing goes {} %, {} % and {} %".format(*(measured[1.0, 0.5, "close", p] for p in (0.25, 0.5, 0.75))),
         "opening {} %, {} % and {} %".format(*(measured[1.0, 0.5, "open", p] for p in (0.25, 0.5, 0.75))))


def test_the_rotate_order_table_is_the_runs():
    rig = Rig(GALLERY / "follow.json")
    upper = Margin(rig, 1)
    rig.node["followOpen[1]"], rig.node["followClose[1]"] = 1.0, 1.0
    cells = [c.strip() for c in paragraph("| rotate order |").split("|") if c.strip()]
    header, body = cells[:5], cells[5 + 5 :]  # the headings, then the |---| row
    assert header[0] == "rotate order" and len(body) % 5 == 0 and len(body) >= 25
    for at in range(0, len(body), 5):
        order = re.match(r"`(\w{3})`", body[at]).group(1)
        angles = dict(zip("xyz", map(float, body[at + 1 : at + 4])))
        eye = np.eye(4)
        for axis in order:  # applied in the order named, the first innermost
            eye = eye @ rotation("xyz".index(axis), angles[axis])
        for i in (0, 1):
            rig.node[f"inputTarget[{i}].eyeMatrix"] = eye
        assert f"{upper.blend(rig.deform()):.3f}" == body[at + 4], body[at : at + 5]


def test_envelope_and_blend_at_half_are_the_runs():
    rig = Rig(GALLERY / "envelope.json")
    upper = Margin(rig, 1)
    radius = [np.linalg.norm(rig.local(rig.scene.play(index)[0][[upper.vertex]])) for index in range(3)]
    assert radius[0] == pytest.approx(1.27, abs=1e-6) and radius[2] == pytest.approx(1.27, abs=1e-6)
    says("The envelope is not a second blend.", f"{radius[1]:.3f} from the eye's centre", "1.27 shell")
    says("*`envelope.json`:", f"{radius[1]:.3f} from the centre")


def test_the_minus_1000_traps_are_the_runs():
    sweeps = []
    for name in ("blend.json", "opposite.json"):
        rig = Rig(GALLERY / name)
        rig.node["blend[1]"] = 1.0
        moving = np.linalg.norm(rig.deform() - rig.rest, axis=1) > 1e-6
        rig.node["blend[1]"] = None  # the element at its default
        q = rig.local(rig.deform())[moving]
        assert np.abs(np.linalg.norm(q, axis=1) - 1.27).max() < 1e-3  # on the shell
        sweeps.append(np.degrees(sweep(q)))
    says("**Elements at −1000.**", f"sweeps from −{-sweeps[0].min():.0f}° to {sweeps[0].max():.0f}°",
         f"to {sweeps[1].max():.0f}° with an opposite mesh")
    rig = Rig(GALLERY / "bulge.json")
    rig.node["bulgeDisplacement[1]"] = None
    points = rig.deform()
    moved = np.linalg.norm(points - rig.rest, axis=1).max()
    reach = np.linalg.norm(rig.local(points), axis=1).max()
    says("**Elements at −1000.**", f"moved by up to {moved:.1f}", f"to {reach:.1f} from the eye's centre")


def off(a, b):
    d = np.linalg.norm(a - b, axis=1)
    return int((d > 1e-4).sum()), d.max()


def test_the_head_turn_picture_is_the_run():
    rig = Rig(GALLERY / "head-turn.json")
    frames = [rig.scene.play(index)[0].astype(float) for index in range(4)]
    (moved_half, half), (moved_shut, shut) = off(frames[1], frames[0]), off(frames[3], frames[2])
    assert moved_half == moved_shut
    deepest = min(np.linalg.norm(rig.local(f), axis=1).min() for f in frames)
    says("*`head-turn.json`:", f"{moved_half} vertices move otherwise", f"up to {half:.3f} at blink 0.5",
         f"{shut:.3f} at blink 1", f"down to {deepest:.3f} from the eye's centre")


def test_the_demo_rigs_head_turn_figures_are_the_runs():
    rig = Rig(DEMO)
    node = rig.node
    frame, parent = node["inputTarget[1].inputMatrix"], node["inputTarget[1].eyeParentMatrix"]
    turn = head_turn(25.0)

    def wired(frame_turned, parent_turned):
        for i in (0, 1):
            node[f"inputTarget[{i}].inputMatrix"] = frame @ turn if frame_turned else frame
            node[f"inputTarget[{i}].eyeParentMatrix"] = parent @ turn if parent_turned else parent
        return rig.deform()

    wired(False, False)  # the targets measured with the head at rest, as a rigger measures them
    figures = []
    for blink in (0.0, 0.5, 1.0):
        node["blink[1]"] = blink
        figures.append(off(wired(True, True), wired(False, False)))
    (rest_count, rest), (count, half), (_, shut) = figures
    parent_count, parent_off = off(wired(False, True), wired(False, False))
    says("First in the chain, a frame connected live", f"{rest_count} vertices land wrong by up to {rest:.3f}",
         f"{count} by up to {half:.3f} at blink 0.5", f"by up to {shut:.3f} at blink 1",
         f"{parent_count} vertices by up to {parent_off:.3f} at blink 1")

    # After the skin cluster: the lids and targets turned with the head, the matrices live.
    node["blink[1]"] = 0.5
    bind = wired(False, False)
    in_mesh = rig.geometry.world_matrix @ turn @ np.linalg.inv(rig.geometry.world_matrix)
    turned = lambda p: (np.c_[np.asarray(p, float), np.ones(len(p))] @ in_mesh)[:, :3]
    results = []
    for targets_turned in (True, False):
        for i in (0, 1):
            points = rig.target(i).points
            node[f"inputTarget[{i}].inputMesh"] = turned(points) if targets_turned else points
        node["computeDisplacements"] = "Run"
        for i in (0, 1):
            node[f"inputTarget[{i}].inputMatrix"] = frame @ turn
            node[f"inputTarget[{i}].eyeParentMatrix"] = parent @ turn
        results.append(off(rig.deform(turned(rig.rest)), turned(bind)))
    (_, skinned), (stale_count, stale) = results
    says("After the skin cluster, with the targets skinned too", "(to {:.1e},".format(skinned).replace("e-0", "e-"),
         f"{stale_count} vertices off, by up to {stale:.1f}")
