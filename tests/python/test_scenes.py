"""Scenes loaded into a node from any folder, played frame by frame as the command plays them,
their traps said as warnings, paths as pathlib.Path, and Ctrl-C between frames."""

import _thread
import json
import os
import threading
import time
import warnings

import numpy as np
import pytest

import lidmorph
from conftest import DRIVER, PLUGIN, SOURCE, command_error, command_report, lidmorph_command, points_of

DEMO = SOURCE / "examples" / "demo" / "scene.json"
INLINE = SOURCE / "examples" / "inline" / "scene.json"

TRAPS = (
    '{"format": "lidmorph-scene/1", "geometry": [{"mesh": {"points": [[0, 0, 1], [1, 0, 1], [0, 1, 1]]}}],'
    ' "setAttr": {"inputTarget[0].inputMesh": {"points": [[0, 1, 1], [1, 1, 1]]}, "blend[0]": 1, "blink[0]": 0.5}}'
)


@pytest.fixture
def elsewhere(tmp_path, monkeypatch):
    """A working folder that is not the scene's."""
    monkeypatch.chdir(tmp_path)
    return tmp_path


@pytest.mark.parametrize("path", [DEMO, INLINE], ids=["demo", "inline"])
def test_a_loaded_scene_plays_as_the_command_plays_it_from_any_folder(path, elsewhere):
    expected = command_report(path, elsewhere / "out")["frames"]
    scene = lidmorph.load_scene(path)  # a pathlib.Path; mesh files beside the scene
    assert scene.path == str(path)
    assert scene.node.name == json.loads(path.read_text()).get("name", "lidMorph1")
    assert len(scene.frames) == len(expected)
    # Played in order, then one back (from the setup again), then on.
    order = list(range(len(expected))) + [1, len(expected) - 1]
    for index in order:
        points = scene.play(index)
        for got, want in zip(points, points_of(expected[index]), strict=True):
            assert got.dtype == np.float32
            np.testing.assert_array_equal(got, want)
    assert scene.node["maxDisplacement"] == {int(k): v for k, v in expected[-1]["maxDisplacement"].items()}


def test_a_scene_shows_its_geometry_frames_and_setup(elsewhere):
    scene = lidmorph.load_scene(DEMO)
    (lids,) = scene.geometry
    assert len(lids.mesh) == len(lidmorph.read_obj(DEMO.parent / "lids.obj"))
    assert lids.world_matrix.shape == (4, 4) and lids.world_matrix[3, 1] == 150.0
    assert lids.members is None
    assert scene.node["followMaxAngle[1]"] == 30.0  # setAttr applied
    assert all(isinstance(frame, dict) for frame in scene.frames)
    inline = lidmorph.load_scene(INLINE)
    assert [frame["blink[1]"] for frame in inline.frames] == [0.0, 0.25, 0.5, 0.75, 1.0]
    with pytest.raises(ValueError, match=r"frame index 5 is not a frame of the scene \(0 to 4\)"):
        inline.play(5)


