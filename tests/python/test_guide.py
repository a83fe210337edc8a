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


CUT = 1e-4  # the guide's counts: vertices farther than this, the node's change tolerance


def off(a, b):
    d = np.linalg.norm(a - b, axis=1)
    return int((d > CUT).sum()), d.max()


def differing(a, b):
    return int((np.linalg.norm(a - b, axis=1) > 0).sum())


def test_the_head_turn_picture_is_the_run():
    rig = Rig(GALLERY / "head-turn.json")
    frames = [rig.scene.play(index)[0].astype(float) for index in range(4)]
    (moved_half, half), (moved_shut, shut) = off(frames[1], frames[0]), off(frames[3], frames[2])
    assert moved_half == moved_shut == differing(frames[1], frames[0]) == differing(frames[3], frames[2])
    deepest = min(np.linalg.norm(rig.local(f), axis=1).min() for f in frames)
    says("*`head-turn.json`:", f"{moved_half} vertices move otherwise by more than 0.0001 (and as many at all)",
         f"up to {half:.3f} at blink 0.5",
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
    at_all = []
    for blink in (0.0, 0.5, 1.0):
        node["blink[1]"] = blink
        turned_wrong, right = wired(True, True), wired(False, False)
        figures.append(off(turned_wrong, right))
        at_all.append(differing(turned_wrong, right))
    (rest_count, rest), (count, half), (_, shut) = figures
    assert at_all[1] == count  # said once, at blink 0.5, where the cut changes nothing
    parent_wrong, right = wired(False, True), wired(False, False)
    parent_count, parent_off = off(parent_wrong, right)
    says("First in the chain, a frame connected live",
         f"{rest_count} vertices land wrong by more than 0.0001 ({at_all[0]} differ at all) and by up to {rest:.3f}",
         f"{count} by up to {half:.3f} at blink 0.5", f"by up to {shut:.3f} at blink 1",
         f"{parent_count} vertices by more than 0.0001 ({differing(parent_wrong, right)} at all), by up to "
         f"{parent_off:.3f} at blink 1", "farther than 0.0001")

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
        got = rig.deform(turned(rig.rest))
        results.append(off(got, turned(bind)) + (differing(got, turned(bind)),))
    (_, skinned, _), (stale_count, stale, stale_at_all) = results
    assert stale_at_all == stale_count
    says("After the skin cluster, with the targets skinned too", "(to {:.1e},".format(skinned).replace("e-0", "e-"),
         f"{stale_count} vertices off by more than 0.0001 (and as many at all), by up to {stale:.1f}")


def guide_matrix(marker):
    """The 16 numbers of the guide's ```json block after `marker`."""
    lines = GUIDE.splitlines()
    start = lines.index(marker) + 1
    end = lines.index("```", start + 1)
    return np.array(json.loads("\n".join(lines[start + 1 : end])), float).reshape(4, 4)


def test_the_worked_eye_matrix_is_the_eye_20_degrees_down():
    eye = guide_matrix("<!-- example: eye 20 down -->")
    assert np.allclose(eye, rotation(0, 20), atol=1e-10)  # as the host builds rotateX 20
    sine, cosine = math.sin(math.radians(20)), math.cos(math.radians(20))
    numbers = eye.flatten()  # the guide counts them from 1
    assert numbers[6] == pytest.approx(sine) and numbers[9] == pytest.approx(-sine)
    assert numbers[5] == pytest.approx(cosine) and numbers[10] == pytest.approx(cosine)
    assert eye[2, 1] < 0  # the gaze points down
    gaze = f"(0, {eye[2, 1]:.3f}, {eye[2, 2]:.3f})".replace("-", "−")
    says("The cosine of 20°", f"({cosine:.4f})", f"({sine:.4f})", gaze)

    rig = Rig(GALLERY / "follow.json")
    upper, lower = Margin(rig, 1), Margin(rig, 0)
    for i in (0, 1):
        rig.node[f"inputTarget[{i}].eyeMatrix"] = eye
    points = rig.deform()
    closing, opening = upper.blend(points), lower.blend(points)
    close, open_ = rig.node["followClose[1]"], rig.node["followOpen[0]"]
    says("The cosine of 20°", f"upper lid to blend {closing:.3f} ({100 * closing / close:.0f} % of its `followClose`",
         f"{close:g})", f"lower one to {opening:.3f}".replace("-", "−"),
         f"({-100 * opening / open_:.0f} % of its `followOpen` {open_:g})")
    # Looking up: the sines swapped, read as -20 degrees.
    for i in (0, 1):
        rig.node[f"inputTarget[{i}].eyeMatrix"] = rotation(0, -20)
    assert upper.blend(rig.deform()) < 0


def scene_with(tmp_path, path, plugs):
    """The scene at `path` with `plugs` set over its setAttr, written where its mesh files are found."""
    scene = json.loads(path.read_text())
    for key, value in list(scene["setAttr"].items()):
        if isinstance(value, str) and value.endswith(".obj"):
            scene["setAttr"][key] = str(path.parent / value)
    for geometry in scene["geometry"]:
        if isinstance(geometry["mesh"], str):
            geometry["mesh"] = str(path.parent / geometry["mesh"])
    scene["setAttr"].update({k: (v.flatten().tolist() if isinstance(v, np.ndarray) else v) for k, v in plugs.items()})
    out = tmp_path / f"scene{len(list(tmp_path.iterdir()))}.json"
    out.write_text(json.dumps(scene))
    return out


def eye_turned(order, angles):
    eye = np.eye(4)
    for axis in order:  # applied in the order named, the first innermost
        eye = eye @ rotation("xyz".index(axis), angles[axis])
    return eye


def test_the_guides_own_set_ups_give_no_warning(tmp_path):
    # The demo (the set-up script's values), every picture's scene, and the worked eye.
    scenes = [DEMO, *sorted(GALLERY.glob("*.json"))]
    scenes.append(scene_with(tmp_path, DEMO, {f"inputTarget[{i}].eyeMatrix": guide_matrix(
        "<!-- example: eye 20 down -->") for i in (0, 1)}))
    # The frame and the eye's parent turned with the head, as after the skin cluster.
    demo = json.loads(DEMO.read_text())["setAttr"]
    turned = {}
    for i in (0, 1):
        for plug in ("inputMatrix", "eyeParentMatrix"):
            key = f"inputTarget[{i}].{plug}"
            turned[key] = np.array(demo[key], float).reshape(4, 4) @ head_turn(25.0)
    scenes.append(scene_with(tmp_path, DEMO, turned))
    # The eye joint ordered zyx as the guide wires it, looking every way, tilted too.
    for x in (-30, -20, 0, 20, 30):
        for y in (-45, 0, 30, 60):
            for z in (0, 10):
                eye = eye_turned("zyx", {"x": x, "y": y, "z": z})
                scenes.append(scene_with(tmp_path, DEMO, {f"inputTarget[{i}].eyeMatrix": eye for i in (0, 1)}))
    for scene in scenes:
        assert lidmorph.check_scene(scene) == [], scene


def test_the_rotate_order_tables_misread_rows_are_caught(tmp_path):
    # The table's rows with an order that applies X first and rotateZ 0 read otherwise, and the
    # check says so; the rows that read right (and a tilted xyz eye, which no matrix tells from a
    # zyx one) get nothing.
    cells = [c.strip() for c in paragraph("| rotate order |").split("|") if c.strip()]
    body = cells[10:]
    caught = {}
    for at in range(0, len(body), 5):
        order = re.match(r"`(\w{3})`", body[at]).group(1)
        angles = dict(zip("xyz", map(float, body[at + 1 : at + 4])))
        eye = eye_turned(order, angles)
        scene = scene_with(tmp_path, DEMO, {f"inputTarget[{i}].eyeMatrix": eye for i in (0, 1)})
        codes = {finding.code for finding in lidmorph.check_scene(scene)}
        caught[order, angles["x"], angles["y"], angles["z"]] = codes
    for (order, x, y, z), codes in caught.items():
        misread = order.startswith("x") and y != 0 and z == 0
        assert codes == ({"eye-turns-sideways"} if misread else set()), (order, x, y, z, codes)
    assert any(codes for codes in caught.values())
