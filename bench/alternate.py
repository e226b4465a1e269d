#!/usr/bin/env python3
"""Times two commands side by side, alternating their runs (A B B A A B ...), so that a change
in the machine's load weighs on both alike instead of on whichever ran at the time.

    alternate.py MIN_RUNS "COMMAND A" "COMMAND B"

Each command is split like a shell would split it but run without a shell, its output
discarded. One warm-up run each, then pairs of runs until each command has run at least
MIN_RUNS times and for at least three seconds in all. Prints
"median_a cpu_a median_b cpu_b": median wall seconds and mean user + system seconds.
Exits non-zero when a command fails.
"""
import os
import shlex
import statistics
import sys
import time

MIN_SECONDS = 3.0


def run(argv):
    """Wall seconds and user + system seconds of one run of argv."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        actions = [(os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)]
        start = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    finally:
        os.close(devnull)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: " + shlex.join(argv))
    return wall, usage.ru_utime + usage.ru_stime


def main():
    min_runs = int(sys.argv[1])
    commands = [shlex.split(sys.argv[2]), shlex.split(sys.argv[3])]
    for argv in commands:
        run(argv)
    walls, cpus = ([], []), ([], [])
    pair = 0
    while min(len(w) for w in walls) < min_runs or min(sum(w) for w in walls) < MIN_SECONDS:
        order = (0, 1) if pair % 2 == 0 else (1, 0)
        for which in order:
            wall, cpu = run(commands[which])
            walls[which].append(wall)
            cpus[which].append(cpu)
        pair += 1
    print(" ".join("%s %s" % (statistics.median(walls[i]), statistics.mean(cpus[i])) for i in (0, 1)))


if __name__ == "__main__":
    main()
