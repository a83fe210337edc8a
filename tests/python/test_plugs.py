"""Plugs by path exactly as in scene files: set, read back, removed; values a TD would give."""

import json

import numpy as np
import pytest

import lidmorph
from conftest import DRIVER, PLUGIN, command_error, lidmorph_command


@pytest.mark.parametrize(
    "plug, value, read_as, expected",
    [
        ("blend[0]", 0.5, "blend[0]", 0.5),
        ("b[2]", 0.25, "blend[2]", 0.25),
        ("blink[1]", np.float32(0.75), "bl[1]", 0.75),
        ("offsetMid[1]", (0.0, 0.1, 0.0), "offsetMid[1]", (0.0, 0.1, 0.0)),
        ("offsetIn[0]", np.array([1.0, 2.0, 3.0]), "oi[0]", (1.0, 2.0, 3.0)),
        ("offsetMid[1].offsetMidY", 0.25, "om[1].omy", 0.25),
        ("computeDisplacements", "Stored", "computeDisplacements", 1),
        ("cs", 0, "computeDisplacements", 0),
        ("envelope", 0.3, "envelope", float(np.float32(0.3))),  # a float attribute: single precision
        ("it[0].tw[3]", 0.5, "inputTarget[0].targetWeights[3]", 0.5),
        ("input[0].groupId", 4, "ip[0].gi", 4),
        ("blend[5]", None, "blend[5]", -1000.0),  # None: the element at its default
    ],
)
def test_a_set_plug_reads_back(node, plug, value, read_as, expected):
    node[plug] = value
    got = node[read_as]
    assert got == expected and type(got) is type(expected)


def test_matrices_read_back_as_four_by_four_arrays(node):
    matrix = np.arange(16.0).reshape(4, 4)
    node["inputTarget[0].inputMatrix"] = matrix
    np.testing.assert_array_equal(node["it[0].im"], matrix)
    node["inputTarget[0].eyeMatrix"] = list(range(16))
    np.testing.assert_array_equal(node["inputTarget[0].eyeMatrix"], matrix)
    np.testing.assert_array_equal(node["inputTarget[1].eyeParentMatrix"], np.eye(4))  # absent: the default


def test_mesh_plugs_take_meshes_points_inline_meshes_and_obj_files(node, tmp_path):
    obj = tmp_path / "target.obj"
    obj.write_text("v 0 0 1\n")
    for value in (lidmorph.Mesh([[0.0, 0.0, 1.0]]), [[0.0, 0.0, 1.0]], {"points": [[0.0, 0.0, 1.0]]}, str(obj)):
        node["inputTarget[0].inputMesh"] = value
        node["blend[0]"] = 1.0
        np.testing.assert_allclose(node.deform([[0.0, 1.0, 0.0]]), [[0.0, 0.0, 1.0]], atol=1e-7)
        del node["inputTarget[0]"]


def test_arrays_read_as_their_elements_and_elements_are_removed(node):
    node["blend[0]"] = 0.5
    node["blend[3]"] = 1.0
    assert node["blend"] == {0: 0.5, 3: 1.0}
    assert node.indices("blend") == [0, 3]
    assert "blend[3]" in node and "blend[2]" not in node
    del node["blend[3]"]
    assert node["blend"] == {0: 0.5}
    with pytest.raises(KeyError, match=r"blend\[3\]: no such element; nothing removed"):
        del node["blend[3]"]
    assert node["offsetMid"] == {}


MISSING = object()


@pytest.mark.parametrize(
    "setup, plug, expected",
    [
        ({}, "twist[1]", MISSING),  # node["twist[1]"] reads -1000 here, the pass 0
        ({"twist[1]": None}, "twist[1]", -1000.0),  # there, at its default: a real trap
        ({"twist[1]": 0.2}, "t[1]", 0.2),
        ({}, "offsetMid[1].offsetMidY", MISSING),  # below an element that does not exist
        ({}, "inputTarget[3].inputMatrix", MISSING),
        ({"it[3].tw[0]": 0.5}, "inputTarget[3].tw[1]", MISSING),
        ({}, "envelope", 1.0),  # no element: an unset plug reads as the pass reads it
        ({}, "blend", {}),
    ],
)
def test_get_gives_the_default_for_a_missing_element_only(node, setup, plug, expected):
    for key, value in setup.items():
        node[key] = value
    assert node.get(plug, MISSING) == expected
    assert node.get(plug) == (None if expected is MISSING else expected)
    with pytest.raises(ValueError, match="did you mean"):
        node.get("twsit[1]", 0.0)


