"""Nodes in several Python threads at once: every pass gives what it gives alone, and nothing
a thread does to its node reaches another's."""

import threading

import numpy as np
import pytest

import lidmorph
from conftest import SOURCE

ROWS = 40


def lid(rows):
    """A strip of lid vertices on the unit sphere above the eye's centre line."""
    angle = np.linspace(0.3, 1.2, rows)
    x = np.linspace(-0.5, 0.5, rows)
    return np.stack([x, np.sin(angle) * 0.8, np.cos(angle) * 0.8], axis=1)


def closed(rows):
    """The strip rotated down onto the centre line, at the same distance from the X axis."""
    points = lid(rows)
    points[:, 1], points[:, 2] = 0.0, 0.8
    return points


def sweep(node, values):
    """Blend sweep on one node: the points of every pass and the measurement they left."""
    results = []
    for value in values:
        node["blend[0]"] = value
        node["offsetMid[0]"] = (0.0, value * 0.1, 0.0)
        results.append(node.deform(lid(ROWS)))
    return results, node["maxDisplacement[0]"]


def make_node(name):
    node = lidmorph.Node(name)
    node["inputTarget[0].inputMesh"] = closed(ROWS)
    return node


def test_two_nodes_in_two_threads_give_what_they_give_alone():
    plans = {"leftLid": np.linspace(0.0, 1.0, 30), "rightLid": np.linspace(1.0, 0.2, 30)}
    alone = {}
    for name, values in plans.items():
        node = make_node(name)
        alone[name] = sweep(node, values)
        node.delete()

    together = {}
    errors = []
    start = threading.Barrier(len(plans))

    def work(name):
        try:
            node = make_node(name)
            start.wait()
            together[name] = sweep(node, plans[name])
            node.delete()
        except Exception as error:  # reported below, not lost in the thread
            errors.append(error)

    threads = [threading.Thread(target=work, args=(name,)) for name in plans]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert errors == []
    for name in plans:
        got_points, got_measure = together[name]
        want_points, want_measure = alone[name]
        assert got_measure == want_measure
        for got, want in zip(got_points, want_points, strict=True):
            np.testing.assert_array_equal(got, want)
    lidmorph.messages()


def test_one_node_shared_by_threads_stays_whole():
    node = make_node("shared")
    node["blend[0]"] = 0.5
    expected = node.deform(lid(ROWS))
    errors = []

    def work():
        try:
            for _ in range(50):
                np.testing.assert_array_equal(node.deform(lid(ROWS)), expected)
                assert node["blend[0]"] == 0.5
                node["blend[0]"] = 0.5  # the same value from every thread
        except Exception as error:
            errors.append(error)

    threads = [threading.Thread(target=work) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert errors == []
    node.delete()
    lidmorph.messages()


def test_one_scene_played_from_eight_threads_gives_the_one_thread_points():
    scene = lidmorph.load_scene(SOURCE / "examples" / "demo" / "scene.json")
    count = len(scene.frames)
    # Forwards, backwards and repeated, so that plays restart from the setup among each other's.
    plans = [[(7 * t + 11 * k) % count for k in range(6)] for t in range(8)]
    alone = {index: scene.play(index) for index in sorted({i for plan in plans for i in plan})}
    results = [[] for _ in plans]
    errors = []
    start = threading.Barrier(len(plans))

    def work(t):
        try:
            start.wait()
            for index in plans[t]:
                results[t].append((index, scene.play(index)))
        except Exception as error:  # reported below, not lost in the thread
            errors.append(error)

    threads = [threading.Thread(target=work, args=(t,)) for t in range(len(plans))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert errors == []
    for t, played in enumerate(results):
        assert [index for index, _ in played] == plans[t]
        for index, points in played:
            assert len(points) == len(alone[index]), (t, index)
            for got, want in zip(points, alone[index], strict=True):
                np.testing.assert_array_equal(got, want, err_msg=f"thread {t}, frame index {index}")
    lidmorph.messages()


@pytest.mark.parametrize("multi_index", [2**32 - 1, 2**32 - 2, 65536, 10**9])
def test_a_geometry_index_too_large_for_the_node_is_a_value_error(multi_index):
    node = lidmorph.Node("tooFar")
    node["inputTarget[0].inputMesh"] = closed(ROWS)
    node["blend[0]"] = 0.5
    with pytest.raises(ValueError, match=f"multi_index {multi_index} is beyond the largest geometry index, 65535"):
        node.deform(lid(ROWS), multi_index=multi_index)
    np.testing.assert_array_equal(node.deform(lid(ROWS), multi_index=65535), node.deform(lid(ROWS)))
    node.delete()
    lidmorph.messages()
