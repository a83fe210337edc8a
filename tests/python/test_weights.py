"""Weight maps by vertex id as numpy arrays: the painted weights of each geometry and a target's
weights, read with 1.0 where nothing is set, set whole, of the length of the geometry."""

import json
import re

import numpy as np
import pytest

import lidmorph
from conftest import SOURCE, command_report, points_of

LID = np.array([[-0.5, 0, 1], [0, 0, 1], [0.5, 0, 1], [-0.5, -0.6, 0.8], [0, -0.6, 0.8], [0.5, -0.6, 0.8]])
TARGET = [[-0.5, 0.6, 0.8], [0, 0.6, 0.8], [0.5, 0.6, 0.8], [-0.5, 0, 1], [0, 0, 1], [0.5, 0, 1]]


def bulging(node):
    """The lid bulging toward its odd target, where target weights act."""
    node["inputTarget[1].inputMesh"] = TARGET
    node["blend[1]"] = 0.5
    node["bulgeDisplacement[1]"] = 0.2
    node["bulgeRadius[1]"] = 60.0


@pytest.mark.parametrize(
    "given",
    [
        [0.25, 1, 0, 0.5, 0.1, 2],
        np.array([0.25, 1, 0, 0.5, 0.1, 2], dtype=np.float16),
        np.array([0.25, 1, 0, 0.5, 0.1, 2], dtype=np.float64)[::-1][::-1],
        np.arange(6, dtype=np.int64),
        np.arange(6, dtype=np.uint8)[::2].repeat(2),  # strided, then whole numbers
    ],
)
def test_a_map_set_whole_reads_back_as_float32(node, given):
    node.set_weights(given, geometry=1)
    read = node.weights(geometry=1)
    assert read.dtype == np.float32
    np.testing.assert_array_equal(read, np.asarray(given, dtype=np.float64).astype(np.float32))
    assert node["weightList[1].weights"] == {k: float(np.float32(v)) for k, v in enumerate(np.asarray(given, float))}
    assert node.weights(geometry=0).size == 0  # another geometry's map is untouched


def test_the_length_is_the_geometrys_once_the_node_deforms_it(node):
    node["weightList[0].weights[2]"] = 0.5
    np.testing.assert_array_equal(node.weights(), [1, 1, 0.5])  # before a pass: up to the highest painted id
    np.testing.assert_array_equal(node.weights(count=5), [1, 1, 0.5, 1, 1])
    node.deform(LID)
    np.testing.assert_array_equal(node.weights(), [1, 1, 0.5, 1, 1, 1])
    assert node.weights(geometry=3).size == 0  # no geometry there, nothing painted
    with pytest.raises(ValueError) as error:
        node.set_weights([0.5] * 4)
    assert str(error.value) == "4 weights for geometry 0, which has 6 vertices"
    with pytest.raises(ValueError) as error:
        node.set_target_weights(1, [0.5])
    assert str(error.value) == "1 weight for inputTarget[1], and the largest geometry the node deforms has 6 vertices"
    np.testing.assert_array_equal(node.target_weights(1), np.ones(6, np.float32))


def test_setting_a_map_replaces_it_whole_or_not_at_all(node):
    node.set_target_weights(1, [0.5, 0.5, 0.5, 0.5])
    node.set_target_weights(1, [0.25, 0.75])
    assert node["inputTarget[1].targetWeights"] == {0: 0.25, 1: 0.75}  # what lay beyond is gone
    with pytest.raises(ValueError) as error:
        node.set_target_weights(1, [0.5, 0.5, 2.0])
    assert str(error.value) == (
        "plug 'inputTarget[1].targetWeights[2]': value 2 is beyond the attribute's hard limits (minimum 0, maximum 1)"
    )
    assert node["inputTarget[1].targetWeights"] == {0: 0.25, 1: 0.75}  # refused whole


