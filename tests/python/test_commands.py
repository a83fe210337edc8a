"""lidmorph.command, undo and redo: the measuring command as a script in the host runs it."""

import numpy as np
import pytest

import lidmorph

LID = np.array([[-0.5, 0.0, 1.0], [0.0, 0.1, 1.0], [0.5, 0.0, 1.0], [0.0, 0.5, 0.9]])
TURNED = np.array([[-0.5, 0.6, 0.8], [0.0, 0.7, 0.7], [0.5, 0.6, 0.8], [0.0, 0.9, 0.4]])


def rig(name):
    node = lidmorph.Node(name)
    node["inputTarget[0].inputMesh"] = lidmorph.Mesh(TURNED)
    node["blend[0]"] = 0.5
    return node


def test_the_command_stores_what_run_measures_and_undo_takes_it_back():
    by_pass, by_command = rig("byPass"), rig("byCommand")
    world = np.eye(4)
    world[3, :3] = (0.1, -0.2, 0.3)
    by_pass.deform(LID, world, members=[0, 1, 3])
    lidmorph.messages()
    by_command["envelope"] = 0.0  # the geometry reaches the node's input without a measurement
    by_command.deform(LID, world, members=[0, 1, 3])
    by_command["envelope"] = 1.0

    assert lidmorph.command("lidMorphMeasure", by_command) == [by_pass["maxDisplacement[0]"]]
    assert by_command["maxDisplacement[0]"] == by_pass["maxDisplacement[0]"]
    assert by_command["computeDisplacements"] == 1
    assert lidmorph.messages() == ["[byCommand] maxDisplacement values have been stored successfully."]

    assert lidmorph.undo() is True
    assert "maxDisplacement[0]" not in by_command
    assert by_command["computeDisplacements"] == 0
    assert lidmorph.undo() is False
    assert lidmorph.redo() is True
    assert by_command["maxDisplacement[0]"] == by_pass["maxDisplacement[0]"]
    assert lidmorph.redo() is False


def test_a_node_is_given_by_identity_not_by_its_name():
    # Two scenes loaded give two nodes of one name: each measured is the one passed.
    first, second = rig("twin"), rig("twin")
    second["inputTarget[0].inputMesh"] = lidmorph.Mesh(TURNED * [1.0, 0.5, 1.0])
    for node in (first, second):
        node["envelope"] = 0.0
        node.deform(LID)
        node["envelope"] = 1.0
    lidmorph.messages()
    with pytest.raises(ValueError, match="More than one object matches name: twin"):
        lidmorph.command("lidMorphMeasure", "twin")
    measured = lidmorph.command("lidMorphMeasure", "-index", 0, second)
    assert measured == [second["maxDisplacement[0]"]]
    assert "maxDisplacement[0]" not in first
    assert lidmorph.command("lidMorphMeasure", first) == [first["maxDisplacement[0]"]]
    assert first["maxDisplacement[0]"] != second["maxDisplacement[0]"]
    assert lidmorph.undo() is True  # undo takes back the one it measured
    assert "maxDisplacement[0]" not in first and "maxDisplacement[0]" in second
    first.delete()
    with pytest.raises(Exception, match="deleted"):
        lidmorph.command("lidMorphMeasure", first)


@pytest.mark.parametrize(
    "args, error, says",
    [
        (("nobody",), ValueError, "No object matches name: nobody"),
        (("-index", "x", "lids"), ValueError, '"x" is not an integer'),
        (("-index", 2, "lids"), ValueError, "lids.inputTarget[2] holds no target mesh"),
        (("lids", object()), TypeError, "a command argument is a str, int, float, bool or Node"),
    ],
)
def test_refusals_raise_with_the_commands_words(args, error, says):
    node = rig("lids")
    node.deform(LID)
    lidmorph.messages()
    with pytest.raises(error, match=None) as raised:
        lidmorph.command("lidMorphMeasure", *args)
    assert says in str(raised.value)
    node.delete()


def test_an_unknown_command_is_refused():
    with pytest.raises(ValueError, match="no command named 'lidMorphMeasures'"):
        lidmorph.command("lidMorphMeasures")


def test_a_scene_frames_command_runs_when_the_scene_plays(tmp_path):
    scene = tmp_path / "scene.json"
    scene.write_text(
        '{"format": "lidmorph-scene/1", "name": "sceneLids",'
        ' "geometry": [{"mesh": {"points": [[-0.5, 0, 1], [0, 0.1, 1], [0.5, 0, 1]]}}],'
        ' "setAttr": {"inputTarget[0].inputMesh": {"points": [[-0.5, 0.6, 0.8], [0, 0.7, 0.7], [0.5, 0.6, 0.8]]},'
        ' "computeDisplacements": "Stored"},'
        ' "frames": [{"command": ["lidMorphMeasure", "sceneLids"]}, {}]}'
    )
    loaded = lidmorph.load_scene(scene)
    lidmorph.messages()
    loaded.play(0)
    assert lidmorph.messages() == ["[sceneLids] maxDisplacement values have been stored successfully."]
    assert loaded.node["maxDisplacement[0]"] > 0.0
    assert lidmorph.undo() is True  # the scene's command is on the host's undo queue
    assert "maxDisplacement[0]" not in loaded.node