@pytest.mark.parametrize(
    "plug, value, message",
    [
        ("blnk[1]", 1.0, "plug 'blnk[1]': unknown attribute 'blnk' (did you mean 'blink'?)"),
        ("blink[1]", 2.0, "plug 'blink[1]': value 2 is beyond the attribute's hard limits (minimum 0, maximum 1)"),
        ("blink[1]", "open", "plug 'blink[1]': 'blink' takes a number, not a string"),
        ("blink[1]", True, "plug 'blink[1]': 'blink' takes a number, not true or false"),
        ("blink[1]", float("nan"), "plug 'blink[1]': nan is not a finite number"),
        ("envelope", float("inf"), "plug 'envelope': inf is not a finite number"),
        ("blink[x]", 1.0, "plug 'blink[x]': an index must be a whole number in brackets, as in blink[0]"),
        ("blink", 1.0, "plug 'blink': 'blink' is an array: give an element index, as in blink[0]"),
        ("offsetMid[0]", (1.0, 2.0), "plug 'offsetMid[0]': 'offsetMid' takes three numbers, not a list of 2"),
        ("inputTarget[0]", 1.0, "plug 'inputTarget[0]': 'inputTarget' is a compound: set its children, or give "
         "null to create the element"),
        ("inputMesh", 1.0, "plug 'inputMesh': 'inputMesh' is a child of 'inputTarget'; write inputTarget[i].inputMesh"),
        ("computeDisplacements", "Go", "plug 'computeDisplacements': 'computeDisplacements' takes one of Run, Stored "
         "or its number, not \"Go\""),
        ("computeDisplacements", 5, "plug 'computeDisplacements': no enum field has the value 5"),
        ("envelope", None, "plug 'envelope': null creates an array element, and 'envelope' is not one"),
        ("outputGeometry[0]", None, "plug 'outputGeometry[0]': 'outputGeometry' is not writable; the node computes it"),
        ("blend[0]", lidmorph.Mesh([[0.0, 0.0, 1.0]]), "plug 'blend[0]': 'blend' does not hold a mesh"),
        ("blend[0]", object(), "plug 'blend[0]': a object is not a plug value"),
        ("inputTarget[0].inputMatrix", np.eye(3), "plug 'inputTarget[0].inputMatrix': a matrix is 16 numbers, row by "
         "row, or a 4x4 array, not shape (3, 3)"),
        ("inputTarget[0].inputMesh", [[0.0, np.nan, 1.0]], "plug 'inputTarget[0].inputMesh': points[0]: nan is not a "
         "finite number"),
        ("inputTarget[0].inputMesh", 5, "plug 'inputTarget[0].inputMesh': 'inputMesh' takes a Mesh, (N, 3) points, an "
         "inline mesh or an OBJ file name, not int"),
        ("blend[0]", 10**400, "plug 'blend[0]': the whole number does not fit a double"),
        ("inputTarget[0].inputMesh", {"points": [[0, 0, 1]], "edges": []}, "plug 'inputTarget[0].inputMesh': unknown "
         "key \"edges\" in an inline mesh (it takes points and faces)"),
    ],
)
def test_a_wrong_plug_or_value_is_a_value_error_as_the_command_words_it(node, plug, value, message):
    with pytest.raises(ValueError) as error:
        node[plug] = value
    assert str(error.value) == message


def test_plug_errors_read_as_the_commands(node, tmp_path):
    scene = tmp_path / "scene.json"
    scene.write_text(
        '{"format": "lidmorph-scene/1", "geometry": [{"mesh": {"points": [[0, 1, 0]]}}],'
        ' "setAttr": {"it[0].eyeMatrx": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}}'
    )
    # The command names the file and the key; the plug's own words follow and are the same.
    said = command_error("run", scene, "--out", tmp_path / "out")
    with pytest.raises(ValueError) as error:
        node["it[0].eyeMatrx"] = np.eye(4)
    assert said.endswith(str(error.value).removeprefix("plug 'it[0].eyeMatrx': "))
    assert "'inputTarget' has no child 'eyeMatrx' (did you mean 'eyeMatrix'?)" in said