def test_target_weights_set_whole_act_as_set_one_by_one():
    weights = [0.25, 0.0, 1.0, 1.0, 0.5, 0.75]
    one_by_one, whole = lidmorph.Node("byVertex"), lidmorph.Node("whole")
    for node in (one_by_one, whole):
        bulging(node)
    for v, w in enumerate(weights):
        one_by_one[f"it[1].tw[{v}]"] = w
    whole.set_target_weights(1, np.array(weights, dtype=np.float32))
    np.testing.assert_array_equal(whole.target_weights(1), one_by_one.target_weights(1))
    plain = lidmorph.Node("plain")
    bulging(plain)
    weighted = one_by_one.deform(LID)
    np.testing.assert_array_equal(whole.deform(LID), weighted)
    assert not np.array_equal(plain.deform(LID), weighted)  # the weights act
    for node in (one_by_one, whole, plain):
        node.delete()


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda n: n.set_weights([[0.5, 1.0]]), "the weights of geometry 0 are a list of numbers by vertex id, not an array of 2 dimensions"),
        (lambda n: n.set_weights(np.array([True, False])), "the weights of geometry 0 are a list of numbers by vertex id, not an array of bool"),
        (lambda n: n.set_weights("0.5"), "the weights of geometry 0 are a list of numbers by vertex id, not str"),
        (lambda n: n.set_weights([1.0, float("nan")]), "the weights of geometry 0: [1]: nan is not a finite number"),
        (lambda n: n.set_target_weights(2, [np.inf]), "the weights of inputTarget[2]: [0]: inf is not a finite number"),
        (lambda n: n.set_weights([1.0], geometry=-1), "geometry -1 is not a geometry index (0 or more)"),
        (lambda n: n.set_weights([1.0], geometry=2**32 - 1), "geometry 4294967295 is beyond the largest geometry index, 65535"),
        (lambda n: n.weights(geometry=65536), "geometry 65536 is beyond the largest geometry index, 65535"),
        (lambda n: n.target_weights(-2), "index -2 is not an inputTarget index (0 or more)"),
        (lambda n: n.weights(count=-1), "count -1 is not a length"),
    ],
)
def test_what_is_not_a_map_is_a_value_error_that_changes_nothing(node, call, message):
    node.set_weights([0.5])
    with pytest.raises(ValueError) as error:
        call(node)
    assert str(error.value) == message
    assert node["weightList[0].weights"] == {0: 0.5}


def test_a_scene_gives_the_maps_whole_and_the_node_their_length(tmp_path):
    scene = {
        "format": "lidmorph-scene/1",
        "geometry": [{"mesh": {"points": LID.tolist()}}],
        "setAttr": {
            "inputTarget[1].inputMesh": {"points": TARGET},
            "weightList[0].weights": [1, 0.5, 0],
            "wl[0].w[4]": 0.25,
            "it[1].tw": {"3": 0.5, "0": 0.25},
        },
        "frames": [{"setAttr": {"weightList[0].weights": [0]}}],
    }
    path = tmp_path / "scene.json"
    path.write_text(json.dumps(scene))
    loaded = lidmorph.load_scene(path)
    np.testing.assert_array_equal(loaded.node.weights(), [1, 0.5, 0, 1, 0.25, 1])
    np.testing.assert_array_equal(loaded.node.target_weights(1), [0.25, 1, 1, 0.5, 1, 1])
    assert loaded.frames == [{"weightList[0].weights": {0: 0.0}}]
    loaded.play(0)
    np.testing.assert_array_equal(loaded.node.weights(), [0, 0.5, 0, 1, 0.25, 1])  # a later list sets its own
    # The scene's forms through the plug: a list, and {vertex id: weight} as the plug reads back.
    loaded.node["weightList[0].weights"] = np.linspace(0.0, 1.0, 6)
    np.testing.assert_allclose(loaded.node.weights(), np.linspace(0.0, 1.0, 6), rtol=1e-7)
    loaded.node["it[1].tw"] = {2: 0.5, "4": 0.0}
    assert loaded.node["it[1].tw"] == {0: 0.25, 2: 0.5, 3: 0.5, 4: 0.0}


def test_maps_set_whole_by_hand_are_kept_by_every_play(tmp_path):
    # The inline scene with a bulge, where target weights act, and the same with the maps in its setup.
    base = json.loads((SOURCE / "examples" / "inline" / "scene.json").read_text())
    base["setAttr"].update({"bulgeDisplacement[1]": 0.2, "bulgeRadius[1]": 60.0})
    weights = np.linspace(1.0, 0.0, 12)
    targets = np.linspace(0.0, 1.0, 12)
    edited = json.loads(json.dumps(base))
    edited["setAttr"].update({"weightList[0].weights": weights.tolist(), "it[1].tw": targets.tolist()})
    frames = {}
    for name, scene in (("plain", base), ("edited", edited)):
        (tmp_path / f"{name}.json").write_text(json.dumps(scene))
        frames[name] = [points_of(f)[0] for f in command_report(tmp_path / f"{name}.json", tmp_path / name)["frames"]]
    assert not np.array_equal(frames["plain"][2], frames["edited"][2])

    scene = lidmorph.load_scene(tmp_path / "plain.json")
    np.testing.assert_array_equal(scene.play(3)[0], frames["plain"][3])
    scene.node["wl[0].w[20]"] = 0.5  # beyond the map set next, which removes it
    scene.node.set_weights(weights)
    scene.node.set_target_weights(1, targets)
    for index in (1, 1, 3, 0, 4):  # from the setup with the maps, whatever was played before
        np.testing.assert_array_equal(scene.play(index)[0], frames["edited"][index])
    np.testing.assert_array_equal(scene.node.weights(), weights.astype(np.float32))
    assert "weightList[0].weights[20]" not in scene.node


