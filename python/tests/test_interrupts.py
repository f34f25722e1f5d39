"""Ctrl-C ends a long call from inside it, and SIGTERM leaves no temporary files behind.

Each case runs in a child process, signalled once its call is observably under
way. The child's own SIGINT handler says where the call stood when Python got
round to running it: inside the call (the fault mended: the call runs the
handlers itself) or only after the call had run to its end.
"""

import glob
import os
import signal
import subprocess
import sys
import time

import pytest

# How long a child may take at most, on the slowest machine: only a hung child reaches it.
BOUND = 300

ALIGN = """
import os, signal, numpy as np, pairreg
pair = pairreg.demo_pair(1024, 7, sections=False)
moving, reference = np.tile(pair.moving, (4, 4)), np.tile(pair.reference, (4, 4))
pairreg.align(pair.moving[:256, :256], pair.reference[:256, :256], threads=2)  # libraries started
def tasks():
    return len(os.listdir("/proc/self/task"))
idle = tasks()
def interrupted(signum, frame):
    # The registration's worker threads live while it runs, and only then.
    print("inside" if tasks() > idle else "after", flush=True)
    raise KeyboardInterrupt
signal.signal(signal.SIGINT, interrupted)
print(idle, flush=True)
pairreg.align(moving, reference, threads=2)
"""

STACK = """
import glob, os, signal, sys, pairreg
volume = pairreg.demo_stack(30, 256, seed=4)
def interrupted(signum, frame):
    solved = glob.glob(os.path.join(os.environ["TMPDIR"], "pairreg-stack-*", "out", "stack.tsv"))
    print("after" if solved else "inside", flush=True)
    raise KeyboardInterrupt
if sys.argv[1] == "own-handler":
    signal.signal(signal.SIGINT, interrupted)
pairreg.align_stack(volume, threads=1)
"""


def start(script, tmp_path, *args):
    if not os.path.isdir("/proc/self/task"):
        pytest.skip("needs /proc")
    (tmp_path / "tmp").mkdir()
    env = dict(os.environ, TMPDIR=str(tmp_path / "tmp"))
    return subprocess.Popen([sys.executable, "-c", script, *args], env=env, text=True,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def wait_until(child, condition):
    """Polls for a state of the child's; fails if the child ends first or hangs."""
    deadline = time.monotonic() + BOUND
    while True:
        assert child.poll() is None, child.communicate()[1]
        if condition():
            return
        assert time.monotonic() < deadline, "the child never got there"
        time.sleep(0.01)


def test_ctrl_c_ends_align_from_inside_the_registration(tmp_path):
    child = start(ALIGN, tmp_path)
    idle = int(child.stdout.readline())
    wait_until(child, lambda: len(os.listdir(f"/proc/{child.pid}/task")) > idle)
    child.send_signal(signal.SIGINT)
    out, err = child.communicate(timeout=BOUND)
    assert out.split() == ["inside"]
    assert err.rstrip().endswith("KeyboardInterrupt")


def pair_maps(tmp_path):
    return glob.glob(str(tmp_path / "tmp" / "pairreg-stack-*" / "out" / "pairs" / "*.map"))


def test_ctrl_c_ends_align_stack_before_the_solve(tmp_path):
    child = start(STACK, tmp_path, "own-handler")
    wait_until(child, lambda: pair_maps(tmp_path))
    child.send_signal(signal.SIGINT)
    out, err = child.communicate(timeout=BOUND)
    assert out.split() == ["inside"]
    assert err.rstrip().endswith("KeyboardInterrupt")
    assert os.listdir(tmp_path / "tmp") == []


def test_sigterm_ends_align_stack_by_the_signal_and_leaves_no_temporary_files(tmp_path):
    child = start(STACK, tmp_path, "default-handlers")
    wait_until(child, lambda: pair_maps(tmp_path))
    child.send_signal(signal.SIGTERM)
    _, err = child.communicate(timeout=BOUND)
    assert child.returncode == -signal.SIGTERM, err  # as it would end without pairreg
    assert os.listdir(tmp_path / "tmp") == []
