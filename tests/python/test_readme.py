"""The README's Python examples run as they stand: the blocks are taken from the file itself,
so the page cannot drift from the module."""

import os
import subprocess
import sys

from conftest import SOURCE, markdown_block


def test_the_blink_sweep_prints_a_gap_closing_to_nothing(tmp_path):
    script = tmp_path / "sweep.py"
    script.write_text(markdown_block((SOURCE / "README.md").read_text(), "<!-- example: sweep.py -->", "python"))
    result = subprocess.run([sys.executable, str(script)], cwd=SOURCE, capture_output=True, text=True,
                            env=os.environ)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    gaps = [float(line.rsplit(" ", 1)[1]) for line in lines]
    assert [line.split(":")[0] for line in lines] == [f"blink {b / 10:.1f}" for b in range(11)]
    assert gaps[0] > 0.3 and gaps[-1] == 0.0
    assert all(a > b for a, b in zip(gaps, gaps[1:]))


def test_the_pytest_check_of_the_demo_rig_passes(tmp_path):
    script = tmp_path / "test_rig.py"
    script.write_text(markdown_block((SOURCE / "README.md").read_text(), "<!-- example: test_rig.py -->", "python"))
    result = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", "-W",
                             "error::lidmorph.SceneWarning", str(script)], cwd=SOURCE, capture_output=True,
                            text=True, env=os.environ)
    assert result.returncode == 0, result.stdout + result.stderr
    assert "2 passed" in result.stdout
