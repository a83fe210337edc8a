"""numpy in and numpy out: any (N, 3) float array is read in place and stored in single
precision, results own their memory, and a wrong array is a ValueError saying what to give."""

import gc

import numpy as np
import pytest

import lidmorph

LID = np.array([[-0.5, 0.52, 0.693], [0.0, 0.6, 0.8], [0.5, 0.52, 0.693], [0.25, 0.55, 0.75]])
CLOSED = [[-0.5, 0.0, 0.866], [0.0, 0.0, 1.0], [0.5, 0.0, 0.866], [0.25, 0.0, 0.97]]


@pytest.fixture
def closing(node):
    node["inputTarget[0].inputMesh"] = CLOSED
    node["blend[0]"] = 0.5
    return node


def strided(points):
    """The same points in a non-contiguous view: every other column of a wider array."""
    wide = np.zeros((len(points), 6))
    wide[:, ::2] = points
    return wide[:, ::2]


@pytest.mark.parametrize(
    "given",
    [
        pytest.param(lambda p: p.astype(np.float32), id="float32"),
        pytest.param(lambda p: p.astype(np.float64), id="float64"),
        pytest.param(lambda p: p.astype(np.float16).astype(np.float64), id="float16-values"),
        pytest.param(strided, id="non-contiguous"),
        pytest.param(lambda p: np.asfortranarray(p), id="fortran-order"),
        pytest.param(lambda p: p[::-1][::-1], id="negative-strides"),
        pytest.param(lambda p: p.astype(">f8"), id="big-endian"),
        pytest.param(lambda p: p.tolist(), id="list"),
    ],
)
def test_any_float_array_deforms_as_its_single_precision_values(closing, given):
    points = given(LID)
    expected = closing.deform(lidmorph.Mesh(np.asarray(points, dtype=np.float64).astype(np.float32)))
    result = closing.deform(points)
    assert result.dtype == np.float32 and result.shape == (4, 3)
    assert result.flags.c_contiguous and result.flags.writeable
    np.testing.assert_array_equal(result, expected)


def test_points_are_stored_in_single_precision():
    points = np.array([[0.1, 1.0 / 3.0, 1e-10], [16777217.0, -2.5, 0.0]])
    np.testing.assert_array_equal(lidmorph.Mesh(points).points, points.astype(np.float32))
    assert lidmorph.Mesh(points).points.dtype == np.float32


def test_whole_numbers_are_points_too(closing):
    np.testing.assert_array_equal(closing.deform([[0, 1, 0]]), closing.deform([[0.0, 1.0, 0.0]]))


def test_an_empty_mesh_deforms_to_an_empty_array(node):
    result = node.deform(np.zeros((0, 3)))
    assert result.shape == (0, 3) and result.dtype == np.float32


@pytest.mark.parametrize(
    "points, message",
    [
        (np.zeros(3), "points are an (N, 3) array of numbers, not shape (3,)"),
        (np.zeros((3, 2)), "points are an (N, 3) array of numbers, not shape (3, 2)"),
        (np.zeros((2, 3, 3)), "points are an (N, 3) array of numbers, not shape (2, 3, 3)"),
        (np.zeros((2, 3), dtype=complex), "points are an (N, 3) array of numbers, not an array of complex128"),
        (np.zeros((2, 3), dtype=bool), "points are an (N, 3) array of numbers, not an array of bool"),
        ([[0, 1, 2], [3, 4]], "points are an (N, 3) array of numbers, not list"),
        ("points", "points are an (N, 3) array of numbers, not str"),
        (None, "points are an (N, 3) array of numbers, not NoneType"),
        ([[0.0, np.nan, 0.0]], "points[0]: nan is not a finite number"),
        ([[0.0, 0.0, 0.0], [np.inf, 0.0, 0.0]], "points[1]: inf is not a finite number"),
        ([[-np.inf, 0.0, 0.0]], "points[0]: -inf is not a finite number"),
        ([[0.0, 0.0, 1e39]], "points[0]: 1e+39 does not fit single precision"),
    ],
)
def test_a_wrong_array_is_a_value_error_saying_what_to_give(node, points, message):
    for call in (lambda: node.deform(points), lambda: lidmorph.Mesh(points)):
        with pytest.raises(ValueError) as error:
            call()
        assert str(error.value) == message


