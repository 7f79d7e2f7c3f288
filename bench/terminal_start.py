#!/usr/bin/env python3
"""Time from start to the terminal host's first screen, on a pseudo-terminal that answers the
start-up queries (device attributes and the rest) and on one that never answers.

The first screen counts as drawn when the status line's last word, "quits", has come out (it is
written with the first frame, on a terminal of 26 rows). The sound device is looked for as the
environment says: SDL_AUDIODRIVER=dummy leaves its search out of the figures.

    bench/terminal_start.py [--program build/zebprimer] [--runs 5]

Prints one line per kind of terminal: the median and the range of the runs, in milliseconds.
"""
import argparse
import fcntl
import os
import pty
import select
import signal
import statistics
import struct
import sys
import termios
import time

FIRST_SCREEN = b"quits"
DEVICE_ATTRIBUTES_QUERY = b"\x1b[c"
DEVICE_ATTRIBUTES_ANSWER = b"\x1b[?62;22c"


def first_screen_millis(program, answers, deadline_seconds=10.0):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.environ.pop("COLORTERM", None)
        os.execv(program, [program, "--host", "terminal", "--sound", "off", "--printer", "none"])
    start = time.monotonic()
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 26, 80, 0, 0))
    seen = b""
    answered = 0
    took = None
    try:
        while time.monotonic() - start < deadline_seconds:
            ready, _, _ = select.select([fd], [], [], 0.05)
            if not ready:
                continue
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            seen += chunk
            if answers:
                while seen.count(DEVICE_ATTRIBUTES_QUERY) > answered:
                    os.write(fd, DEVICE_ATTRIBUTES_ANSWER)
                    answered += 1
            if FIRST_SCREEN in seen:
                took = (time.monotonic() - start) * 1000.0
                break
    finally:
        os.kill(pid, signal.SIGTERM)
        os.waitpid(pid, 0)
        os.close(fd)
    return took


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default="build/zebprimer")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    for label, answers in (("answers", True), ("never answers", False)):
        times = [first_screen_millis(args.program, answers) for _ in range(args.runs)]
        if any(t is None for t in times):
            print(f"{label:14s}: no first screen within 10 s in some runs")
            continue
        print(f"{label:14s}: median {statistics.median(times):6.1f} ms "
              f"(range {min(times):.1f}-{max(times):.1f}, {args.runs} runs)")


if __name__ == "__main__":
    sys.exit(main())
