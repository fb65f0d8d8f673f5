#!/usr/bin/env python3
"""The preset-walk figures of brivane_preset_walk_bench, every part in one session.

Makes the large trees once (deep and flat, every product) in a temporary folder, then:
  a  closing each editor during its first walk, deep and flat trees (a process per case);
  b  each editor at rest on the deep tree and with an empty User folder (a process per case);
  c  nine processes, each with a Fennrow editor open on the deep tree (--hold): the inotify
     watches they hold, counted from /proc/<pid>/fdinfo, against fs.inotify.max_user_watches.
     They run as another user (nobody by default): the kernel counts watches per user, so
     they neither take the watches of the machine's other programs nor count them.
Prints a summary, the load average and the folder of the per-case logs (stderr of each
case: every cycle, every stall, every change seen in the tree, with its path).

    xvfb-run -a -s "-screen 0 1920x1200x24" python3 bench/threads/walks.py \\
        build/bench/threads/brivane_preset_walk_bench --rest-seconds 300

BRIVANE_BENCH_PLUGIN_BUILD and the program's other settings (tree sizes, cycles, delays) pass
through the environment.
"""
import argparse
import json
import os
import pwd
import re
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TARGETS = ["BrivaneFennrow", "BrivaneHalcyraVelk", "BrivaneRevalo"]


def load():
    return "load average %.2f, %.2f, %.2f" % os.getloadavg()


def run_case(program, case, env, logs):
    log = os.path.join(logs, case.replace("/", "_") + ".log")
    with open(log, "w") as err:
        out = subprocess.run([program, f"--benchmark_filter=^{re.escape(case)}(/|$)", "--benchmark_format=json"],
                             env=env, stdout=subprocess.PIPE, stderr=err, text=True)
    try:
        runs = json.loads(out.stdout)["benchmarks"]
    except (ValueError, KeyError):
        runs = []
    if not runs or runs[0].get("error_occurred"):
        message = runs[0].get("error_message") if runs else f"exit {out.returncode}"
        print(f"  {case}: failed ({message}), see {log}", flush=True)
        return None, log
    return runs[0], log


def changes_in(log):
    """The lines that name a change in the tree (under the program's change headings)."""
    lines, keep = [], False
    with open(log) as f:
        for line in f:
            if line.startswith("  changes seen") or line.startswith("  differences"):
                keep = not line.rstrip().endswith(": 0")
                if keep:
                    lines.append(line.rstrip())
            elif keep and line.startswith("    "):
                lines.append(line.rstrip())
            else:
                keep = False
    return lines


def inotify_watches(pid):
    """Watches held by each inotify descriptor of a process."""
    counts = []
    try:
        fds = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return counts
    for fd in fds:
        try:
            if os.readlink(f"/proc/{pid}/fd/{fd}") != "anon_inode:inotify":
                continue
            with open(f"/proc/{pid}/fdinfo/{fd}") as info:
                counts.append(sum(1 for line in info if line.startswith("inotify wd:")))
        except OSError:
            pass
    return counts


def watches_of_user(uid):
    total = 0
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.stat(f"/proc/{entry}").st_uid != uid:
                continue
        except OSError:
            continue
        total += sum(inotify_watches(int(entry)))
    return total