def test_a_scenes_geometry_is_deformed_as_the_scene_deforms_it(tmp_path):
    # The demo's lids sit under a 150-unit translate: a bare mesh is taken at the world's origin.
    scene = lidmorph.load_scene(DEMO)
    (lids,) = scene.geometry
    as_scene = scene.node.deform(lids)
    np.testing.assert_array_equal(as_scene, scene.node.deform(lids.mesh, world_matrix=lids.world_matrix))
    assert not np.array_equal(as_scene, scene.node.deform(lids.mesh))
    # Members, multi index and world matrix each come from the geometry unless given.
    path = tmp_path / "two.json"
    lid = [[-0.5, 0, 1], [0, 0.1, 1], [0.5, 0, 1]]
    path.write_text(json.dumps({
        "format": "lidmorph-scene/1",
        "geometry": [{"mesh": {"points": lid}}, {"mesh": {"points": lid}, "members": [0, 2],
                                                 "worldMatrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0.5, 1]}],
        "setAttr": {"inputTarget[0].inputMesh": {"points": [[-0.5, 0.6, 0.8], [0, 0.7, 0.7], [0.5, 0.6, 0.8]]},
                    "blend[0]": 1.0, "weightList[1].weights": [0.0, 0.5, 0.5]}}))
    two = lidmorph.load_scene(path)
    second = two.geometry[1]
    moved = two.node.deform(second)
    np.testing.assert_array_equal(moved, two.play(0)[1])
    np.testing.assert_array_equal(moved, two.node.deform(second.mesh, second.world_matrix, [0, 2], multi_index=1))
    rest = np.array(lid, np.float32)
    np.testing.assert_array_equal(moved[1], rest[1])  # not a member
    np.testing.assert_array_equal(moved[0], rest[0])  # painted 0 on geometry 1
    assert not np.array_equal(moved[2], rest[2])
    assert not np.array_equal(two.node.deform(second, multi_index=0), moved)
    assert not np.array_equal(two.node.deform(second, members=[0, 1, 2]), moved)
    with pytest.raises(TypeError, match="multi_index is an int or None, not float"):
        two.node.deform(second, multi_index=1.0)


def test_plugs_set_by_hand_are_kept_by_every_play(tmp_path):
    # What the command plays with the hand edits written into the scene's setup.
    edited = json.loads(INLINE.read_text())
    edited["setAttr"]["blinkBias[1]"] = 0.0
    del edited["setAttr"]["offsetMid[1]"]
    edited_path = tmp_path / "edited.json"
    edited_path.write_text(json.dumps(edited))
    with_edits = [points_of(f) for f in command_report(edited_path, tmp_path / "edited")["frames"]]
    plain = [points_of(f) for f in command_report(INLINE, tmp_path / "plain")["frames"]]
    assert not np.array_equal(with_edits[2][0], plain[2][0])

    scene = lidmorph.load_scene(INLINE)
    for index in (2, 4):  # played as the scene gives it, on and again from the setup
        np.testing.assert_array_equal(scene.play(index)[0], plain[index][0])
    scene.node["blinkBias[1]"] = 0.7
    scene.node["blinkBias[1]"] = 0.0  # the last value of a plug counts
    del scene.node["offsetMid[1]"]
    # The first play after the edits, a replay, one further on, and an earlier one: all from the
    # setup with the edits, whatever was played before.
    for index in (1, 1, 3, 0, 4):
        np.testing.assert_array_equal(scene.play(index)[0], with_edits[index][0])
    scene.node.deform(scene.geometry[0].mesh)  # a pass by hand is not part of a play
    np.testing.assert_array_equal(scene.play(4)[0], with_edits[4][0])
    assert scene.node["blinkBias[1]"] == 0.0 and "offsetMid[1]" not in scene.node


def test_a_scenes_traps_are_warnings_with_the_commands_words(tmp_path):
    path = tmp_path / "scene.json"
    path.write_text(TRAPS)
    printed = lidmorph_command("check", path)
    assert printed.returncode == 1
    said = [line.removeprefix("lidmorph: warning: ") for line in printed.stdout.splitlines()[:-1]]
    assert len(said) == 2
    records = lidmorph.check_scene(path)
    assert [f"{path}: {r.where}: {r.what} [{r.code}]" for r in records] == said
    assert records == [lidmorph.Finding(**w) for w in json.loads(lidmorph_command("check", path, "--json").stdout)["warnings"]]
    for load in (lidmorph.load_scene, lidmorph.run_scene):
        with pytest.warns(lidmorph.SceneWarning) as caught:
            load(path)
        assert [str(w.message) for w in caught] == said
    for clean in (DEMO, INLINE):
        assert lidmorph.check_scene(clean) == []
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            lidmorph.load_scene(clean)


def test_a_silenced_trap_is_a_record_and_no_warning(tmp_path):
    path = tmp_path / "scene.json"
    scene = json.loads(TRAPS)
    scene["checks"] = {"ignore": [{"code": "pair-value-at-even-index", "plug": "bl[0]"}]}
    path.write_text(json.dumps(scene))
    records = lidmorph.check_scene(path)
    assert [(r.code, r.plug, r.silenced) for r in records] == [
        ("short-target", "inputTarget[0].inputMesh", False),
        ("pair-value-at-even-index", "blink[0]", True),
    ]
    code, where, plug, what, silenced = records[1]
    assert where == 'setAttr "blink[0]"' and what.startswith("not read: a pair's blink")
    for load in (lidmorph.load_scene, lidmorph.run_scene):
        with pytest.warns(lidmorph.SceneWarning) as caught:
            load(path)
        assert [str(w.message) for w in caught] == [f"{path}: {records[0].where}: {records[0].what} [short-target]"]


def test_one_plug_under_two_names_is_refused(tmp_path):
    path = tmp_path / "scene.json"
    path.write_text(TRAPS.replace('"blink[0]": 0.5', '"blink[0]": 0.5, "bl[0]": 1'))
    for call in (lidmorph.check_scene, lidmorph.load_scene, lidmorph.run_scene):
        with pytest.raises(ValueError, match=r'setAttr "bl\[0\]": the same plug as "blink\[0\]" \(blink\[0\]\)'):
            call(path)


def test_every_path_may_be_a_pathlib_path(tmp_path):
    source = DEMO.parent / "upper_closed.obj"
    mesh = lidmorph.read_obj(source)
    lidmorph.write_obj(tmp_path / "copy.obj", mesh)
    np.testing.assert_array_equal(lidmorph.read_obj(tmp_path / "copy.obj").points, mesh.points)
    node = lidmorph.Node("paths")
    node["inputTarget[0].inputMesh"] = source
    node.delete()
    assert lidmorph.load(lidmorph.default_plugin()) == PLUGIN
    assert lidmorph.run_scene(INLINE)["format"] == "lidmorph-report/1"
    assert lidmorph.check_scene(os.fsencode(INLINE)) == []


def test_loading_a_missing_module_says_so_while_a_node_holds_the_loaded_one(tmp_path):
    holder = lidmorph.Node("holder")
    missing = tmp_path / "none.so"
    said = command_error("info", "--plugin", missing)
    with pytest.raises(RuntimeError) as error:
        lidmorph.load(missing)
    assert str(error.value) == said
    with pytest.raises(RuntimeError, match="^cannot unload .*: 1 node\\(s\\) of type lidMorph exist$"):
        lidmorph.load(DRIVER)  # a file that is there but cannot replace the loaded module
    holder.delete()
    assert lidmorph.load() == PLUGIN


def test_the_same_refusal_is_the_same_class_on_every_way_in(tmp_path):
    path = tmp_path / "scene.json"
    path.write_text(
        '{"format": "lidmorph-scene/1", "geometry": [{"mesh": {"points": [[0, 1, 0]]}}], "setAttr": {"blink[0]": 2}}'
    )
    node = lidmorph.Node("classes")
    with pytest.raises(ValueError) as direct:
        node["blink[0]"] = 2
    node.delete()
    for call in (lidmorph.run_scene, lidmorph.load_scene, lidmorph.check_scene):
        with pytest.raises(ValueError) as scene:
            call(path)
        assert str(scene.value).endswith(str(direct.value).removeprefix("plug 'blink[0]': "))
    with pytest.raises(RuntimeError, match="node 'classes' was deleted"):
        node.deform([[0, 0, 1]])


def long_scene(folder, frames):
    """A lid of 100,000 vertices blending a little further each frame."""
    lid = np.random.default_rng(3).normal(size=(100000, 3))
    lidmorph.write_obj(folder / "lid.obj", lid)
    lidmorph.write_obj(folder / "closed.obj", lid + [0.0, 0.1, 0.0])
    scene = {
        "format": "lidmorph-scene/1",
        "geometry": [{"mesh": "lid.obj"}],
        "setAttr": {"inputTarget[0].inputMesh": "closed.obj"},
        "frames": [{"setAttr": {"blend[0]": f / frames}} for f in range(frames)],
    }
    path = folder / "long.json"
    path.write_text(json.dumps(scene))
    return path


def interrupt_soon():
    """Ctrl-C in 0.2 s; returns the time it came, once it has."""
    came = []

    def interrupt():
        came.append(time.monotonic())
        _thread.interrupt_main()

    threading.Timer(0.2, interrupt).start()
    return came


def test_ctrl_c_stops_a_scene_between_frames(tmp_path):
    frames = 4000
    scene = lidmorph.load_scene(long_scene(tmp_path, frames))
    interrupt_soon()
    with pytest.raises(KeyboardInterrupt):
        scene.play(frames - 1)
    # Stopped between frames: the node holds a frame's value, not the last one.
    assert scene.node["blend[0]"] < (frames - 1) / frames
    assert not scene.node.deleted
    scene.play(0)  # and plays again from the start

    # The whole scene takes far longer than this to play: a run that noticed the interruption
    # only once it returned would take all of it.
    came = interrupt_soon()
    with pytest.raises(KeyboardInterrupt):
        lidmorph.run_scene(tmp_path / "long.json")
    assert time.monotonic() - came[0] < 5.0
    lidmorph.messages()
