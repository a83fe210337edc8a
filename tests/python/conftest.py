"""Shared pieces of the Python suites: where the build put things, the command run as a user
runs it, scenes played through lidmorph.Node, and the README's example scene."""

import json
import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

import lidmorph

SOURCE = Path(os.environ["LIDMORPH_SOURCE_DIR"])
RUNNER = os.environ["LIDMORPH_RUNNER"]
PLUGIN = os.environ["LIDMORPH_PLUGIN"]
DRIVER = os.environ["LIDMORPH_DRIVER"]


def markdown_block(text, marker, language):
    """The ```language block right after the marker line."""
    lines = text.splitlines()
    start = lines.index(marker) + 1
    assert lines[start] == "```" + language, f"no ```{language} block right after {marker}"
    end = lines.index("```", start + 1)
    return "\n".join(lines[start + 1 : end]) + "\n"


def readme_scene():
    return markdown_block((SOURCE / "README.md").read_text(), "<!-- example: scene.json -->", "json")


def lidmorph_command(*args, cwd=None):
    return subprocess.run([RUNNER, *map(str, args)], cwd=cwd, capture_output=True, text=True)


def command_error(*args, cwd=None):
    """The one-line error of a command that refuses its input, without "lidmorph: error: "."""
    result = lidmorph_command(*args, cwd=cwd)
    assert result.returncode in (1, 2), result
    line = result.stderr.strip()
    assert line.startswith("lidmorph: error: ") and "\n" not in line, line
    return line[len("lidmorph: error: ") :]


def command_report(scene, out):
    result = lidmorph_command("run", scene, "--out", out, "--points")
    assert result.returncode == 0, result.stderr
    return json.loads((Path(out) / "report.json").read_text())


def points_of(report_frame):
    """A report frame's points as float32 arrays, which they were before printing."""
    return [np.array(g["points"], dtype=np.float32).reshape(-1, 3) for g in report_frame["geometry"]]


def _mesh(value, folder):
    if isinstance(value, str):
        return lidmorph.read_obj(str(folder / value))
    return lidmorph.Mesh(value["points"], value.get("faces"))


def _plug_value(value, folder):
    # Mesh values of a scene: file names relative to the scene, inline meshes as they are.
    if isinstance(value, str) and value.endswith(".obj"):
        return str(folder / value)
    return value


def play_through_node(scene_path):
    """Plays a scene file with lidmorph.Node calls only, as a script would: the frames as the
    report lists them, with points and maxDisplacement read back from the node."""
    scene_path = Path(scene_path)
    scene = json.loads(scene_path.read_text())
    folder = scene_path.parent
    node = lidmorph.Node(scene.get("name", "lidMorph1"))
    geometry = [
        (_mesh(g["mesh"], folder), g.get("worldMatrix"), g.get("members")) for g in scene["geometry"]
    ]
    lidmorph.messages()
    for plug, value in scene.get("setAttr", {}).items():
        node[plug] = _plug_value(value, folder)
    frames = []
    for number, frame in enumerate(scene.get("frames", [{}]), start=1):
        for plug in frame.get("remove", []):
            if plug in node:
                del node[plug]
        for plug, value in frame.get("setAttr", {}).items():
            node[plug] = _plug_value(value, folder)
        points = [
            node.deform(mesh, world_matrix=matrix, members=members, multi_index=g)
            for g, (mesh, matrix, members) in enumerate(geometry)
        ]
        frames.append(
            {
                "frame": number,
                "messages": lidmorph.messages(),
                "computeDisplacements": node["computeDisplacements"],
                "maxDisplacement": node["maxDisplacement"],
                "points": points,
            }
        )
    node.delete()
    return frames


@pytest.fixture
def readme_scene_file(tmp_path):
    path = tmp_path / "scene.json"
    path.write_text(readme_scene())
    return path


@pytest.fixture
def node():
    made = lidmorph.Node("lidMorph1")
    yield made
    made.delete()
    lidmorph.messages()
