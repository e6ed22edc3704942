#!/usr/bin/env python3
"""Runs every GoogleTest program of a build whole, in one process: once in
the order written and once per shuffle seed, with the environment and
working folder CTest gives its tests and with the fixtures they need
started (and stopped at the end) through CTest. A test that leans on one
run before it in the same process fails here, not under CTest. The other
tests of the suite (scripts) run once a round as CTest would run them.

The suite runs --rounds times on the same fixtures (so on one database
cluster): a second round fails where the first left something behind.
Each program runs with HOME set to a new empty folder of its own and with
no XDG base folders set (so they lie in HOME); whatever is left in such a
folder at the end is listed under the program's name and fails the run.

Usage: run_programs_whole.py BUILD_DIR [--seeds 1,2,3,4,5] [--rounds 2]
                             [--only REGEX] [--jobs 6] [--logs DIR]
Each run's output goes to DIR/<program>.<whole|seedN|roundN>.log. Runs of
one program go one after another (they share table names on the cluster);
programs run side by side; a round starts when the one before has ended.
Do not run CTest in the same build folder meanwhile: both would start the
same fixtures.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Unset, these lie under HOME, where the check looks.
XDG_BASES = ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME")


def parse_args():
    a = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    a.add_argument("build")
    a.add_argument("--seeds", default="1,2,3,4,5")
    a.add_argument("--rounds", type=int, default=2)
    a.add_argument("--only", help="only programs whose path matches")
    a.add_argument("--jobs", type=int, default=6)
    a.add_argument("--logs")
    return a.parse_args()


def suite(build):
    """Each GoogleTest program's properties (from its first test), the other
    tests (name: command and properties) and the fixtures needed."""
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True, text=True, check=True)
    programs, others, fixtures = {}, {}, set()
    for t in json.loads(listing.stdout)["tests"]:
        cmd = t.get("command") or []
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        if not cmd or "FIXTURES_SETUP" in props or "FIXTURES_CLEANUP" in props:
            continue
        fixtures.update(props.get("FIXTURES_REQUIRED", []))
        if any(arg.startswith("--gtest_filter") for arg in cmd):
            programs.setdefault(cmd[0], props)
        else:
            others[t["name"]] = (cmd, props)
    return programs, others, sorted(fixtures)


def environment(props, home):
    env = dict(os.environ)
    env["HOME"] = home
    for name in XDG_BASES:
        env.pop(name, None)
    for item in props.get("ENVIRONMENT", []):
        name, value = item.split("=", 1)
        env[name] = value
    for item in props.get("ENVIRONMENT_MODIFICATION", []):
        name, change = item.split("=", 1)
        op, value = change.split(":", 1)
        if op == "set":
            env[name] = value
        elif op == "unset":
            env.pop(name, None)
        else:
            sys.exit("environment change %s is not handled" % op)
    return env


def run(args, props, name, home, logs):
    try:
        p = subprocess.run(args, cwd=props.get("WORKING_DIRECTORY", os.path.dirname(args[0])),
                           env=environment(props, home), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=1800)
        out, rc = p.stdout, p.returncode
    except subprocess.TimeoutExpired as e:
        out, rc = (e.stdout or b"") + b"\nTIMEOUT\n", "timeout"
    with open(os.path.join(logs, name + ".log"), "wb") as f:
        f.write(out)
    failed = sorted(set(m.decode() for m in re.findall(rb"^\[  FAILED  \] ([A-Za-z_]\S*)", out, re.M)))
    return rc, failed


def ctest_fixtures(build, fixtures, step, home):
    if fixtures:
        names = "|".join(f + "_" + step for f in fixtures)
        subprocess.run(["ctest", "-R", "^(%s)$" % names], cwd=build, check=step == "start",
                       stdout=subprocess.DEVNULL, env=environment({}, home))


def left_in(home):
    """What is left in a home folder, each path with a trailing / for a folder."""
    found = []
    for top, dirs, files in os.walk(home):
        rel = os.path.relpath(top, home)
        for d in sorted(dirs):
            path = os.path.join(top, d)
            if os.path.islink(path) or not os.listdir(path):
                found.append(os.path.normpath(os.path.join(rel, d)) + "/")
        found.extend(os.path.normpath(os.path.join(rel, f)) for f in sorted(files))
    return found


def grouped(paths, depth=3):
    """Paths cut to their first `depth` parts, with how many lie below each."""
    places = {}
    for path in paths:
        parts = path.rstrip("/").split("/")
        place = "/".join(parts[:depth]) + ("/" if len(parts) > depth or path.endswith("/") else "")
        places[place] = places.get(place, 0) + 1
    return places


def main():
    a = parse_args()
    build = os.path.abspath(a.build)
    logs = a.logs or os.path.join(build, "Testing", "whole")
    os.makedirs(logs, exist_ok=True)
    seeds = [int(s) for s in a.seeds.split(",") if s]
    programs, others, fixtures = suite(build)
    chosen = [(os.path.basename(p), [p], props) for p, props in programs.items() if not a.only or re.search(a.only, p)]
    chosen += [(name, cmd, props) for name, (cmd, props) in others.items() if not a.only or re.search(a.only, name)]
    homes = tempfile.mkdtemp(prefix="yorb-homes.")
    for name, _, _ in chosen + [("fixtures", None, None)]:
        os.makedirs(os.path.join(homes, name), exist_ok=True)
    results = []

    def program_runs(round_no, name, cmd, props):
        home = os.path.join(homes, name)
        is_gtest = cmd[0] in programs
        runs = [([], ".whole" if round_no == 1 else ".round%d" % round_no)]
        if is_gtest and round_no == 1:
            runs += [(["--gtest_shuffle", "--gtest_random_seed=%d" % s], ".seed%d" % s) for s in seeds]
        for extra, suffix in runs:
            rc, failed = run(cmd + extra, props, name + suffix, home, logs)
            results.append(rc == 0)
            print("%s %s rc=%s %s" % ("ok  " if rc == 0 else "FAIL", name + suffix, rc, " ".join(failed)), flush=True)

    fixture_home = os.path.join(homes, "fixtures")
    ctest_fixtures(build, fixtures, "start", fixture_home)
    try:
        for round_no in range(1, a.rounds + 1):
            with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
                list(pool.map(lambda c: program_runs(round_no, *c), chosen))
    finally:
        ctest_fixtures(build, fixtures, "stop", fixture_home)
    left = {name: left_in(os.path.join(homes, name)) for name in sorted(os.listdir(homes))}
    for name, paths in left.items():
        for place, count in grouped(paths).items():
            print("LEFT IN HOME %s: %s%s" % (name, place, " (%d)" % count if count > 1 else ""), flush=True)
    dirty = [name for name, paths in left.items() if paths]
    shutil.rmtree(homes, ignore_errors=True)
    print("%d runs, %d failed, %d left something in HOME; logs in %s"
          % (len(results), results.count(False), len(dirty), logs))
    return 0 if all(results) and not dirty else 1


if __name__ == "__main__":
    sys.exit(main())
