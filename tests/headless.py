"""The virtual display and the child processes of the tests that run the
real program headless (tst_atspi.py, tst_orca.py)."""

import os
import signal
import subprocess


def start_display():
    """Starts Xvfb on a free display; returns its process and the display
    name, or None as the name when it did not start."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as answer:
        number = answer.readline().strip()
    return server, (":" + number if number else None)


def stop(children):
    """Ends each child still running, the first first: politely, then not."""
    for child in children:
        if child.poll() is None:
            child.send_signal(signal.SIGTERM)
            try:
                child.wait(timeout=20)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()
