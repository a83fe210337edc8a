"""The example scenes played from Python give exactly what `lidmorph run --points` reports:
through Node calls a script would make, and through run_scene."""

import numpy as np
import pytest

import lidmorph
from conftest import SOURCE, command_report, play_through_node, points_of

SCENES = ["README.md", "examples/inline/scene.json", "examples/demo/scene.json"]


@pytest.fixture(params=SCENES)
def scene(request, readme_scene_file):
    return readme_scene_file if request.param == "README.md" else SOURCE / request.param


def test_node_calls_give_the_points_and_measurements_of_the_command(scene, tmp_path):
    expected = command_report(scene, tmp_path / "out")["frames"]
    played = play_through_node(scene)
    assert len(played) == len(expected)
    for ours, theirs in zip(played, expected):
        assert ours["messages"] == theirs["messages"]
        assert ours["computeDisplacements"] == theirs["computeDisplacements"]
        # 17 significant digits read back as the very double.
        assert ours["maxDisplacement"] == {int(k): v for k, v in theirs["maxDisplacement"].items()}
        for got, want in zip(ours["points"], points_of(theirs), strict=True):
            assert got.dtype == np.float32
            np.testing.assert_array_equal(got, want)


def test_run_scene_returns_the_commands_report(scene, tmp_path):
    expected = command_report(scene, tmp_path / "out")
    report = lidmorph.run_scene(str(scene))
    assert report.keys() == expected.keys()
    assert report["format"] == "lidmorph-report/1"
    assert len(report["frames"]) == len(expected["frames"])
    for ours, theirs in zip(report["frames"], expected["frames"]):
        assert list(ours) == list(theirs)  # the same keys in the same order
        # maxDisplacement by int index, as a Node gives it
        theirs["maxDisplacement"] = {int(k): v for k, v in theirs["maxDisplacement"].items()}
        assert {k: v for k, v in ours.items() if k != "geometry"} == {
            k: v for k, v in theirs.items() if k != "geometry"
        }
        for got, want in zip([g["points"] for g in ours["geometry"]], points_of(theirs), strict=True):
            assert got.dtype == np.float32 and got.shape == want.shape
            np.testing.assert_array_equal(got, want)


def test_run_scene_keeps_what_other_nodes_showed_for_messages(node, readme_scene_file):
    node["inputTarget[0].inputMesh"] = [[0.0, 0.0, 1.0]]
    node.deform([[0.0, 1.0, 0.0]])
    report = lidmorph.run_scene(str(readme_scene_file))
    assert report["frames"][0]["messages"] == ["[upperLid] maxDisplacement values have been stored successfully."]
    assert lidmorph.messages() == ["[lidMorph1] maxDisplacement values have been stored successfully."]


def test_run_scene_warns_about_a_removal_that_removes_nothing(tmp_path):
    scene = tmp_path / "scene.json"
    scene.write_text(
        '{"format": "lidmorph-scene/1", "geometry": [{"mesh": {"points": [[0, 1, 0]]}}],'
        ' "frames": [{"remove": ["blend[3]"]}]}'
    )
    with pytest.warns(UserWarning) as caught:
        lidmorph.run_scene(str(scene))
    assert [str(w.message) for w in caught] == [
        f'{scene}: frames[0].remove "blend[3]": no such element; nothing removed [remove-missing]'
    ]