@pytest.mark.parametrize(
    "plug, message",
    [
        ("inputTarget[0].inputMesh", "plug 'inputTarget[0].inputMesh': meshes are set, not read back"),
        ("inputTarget[0]", "plug 'inputTarget[0]': 'inputTarget' is a compound: read one of its children"),
        ("inputTarget", "plug 'inputTarget[0]': 'inputTarget' is a compound: read one of its children"),
        ("blinc[0]", "plug 'blinc[0]': unknown attribute 'blinc' (did you mean 'blink'?)"),
    ],
)
def test_a_plug_that_cannot_be_read_is_a_value_error(node, plug, message):
    node["inputTarget[0].inputMatrix"] = np.eye(4)
    with pytest.raises(ValueError) as error:
        node[plug]
    assert str(error.value) == message


def test_messages_are_returned_and_cleared(node):
    lidmorph.messages()
    node["inputTarget[0].inputMesh"] = [[0.0, 0.0, 1.0]]
    node.deform([[0.0, 1.0, 0.0]])
    assert lidmorph.messages() == ["[lidMorph1] maxDisplacement values have been stored successfully."]
    assert lidmorph.messages() == []
    assert node["computeDisplacements"] == 1 and node["maxDisplacement"][0] > 0.0


def test_node_names_are_the_hosts(node):
    assert lidmorph.Node("rig:lidMorph2").name == "rig:lidMorph2"
    for name in ("2lids", "lid morph", "", "rig:"):
        with pytest.raises(ValueError) as error:
            lidmorph.Node(name)
        assert str(error.value) == (
            repr(name) + " is not a node name (letters, digits and _, not starting with a digit; namespaces with :)"
        )


def test_a_deleted_node_says_so_and_crashes_nothing(node):
    gone = lidmorph.Node("gone")
    gone.delete()
    gone.delete()
    for use in (lambda: gone["blend[0]"], lambda: gone.__setitem__("blend[0]", 1.0), lambda: gone.deform([[0, 0, 1]]),
                lambda: "blend[0]" in gone, lambda: gone.indices("blend")):
        with pytest.raises(RuntimeError, match="node 'gone' was deleted"):
            use()
    assert repr(gone) == "<lidmorph.Node 'gone'>" and gone.deleted


def test_info_is_what_the_command_prints_as_json():
    printed = lidmorph_command("info", "--json")
    assert printed.returncode == 0
    assert lidmorph.info() == json.loads(printed.stdout)
    assert lidmorph.info()["module"] == PLUGIN
    assert lidmorph.info()["simd"] in ("avx512", "avx", "sse2", "scalar")


def test_load_keeps_the_module_and_refuses_what_will_not_load():
    assert lidmorph.load() == PLUGIN == lidmorph.default_plugin()
    assert lidmorph.load(PLUGIN) == PLUGIN
    holder = lidmorph.Node("holder")
    with pytest.raises(RuntimeError, match=r"^cannot unload .*: 1 node\(s\) of type lidMorph exist$"):
        lidmorph.load(DRIVER)  # another module replaces this one only when no node exists
    holder.delete()
    for path in ("/no/such/module.so", DRIVER):
        said = command_error("info", "--plugin", path)
        with pytest.raises(RuntimeError) as error:
            lidmorph.load(path)
        assert str(error.value) == said
    assert lidmorph.info()["module"] == PLUGIN  # with none loaded, the default loads on use


def test_the_thread_count_reaches_the_pool_and_changes_no_result(node):
    node["inputTarget[0].inputMesh"] = np.random.default_rng(7).normal(size=(5000, 3))
    node["blend[0]"] = 0.5
    lid = np.random.default_rng(8).normal(size=(5000, 3))
    results = {}
    for count in (1, 3, 0):
        lidmorph.set_threads(count)
        results[count] = node.deform(lid)
    assert lidmorph.threads() == json.loads(lidmorph_command("info", "--json").stdout)["threads"]  # every core
    lidmorph.set_threads(3)
    assert lidmorph.threads() == 3 and lidmorph.info()["threads"] == 3
    lidmorph.set_threads(0)
    np.testing.assert_array_equal(results[1], results[3])
    np.testing.assert_array_equal(results[1], results[0])
    with pytest.raises(ValueError, match=r"threads -1 is not a thread count \(0 for every hardware thread, up to 1024\)"):
        lidmorph.set_threads(-1)
    with pytest.raises(ValueError, match=r"threads 100000 is not a thread count"):
        lidmorph.set_threads(100000)