def rss_mb(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return 0.0


def hold_part(args, env, logs):
    with open("/proc/sys/fs/inotify/max_user_watches") as f:
        limit = int(f.read())
    env = dict(env)
    user = pwd.getpwnam(args.hold_user) if args.hold_user else pwd.getpwuid(os.getuid())
    if args.hold_user and "XAUTHORITY" in env and os.path.exists(env["XAUTHORITY"]):
        # The display's cookie, readable by that user.
        copy = os.path.join(args.work, "Xauthority")
        shutil.copyfile(env["XAUTHORITY"], copy)
        os.chown(copy, user.pw_uid, user.pw_gid)
        env["XAUTHORITY"] = copy
    before = watches_of_user(user.pw_uid)

    processes = []
    for i in range(args.hold_processes):
        err = open(os.path.join(logs, f"hold_{i + 1}.log"), "w")
        extra = {"user": user.pw_uid, "group": user.pw_gid, "extra_groups": []} if args.hold_user else {}
        processes.append(subprocess.Popen([args.program, f"--hold={args.hold_target}"], env=env, stdin=subprocess.PIPE,
                                          stdout=subprocess.PIPE, stderr=err, text=True, **extra))
    started = time.monotonic()
    ready = 0
    for p in processes:
        remaining = max(1.0, 120.0 - (time.monotonic() - started))
        if select.select([p.stdout], [], [], remaining)[0] and p.stdout.readline().startswith("ready"):
            ready += 1

    # Until the watches held stop growing for a while (each editor's first walk done).
    most, steady_since, held = 0, time.monotonic(), []
    while time.monotonic() - started < args.hold_limit:
        time.sleep(2.0)
        held = [sum(inotify_watches(p.pid)) for p in processes]
        if sum(held) > most:
            most, steady_since = sum(held), time.monotonic()
        elif time.monotonic() - steady_since >= args.hold_steady and time.monotonic() - started >= 30:
            break
    settled = time.monotonic() - started
    of_user = watches_of_user(user.pw_uid)
    rss = [rss_mb(p.pid) for p in processes]

    for p in processes:
        p.stdin.close()
    for p in processes:
        try:
            p.wait(timeout=120)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()

    print(f"c) {args.hold_processes} processes with a {args.hold_target} editor on the deep tree, as {user.pw_name} "
          f"({ready} ready), watches counted for {settled:.0f} s:")
    print(f"   held per process: {held}")
    print(f"   held in all: {sum(held)} of max_user_watches {limit} = {100.0 * sum(held) / limit:.1f} %; "
          f"the user's watches in all processes: {of_user} (before: {before}), left free: {100.0 * (limit - of_user) / limit:.1f} %")
    print(f"   resident memory per process: {', '.join(f'{m:.0f}' for m in rss)} MB")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--parts", default="abc")
    parser.add_argument("--targets", default=",".join(TARGETS))
    parser.add_argument("--rest-seconds", type=float, default=300.0)
    parser.add_argument("--cycles", type=int, default=30)
    parser.add_argument("--hold-processes", type=int, default=9)
    parser.add_argument("--hold-target", default="BrivaneFennrow")
    parser.add_argument("--hold-user", default="nobody", help="empty: this user")
    parser.add_argument("--hold-limit", type=float, default=300.0, help="seconds at most")
    parser.add_argument("--hold-steady", type=float, default=20.0, help="seconds without a new watch")
    parser.add_argument("--keep", action="store_true", help="keep the trees and logs")
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    targets = [t for t in args.targets.split(",") if t]

    print(time.strftime("%Y-%m-%d %H:%M:%S"), load(), flush=True)
    args.work = tempfile.mkdtemp(prefix="walks-")
    os.chmod(args.work, 0o755)
    logs = os.path.join(args.work, "logs")
    os.mkdir(logs)
    env = dict(os.environ)
    env["BRIVANE_BENCH_TREE_DATA"] = os.path.join(args.work, "deep")
    env["BRIVANE_BENCH_FLAT_TREE_DATA"] = os.path.join(args.work, "flat")
    env["BRIVANE_BENCH_REST_SECONDS"] = str(args.rest_seconds)
    env["BRIVANE_BENCH_CLOSE_CYCLES"] = str(args.cycles)
    try:
        for shape in ("deep", "flat") if "a" in args.parts else ("deep",):
            made = subprocess.run([args.program, f"--make-tree={env['BRIVANE_BENCH_TREE_DATA' if shape == 'deep' else 'BRIVANE_BENCH_FLAT_TREE_DATA']}",
                                   f"--shape={shape}", f"--products={','.join(set(targets) | ({args.hold_target} if 'c' in args.parts else set()))}"],
                                  env=env, capture_output=True, text=True)
            print(made.stdout.rstrip(), made.stderr.rstrip(), flush=True)
            if made.returncode != 0:
                sys.exit(1)
        # The products read the tree; a user of part c too.
        subprocess.run(["chmod", "-R", "a+rX", args.work], check=True)

        if "a" in args.parts:
            print("a) closing the editor during its first walk: the close call and the longest lateness of the "
                  "5 ms pulse (ms), median / max over the cycles", flush=True)
            for target in targets:
                for shape in ("deep", "flat"):
                    result, log = run_case(args.program, f"PresetWalk/CloseDuringFirstWalk/{target}/{shape}", env, logs)
                    if result:
                        print(f"   {target} {shape}: close {result['close_ms_median']:.0f} / {result['close_ms_max']:.0f}, "
                              f"wait {result['close_stall_ms_median']:.0f} / {result['close_stall_ms_max']:.0f}; "
                              f"{result['cycles_closed_while_walking']:.0f} of {result['cycles']:.0f} cycles closed while walking",
                              flush=True)
            print(load(), flush=True)

        if "b" in args.parts:
            print(f"b) at rest, {args.rest_seconds:.0f} s after the first walk", flush=True)
            for target in targets:
                tree, tree_log = run_case(args.program, f"PresetWalk/AtRest/{target}/tree", env, logs)
                empty, _ = run_case(args.program, f"PresetWalk/AtRest/{target}/empty", env, logs)
                if not tree:
                    continue
                # Without the bench's own threads (the pulse, the watches' reader), the same in both.
                own = lambda r: r["process_cpu_pct"] - r.get("harness_cpu_pct", 0.0)
                ratio = (f"{tree['process_cpu_pct'] / empty['process_cpu_pct']:.2f}x; without the bench's threads "
                         f"{own(tree):.2f} % against {own(empty):.2f} %, {own(tree) / own(empty):.2f}x") \
                    if empty and own(empty) > 0 else "?"
                print(f"   {target}: first walk done at {tree['first_walk_done_s']:.1f} s "
                      f"(User listed at {tree['first_walk_listed_s']:.1f} s, {tree['walkers']:.0f} walkers, "
                      f"openings per sampled folder {tree['first_walk_opens_min']:.0f}-{tree['first_walk_opens_max']:.0f}); "
                      f"longest stall {tree['longest_stall_ms']:.0f} ms, {tree['stalls_over_20ms']:.0f} over 20 ms"
                      + (f" (empty User: {empty['longest_stall_ms']:.0f} ms, {empty['stalls_over_20ms']:.0f})" if empty else "")
                      + f"; process CPU {tree['process_cpu_pct']:.2f} % against {empty['process_cpu_pct'] if empty else float('nan'):.2f} % "
                      f"with an empty User ({ratio}), walkers {tree['walk_cpu_pct']:.2f} %; "
                      f"walks after the first {tree['walks_after_first']:.0f} (of the whole tree {tree.get('whole_walks_after_first', 0):.0f}); changes in the tree: "
                      f"{tree['tree_changes_watched']:.0f} seen, {tree['tree_changes_listed']:.0f} in the listings "
                      f"({tree['folders_watched']:.0f} folders watched, {tree['folders_unwatched']:.0f} refused)", flush=True)
                for line in changes_in(tree_log):
                    print("     " + line.strip())
            print(load(), flush=True)

        if "c" in args.parts:
            hold_part(args, env, logs)
            print(load(), flush=True)
    finally:
        print(time.strftime("%Y-%m-%d %H:%M:%S"), load())
        if args.keep:
            print(f"trees and logs kept in {args.work}")
        else:
            kept = tempfile.mkdtemp(prefix="walks-logs-")
            shutil.copytree(logs, kept, dirs_exist_ok=True)
            print(f"logs in {kept}")
            # rmtree removes a link, never what it names.
            shutil.rmtree(args.work, ignore_errors=True)


if __name__ == "__main__":
    main()