@pytest.mark.parametrize(
    "faces, message",
    [
        ([[0, 1, 5]], "face 0 names point 5 of 4"),
        ([[0, 1]], "face 0 has fewer than 3 points"),
        ([[0, 1, -1]], "faces[0]: -1 is not a point index"),
        ([[0, 1, 2.0]], "faces[0]: 2.0 is not a point index"),
        ([[0, 1, True]], "faces[0]: True is not a point index"),
        ([[0, 1, 2], 3], "faces[1]: a face is a list of point indices"),
        ("012", "faces are a list of faces, each a list of point indices"),
    ],
)
def test_wrong_faces_are_value_errors(faces, message):
    with pytest.raises(ValueError) as error:
        lidmorph.Mesh(LID, faces)
    assert str(error.value) == message


def test_faces_may_be_an_index_array():
    mesh = lidmorph.Mesh(LID, np.array([[0, 1, 2], [1, 3, 2]], dtype=np.int32))
    assert mesh.faces == [[0, 1, 2], [1, 3, 2]]
    assert len(mesh) == 4


def test_members_choose_the_vertices_a_pass_visits(closing):
    every = closing.deform(LID)
    some = closing.deform(LID, members=np.array([3, 1, 3]))
    np.testing.assert_array_equal(some[[1, 3]], every[[1, 3]])
    np.testing.assert_array_equal(some[[0, 2]], LID[[0, 2]].astype(np.float32))
    np.testing.assert_array_equal(closing.deform(LID, members=[]), LID.astype(np.float32))


@pytest.mark.parametrize(
    "members, message",
    [
        ([0, 4], "member 4 is not a vertex of the mesh (4 vertices)"),
        ([-1], "member -1 is not a vertex of the mesh (4 vertices)"),
        ([2**40], "member 1099511627776 is not a vertex of the mesh (4 vertices)"),
        ([0.5], "members are vertex ids (whole numbers), not float64"),
        ([[0, 1]], "members are a list of vertex ids, not shape (1, 2)"),
    ],
)
def test_wrong_members_are_value_errors(closing, members, message):
    with pytest.raises(ValueError) as error:
        closing.deform(LID, members=members)
    assert str(error.value) == message


def test_a_world_matrix_is_sixteen_numbers_or_four_by_four(closing):
    matrix = np.eye(4)
    matrix[3, :3] = (0.0, 0.5, 0.0)
    flat = closing.deform(LID, world_matrix=matrix.ravel().tolist())
    np.testing.assert_array_equal(closing.deform(LID, world_matrix=matrix), flat)
    np.testing.assert_array_equal(closing.deform(LID, world_matrix=np.asfortranarray(matrix)), flat)
    with pytest.raises(ValueError, match=r"a matrix is 16 numbers, row by row, or a 4x4 array, not shape \(3, 3\)"):
        closing.deform(LID, world_matrix=np.eye(3))
    with pytest.raises(ValueError, match="a matrix holds finite numbers, not nan"):
        closing.deform(LID, world_matrix=np.full(16, np.nan))


def test_arrays_outlive_the_node_and_the_mesh_that_made_them(closing):
    target = lidmorph.Mesh(CLOSED)
    node = lidmorph.Node("transient")
    node["inputTarget[0].inputMesh"] = target
    node["blend[0]"] = 1.0
    del target  # the node keeps sharing the target's points
    gc.collect()
    first = node.deform(LID)
    kept = first.copy()
    second = node.deform(LID)
    node.delete()
    assert node.deleted
    del node
    gc.collect()
    # Filling memory freed since would change arrays that still pointed into it.
    lidmorph.Node("filler").deform(np.full((64, 3), 7.0))
    np.testing.assert_array_equal(first, kept)
    np.testing.assert_array_equal(second, kept)
    first[:] = 0.0  # each array owns its own points
    np.testing.assert_array_equal(second, kept)


def test_mesh_points_are_a_new_array_each_time():
    mesh = lidmorph.Mesh(LID)
    points = mesh.points
    points[:] = 0.0
    np.testing.assert_array_equal(mesh.points, LID.astype(np.float32))
