"""Scenes and OBJ files from Python: what the command refuses is refused with its words,
ValueError for what is in a file, OSError for a file that cannot be read or written."""

import errno
import os
import pathlib
import socket
import stat

import numpy as np
import pytest

import lidmorph
from conftest import command_error

GOOD_OBJ = "# a lid\nv -0.5 0.52 0.693\nv 0.0 0.6 0.8\nv 0.5 0.52 0.693\nvt 0 0\nf 1/1 2/1 3/1\n"

BAD_SCENES = {
    "not-json": "{",
    "format": '{"format": "lidmorph-scene/2", "geometry": [{"mesh": {"points": [[0, 1, 0]]}}]}',
    "late-plug": '{"format": "lidmorph-scene/1", "geometry": [{"mesh": {"points": [[0, 1, 0]]}}],'
    ' "frames": [{}, {"setAttr": {"blnk[1]": 1}}]}',
    "limit": '{"format": "lidmorph-scene/1", "geometry": [{"mesh": {"points": [[0, 1, 0]]}}],'
    ' "setAttr": {"blink[0]": -1}}',
    "members": '{"format": "lidmorph-scene/1", "geometry": [{"mesh": {"points": [[0, 1, 0]]}, "members": [1]}]}',
    "missing-mesh-file": '{"format": "lidmorph-scene/1", "geometry": [{"mesh": "nowhere.obj"}]}',
    "bad-mesh-file": '{"format": "lidmorph-scene/1", "geometry": [{"mesh": "bad.obj"}]}',
}


@pytest.mark.parametrize("name", BAD_SCENES)
def test_a_scene_the_command_refuses_is_a_value_error_with_its_words(tmp_path, name):
    (tmp_path / "bad.obj").write_text("v 0 1 zero\n")
    scene = tmp_path / "scene.json"
    scene.write_text(BAD_SCENES[name])
    said = command_error("run", scene, "--out", tmp_path / "out")
    with pytest.raises(ValueError) as error:
        lidmorph.run_scene(str(scene))
    assert str(error.value) == said


def make_fifo(path):
    os.mkfifo(path)
    return path


@pytest.mark.parametrize(
    "make, kind, words",
    [
        (lambda folder: folder / "none.json", FileNotFoundError, "No such file or directory"),
        (lambda folder: folder, IsADirectoryError, "it is a folder"),
        # Refused before a read that would wait for a writer, or never end.
        (lambda folder: make_fifo(folder / "pipe.json"), OSError, "it is a FIFO (a named pipe), not a file"),
        (lambda folder: pathlib.Path("/dev/zero"), OSError, "it is a device, not a file"),
    ],
)
def test_a_scene_that_cannot_be_read_is_an_os_error(tmp_path, make, kind, words):
    path = make(tmp_path)
    said = command_error("run", path, "--out", tmp_path / "out")
    assert said == f"{path}: cannot read the scene: {words}"
    with pytest.raises(kind) as error:
        lidmorph.run_scene(str(path))
    assert (error.value.filename, error.value.strerror) == (str(path), f"cannot read the scene: {words}")


def test_obj_files_read_and_write_back_exactly(tmp_path):
    source = tmp_path / "lid.obj"
    source.write_text(GOOD_OBJ)
    mesh = lidmorph.read_obj(str(source))
    assert mesh.faces == [[0, 1, 2]]
    np.testing.assert_array_equal(mesh.points, np.array([[-0.5, 0.52, 0.693], [0, 0.6, 0.8], [0.5, 0.52, 0.693]],
                                                        dtype=np.float32))
    copy = tmp_path / "copy.obj"
    lidmorph.write_obj(str(copy), mesh)
    again = lidmorph.read_obj(str(copy))
    np.testing.assert_array_equal(again.points, mesh.points)
    assert again.faces == mesh.faces
    assert copy.read_text().splitlines()[0] == "# lidmorph"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["copy.obj", "lid.obj"]  # no temporary left


