"""A virtual X server for the GUI tests and matches.

Xvfb chooses a free display number itself (-displayfd) and writes it once it accepts
connections, so servers started side by side never race for a number, a stale lock
file of a server that died is no obstacle, and nobody has to guess when the server is
ready. A server that does not come up in time is ended and another one started.

    with VirtualDisplay(errors="xvfb-errors.txt") as screen:
        subprocess.run(["xboard"], env=dict(os.environ, DISPLAY=screen.display))
"""
import os
import select
import subprocess
import time

SCREEN = "1024x768x24"
START_SECONDS = 60   # for one server to report its display; generous for a loaded machine
ATTEMPTS = 3


class DisplayError(RuntimeError):
    pass


class VirtualDisplay:
    def __init__(self, screen=SCREEN, errors=None, attempts=ATTEMPTS, timeout=START_SECONDS):
        self.screen = screen
        self.errors = errors
        self.attempts = attempts
        self.timeout = timeout
        self.process = None
        self.display = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *_):
        self.stop()

    def start(self):
        reasons = []
        for attempt in range(self.attempts):
            number, reason = self._start_once()
            if number is not None:
                self.display = f":{number}"
                return self.display
            reasons.append(reason)
            time.sleep(1 + 2 * attempt)
        raise DisplayError("Xvfb did not start: " + "; ".join(reasons))

    def _start_once(self):
        read_end, write_end = os.pipe()
        errors = open(self.errors, "a") if self.errors else subprocess.DEVNULL
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                 "-screen", "0", self.screen],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=errors)
        finally:
            os.close(write_end)
            if errors is not subprocess.DEVNULL:
                errors.close()
        text = b""
        reason = "Xvfb reported no display number"
        deadline = time.monotonic() + self.timeout
        try:
            while not text.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0:
                    reason = f"no display reported within {self.timeout} s"
                    break
                ready, _, _ = select.select([read_end], [], [], left)
                if not ready:
                    continue
                chunk = os.read(read_end, 64)
                if not chunk:
                    reason = f"Xvfb ended with {self.process.wait()}"
                    break
                text += chunk
        finally:
            os.close(read_end)
        if text.endswith(b"\n") and text.strip().isdigit():
            return int(text), None
        self.stop()
        return None, reason

    def stop(self):
        if self.process is not None:
            if self.process.poll() is None:
                self.process.terminate()
                try:
                    self.process.wait(10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
            self.process = None
