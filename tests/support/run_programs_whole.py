#!/usr/bin/env python3
"""Runs every GoogleTest program of a build whole, in one process: once in
the order written and once per shuffle seed, with the environment and
working folder CTest gives its tests and with the fixtures they need
started (and stopped at the end) through CTest. A test that leans on one
run before it in the same process fails here, not under CTest.

Usage: run_programs_whole.py BUILD_DIR [--seeds 1,2,3,4,5] [--only REGEX]
                             [--jobs 6] [--logs DIR]
Each run's output goes to DIR/<program>.<whole|seedN>.log. Runs of one
program go one after another (they share table names on the cluster);
programs run side by side. Do not run CTest in the same build folder
meanwhile: both would start the same fixtures.
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys


def parse_args():
    a = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    a.add_argument("build")
    a.add_argument("--seeds", default="1,2,3,4,5")
    a.add_argument("--only", help="only programs whose path matches")
    a.add_argument("--jobs", type=int, default=6)
    a.add_argument("--logs")
    return a.parse_args()


def gtest_programs(build):
    """Each program's properties (from its first test) and the fixtures needed."""
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True, text=True, check=True)
    programs, fixtures = {}, set()
    for t in json.loads(listing.stdout)["tests"]:
        cmd = t.get("command") or []
        if not any(arg.startswith("--gtest_filter") for arg in cmd):
            continue
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        fixtures.update(props.get("FIXTURES_REQUIRED", []))
        programs.setdefault(cmd[0], props)
    return programs, sorted(fixtures)


def environment(props):
    env = dict(os.environ)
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


def run(program, props, seed, logs):
    args = [program] + ([] if seed is None else ["--gtest_shuffle", "--gtest_random_seed=%d" % seed])
    name = os.path.basename(program) + (".whole" if seed is None else ".seed%d" % seed)
    try:
        p = subprocess.run(args, cwd=props.get("WORKING_DIRECTORY", os.path.dirname(program)),
                           env=environment(props), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=1800)
        out, rc = p.stdout, p.returncode
    except subprocess.TimeoutExpired as e:
        out, rc = (e.stdout or b"") + b"\nTIMEOUT\n", "timeout"
    with open(os.path.join(logs, name + ".log"), "wb") as f:
        f.write(out)
    failed = sorted(set(m.decode() for m in re.findall(rb"^\[  FAILED  \] ([A-Za-z_]\S*)", out, re.M)))
    return name, rc, failed


def ctest_fixtures(build, fixtures, step):
    if fixtures:
        names = "|".join(f + "_" + step for f in fixtures)
        subprocess.run(["ctest", "-R", "^(%s)$" % names], cwd=build, check=step == "start",
                       stdout=subprocess.DEVNULL)


def main():
    a = parse_args()
    build = os.path.abspath(a.build)
    logs = a.logs or os.path.join(build, "Testing", "whole")
    os.makedirs(logs, exist_ok=True)
    seeds = [int(s) for s in a.seeds.split(",") if s]
    programs, fixtures = gtest_programs(build)
    chosen = [(p, props) for p, props in programs.items() if not a.only or re.search(a.only, p)]
    results = []

    def program_runs(program, props):
        for seed in [None] + seeds:
            name, rc, failed = run(program, props, seed, logs)
            results.append(rc == 0)
            print("%s %s rc=%s %s" % ("ok  " if rc == 0 else "FAIL", name, rc, " ".join(failed)), flush=True)

    ctest_fixtures(build, fixtures, "start")
    try:
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            list(pool.map(lambda p: program_runs(*p), chosen))
    finally:
        ctest_fixtures(build, fixtures, "stop")
    print("%d runs, %d failed; logs in %s" % (len(results), results.count(False), logs))
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