def test_deformed_points_are_written_as_they_are(tmp_path):
    path = tmp_path / "out.obj"
    lidmorph.write_obj(str(path), np.array([[0.1, np.nan, -np.inf]]), faces=None, comment="frame 1")
    assert path.read_text() == "# frame 1\nv 0.1 nan -inf\n"
    lidmorph.write_obj(str(path), [[0, 0, 0], [1, 0, 0], [0, 1, 0]], faces=[[0, 1, 2]])
    assert path.read_text().endswith("f 1 2 3\n")
    with pytest.raises(ValueError, match="face 0 names point 3 of 3"):
        lidmorph.write_obj(str(path), [[0, 0, 0], [1, 0, 0], [0, 1, 0]], faces=[[0, 1, 3]])
    with pytest.raises(ValueError, match="faces come with the Mesh; give faces with points only"):
        lidmorph.write_obj(str(path), lidmorph.Mesh([[0, 0, 0]]), faces=[[0, 0, 0]])
    assert path.read_text().endswith("f 1 2 3\n")  # a refused write leaves the file as it was


def test_a_malformed_obj_is_a_value_error_with_the_commands_words(tmp_path):
    bad = tmp_path / "bad.obj"
    bad.write_text("v 0 1 2\nf 1 2 3\n")
    scene = tmp_path / "scene.json"
    scene.write_text('{"format": "lidmorph-scene/1", "geometry": [{"mesh": "bad.obj"}]}')
    said = command_error("run", scene, "--out", tmp_path / "out")
    assert said == f"{bad}: line 2: face names vertex 2 of 1"
    with pytest.raises(ValueError) as error:
        lidmorph.read_obj(str(bad))
    assert str(error.value) == said


@pytest.mark.parametrize(
    "call, number",
    [
        (lambda folder: lidmorph.read_obj(str(folder / "none.obj")), errno.ENOENT),
        (lambda folder: lidmorph.read_obj(str(folder)), errno.EISDIR),
        (lambda folder: lidmorph.write_obj(str(folder / "no" / "such.obj"), [[0, 0, 0]]), errno.ENOENT),
        (lambda folder: lidmorph.write_obj(str(folder), [[0, 0, 0]]), errno.EISDIR),
        (lambda folder: lidmorph.Node("reader").__setitem__("it[0].inputMesh", str(folder / "none.obj")),
         errno.ENOENT),
    ],
)
def test_a_file_that_cannot_be_read_or_written_is_an_os_error(tmp_path, call, number):
    with pytest.raises(OSError) as error:
        call(tmp_path)
    assert error.value.errno == number
    assert error.value.filename.startswith(str(tmp_path))


def _fifo(path):
    os.mkfifo(path)


def _socket(path):
    listener = socket.socket(socket.AF_UNIX)
    listener.bind(str(path))
    return listener


def _device(path):
    # A node of its own, never the system's: /dev/null's numbers in the test's folder.
    try:
        os.mknod(path, 0o600 | stat.S_IFCHR, os.makedev(1, 3))
    except PermissionError:
        pytest.skip("making a device node needs root")


@pytest.mark.parametrize(
    "make, kind, words",
    [
        (_fifo, stat.S_ISFIFO, "it is a FIFO (a named pipe), not a file"),
        (_socket, stat.S_ISSOCK, "it is a socket, not a file"),
        (_device, stat.S_ISCHR, "it is a device, not a file"),
    ],
)
def test_write_obj_refuses_what_is_no_file_and_leaves_it(tmp_path, make, kind, words):
    path = tmp_path / "special.obj"
    held = make(path)
    with pytest.raises(OSError) as error:
        lidmorph.write_obj(path, [[0, 0, 0]])
    assert (error.value.errno, error.value.strerror, error.value.filename) == (
        errno.EINVAL, f"cannot write the file: {words}", str(path))
    assert kind(os.lstat(path).st_mode), "left as it was"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["special.obj"]  # no temporary left
    if held:
        held.close()


def test_write_obj_replaces_a_link_or_a_hard_link_and_never_writes_through_one(tmp_path):
    """The runner's rule for its own names: a link at the path is replaced by the file, and
    the file it points to is never written; a hard link's other name keeps the old file."""
    target = tmp_path / "target.obj"
    target.write_text("the user's\n")
    link, hard = tmp_path / "link.obj", tmp_path / "hard.obj"
    link.symlink_to(target)
    os.link(target, hard)
    # Where a writer with a fixed temporary name would write first.
    planted = tmp_path / ".hard.obj.lidmorph-tmp"
    planted.symlink_to(target)
    for path in (link, hard):
        lidmorph.write_obj(path, [[0, 0, 0]], comment="new")
        assert not path.is_symlink()
        assert path.read_text() == "# new\nv 0 0 0\n"
    assert target.read_text() == "the user's\n"
    assert os.stat(target).st_nlink == 1
    assert sorted(p.name for p in tmp_path.iterdir()) == [planted.name, "hard.obj", "link.obj", "target.obj"]