def closing(name, weights):
    """The lid closing most of the way onto its target, painted with `weights`."""
    made = lidmorph.Node(name)
    made["inputTarget[0].inputMesh"] = TARGET
    made["blend[0]"] = 0.8
    made.set_weights(weights)
    return made


@pytest.mark.parametrize(
    "change",
    [
        lambda n: n.set_weights([0.0, 0.5, 1.0, 0.25, 0.75, 0.1]),
        lambda n: n.__setitem__("weightList[0].weights[4]", 0.0),
        lambda n: n.__setitem__("weightList[0].weights", {1: 0.9, 5: 0.2}),
        lambda n: n.__delitem__("weightList[0].weights[2]"),
        lambda n: n.__delitem__("weightList[0]"),
    ],
    ids=["set_weights", "one weight", "some weights", "a weight removed", "the map removed"],
)
def test_weights_changed_between_two_passes_are_in_the_next(change):
    kept = closing("kept", [0.5] * 6)
    before = kept.deform(LID)
    change(kept)
    after = kept.deform(LID)
    assert not np.array_equal(after, before)
    fresh = closing("fresh", kept.weights())  # a node that never read another map
    np.testing.assert_array_equal(after, fresh.deform(LID))
    np.testing.assert_array_equal(kept.deform(LID), after)
    for made in (kept, fresh):
        made.delete()
    lidmorph.messages()


def test_a_scenes_keys_of_a_weight_are_in_their_frames(tmp_path):
    scene = {
        "format": "lidmorph-scene/1",
        "geometry": [{"mesh": {"points": LID.tolist()}}],
        "setAttr": {"inputTarget[0].inputMesh": {"points": TARGET}, "blend[0]": 0.8, "wl[0].w[1]": 0.5},
        "frames": [{}, {"setAttr": {"wl[0].w[1]": 0.0}}, {"setAttr": {"blend[0]": 0.6}}, {"setAttr": {"wl[0].w": [0.2]}}],
    }
    (tmp_path / "scene.json").write_text(json.dumps(scene))
    frames = [points_of(f)[0] for f in command_report(tmp_path / "scene.json", tmp_path / "out")["frames"]]
    expected = []
    for frame, (blend, first) in enumerate([(0.8, 0.5), (0.8, 0.0), (0.6, 0.0), (0.6, 0.2)]):
        fresh = closing(f"fresh{frame}", [1.0, first, 1, 1, 1, 1] if frame < 3 else [0.2, 0.0, 1, 1, 1, 1])
        fresh["blend[0]"] = blend
        expected.append(fresh.deform(LID))
        fresh.delete()
    lidmorph.messages()
    for frame, (played, wanted) in enumerate(zip(frames, expected)):
        np.testing.assert_array_equal(played, wanted, err_msg=f"frame {frame}")


@pytest.mark.parametrize(
    "route, says",
    [
        (lambda n, tmp: n.__setitem__("weightList[0].weights[3]", float("nan")), "nan is not a finite number"),
        (lambda n, tmp: n.__setitem__("wl[0].w", [1.0, float("nan")]), "nan is not a finite number"),
        (lambda n, tmp: n.__setitem__("weightList[0].weights", {2: float("-inf")}), "-inf is not a finite number"),
        (lambda n, tmp: n.__setitem__("inputTarget[1].targetWeights[0]", float("nan")), "nan is not a finite number"),
        (lambda n, tmp: lidmorph.load_scene(weight_scene(tmp, "NaN")), "invalid literal"),
        (lambda n, tmp: lidmorph.load_scene(weight_scene(tmp, "1e999")), "number overflow"),
    ],
    ids=["key", "list", "map", "target weight", "scene NaN", "scene overflow"],
)
def test_a_weight_that_is_not_a_finite_number_is_refused_on_every_way_in(node, tmp_path, route, says):
    # One rule for Python and scene files: the node never gets one, so no pass scales a vertex by it.
    node.set_weights([0.5])
    with pytest.raises(ValueError, match=re.escape(says)):
        route(node, tmp_path)
    assert node["weightList[0].weights"] == {0: 0.5}


def weight_scene(folder, number):
    path = folder / "scene.json"
    path.write_text('{"format": "lidmorph-scene/1", "geometry": [{"mesh": {"points": [[0, 0, 1]]}}],'
                    ' "setAttr": {"weightList[0].weights[0]": ' + number + "}}")
    return path
