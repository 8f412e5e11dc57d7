"""How long a helper the harness starts for a test (the test service, the
line's server) must live: at least as long as the test may run.

scripts/slot-run.sh keeps the test's deadline (Unix ms) in the file whose
Windows path VEXA_TEST_DEADLINE names, moving it later as the machine gets
busier, up to the test's limit times VEXA_STRETCH_MAX, and ends the test
there (SIGKILL 10 s after SIGTERM). The test program's environment reaches
the Linux programs it starts, so a helper reads the same file.
"""
import os
import time

# The helper outlives the test's kill after its deadline.
AFTER_DEADLINE = 60


def _unix_path(windows_path):
    # Slot-run names the file on drive Z:, the host's root.
    if windows_path[:2].upper() != "Z:":
        return None
    return windows_path[2:].replace("\\", "/")


class Lifetime:
    """A fixed life from its start, made longer when the test's deadline
    (plus AFTER_DEADLINE) is later. The deadline is read only once the fixed
    life has passed; when its file has gone with the test, the last one read
    holds."""

    def __init__(self, seconds, environ=None):
        environ = os.environ if environ is None else environ
        self.seconds = seconds
        self.started = time.monotonic()
        self.path = _unix_path(environ.get("VEXA_TEST_DEADLINE", ""))
        self.deadline = None

    def _read_deadline(self):
        if self.path is None:
            return
        try:
            with open(self.path) as f:
                self.deadline = int(f.read().split()[0]) / 1000.0
        except (OSError, ValueError, IndexError):
            pass

    def over(self):
        if time.monotonic() - self.started <= self.seconds:
            return False
        self._read_deadline()
        return self.deadline is None or time.time() > self.deadline + AFTER_DEADLINE

    def why(self):
        if self.deadline is None:
            return "lifetime of %gs passed" % self.seconds
        return "lifetime of %gs and the test's deadline passed" % self.seconds


def slowness(environ=None):
    """How slow the machine is, as the test's limit is stretched: the load
    per core, at least 1, at most VEXA_STRETCH_MAX (1 without it)."""
    environ = os.environ if environ is None else environ
    try:
        most = float(environ.get("VEXA_STRETCH_MAX", "1"))
        with open(environ.get("VEXA_LOADAVG") or "/proc/loadavg") as f:
            load = float(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return 1.0
    return max(1.0, min(most, load / (os.cpu_count() or 1)))
