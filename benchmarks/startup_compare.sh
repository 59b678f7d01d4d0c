#!/usr/bin/env bash
# Times the app's start against a bare Qt window with a label, on a private
# Xvfb display, pinned to one core and alternating between the two:
#   map_ms   from the start to the first window the program maps
#   cpu_ms   the CPU time it had used by then, and faults, its page faults:
#            on a shared machine these move less with the load than map_ms
#   rss_MiB  resident memory after it has been idle (at the login screen)
# Prints the best and the median of each, and app / bare. The bare window
# also runs laid out ("laid": its label in a layout, which measures the text
# before the map, as the app's first frame does): app / laid compares the
# app with a window that sets up its fonts before mapping too. Needs the Release
# tree with the benchmarks (cmake --build build --target MARDEX
# startup_probe bare_qt_window ferrolyn-dev-backend). A local backend with a
# scratch data folder serves the app, which runs with a scratch HOME, so it
# starts signed out and reaches the login screen; NO_BACKEND=1 leaves the
# backend out (the app then idles on its "connection lost" screen). The
# backend runs on another core than the one measured. Not run by CI.
#
#   benchmarks/startup_compare.sh [build-dir] [runs] [core] [idle-ms]   (defaults: build 10 2 3000)
set -euo pipefail

build=${1:-build}
runs=${2:-10}
core=${3:-2}
idle=${4:-3000}
probe="$build/benchmarks/startup_probe"
bare="$build/benchmarks/bare_qt_window"
app="$build/bundle/MARDEX"
backend="$build/bin/ferrolyn-dev-backend"
needed=("$probe" "$bare" "$app")
[[ ${NO_BACKEND:-0} == 1 ]] || needed+=("$backend")
for f in "${needed[@]}"; do
    [[ -x $f ]] || { echo "missing $f: cmake --build $build --target MARDEX startup_probe bare_qt_window ferrolyn-dev-backend" >&2; exit 1; }
done
source "$(dirname "$0")/dev_backend.sh"
on_private_display "$@"
make_scratch
unset FERROLYN_BACKEND_URL FERROLYN_BACKEND_ANON_KEY FERROLYN_SANDBOX_BACKEND_URL FERROLYN_SANDBOX_BACKEND_ANON_KEY
if [[ ${NO_BACKEND:-0} != 1 ]]; then
    # Any core but the measured one.
    others=$(python3 -c "import os,sys; c=int(sys.argv[1]); print(','.join(str(i) for i in sorted(os.sched_getaffinity(0)) if i != c) or c)" "$core")
    start_dev_backend "$backend" "$work/data" --quiet
    taskset -pc "$others" "${pids[-1]}" >/dev/null
fi
# Out of the page cache, so that a build just linked or copied (whose pages
# came in by writing) shows the same figures as one read from disk.
python3 - "$build/bundle" "$bare" <<'EOF'
import os, sys
for root in sys.argv[1:]:
    paths = [root] if os.path.isfile(root) else [os.path.join(d, f) for d, _, fs in os.walk(root) for f in fs]
    for path in paths:
        fd = os.open(path, os.O_RDONLY)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        os.close(fd)
EOF
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

for ((round = 0; round < runs; ++round)); do
    for name in bare laid app; do
        program=("$bare")
        [[ $name == laid ]] && program=("$bare" --laid-out)
        [[ $name == app ]] && program=("$app")
        line=$(taskset -c "$core" "$probe" --idle-ms "$idle" -- "${program[@]}" 2>/dev/null) \
            || { echo "$name did not map a window" >&2; exit 1; }
        echo "$line" >>"$work/$name.json"
    done
done

python3 - "$work" <<'EOF'
import json, statistics, sys
work = sys.argv[1]
runs = {name: [json.loads(line) for line in open(f"{work}/{name}.json")] for name in ("bare", "laid", "app")}
def figures(name, key):
    values = [r[key] for r in runs[name]]
    return min(values), statistics.median(values)
print(f"{'':24}{'best':>10}{'median':>10}")
for key, label in (("map_ms", "first window (ms)"), ("cpu_ms", "CPU to window (ms)"),
                   ("faults", "faults to window"), ("rss_MiB", "idle RSS (MiB)"), ("pss_MiB", "idle PSS (MiB)")):
    for name in ("bare", "laid", "app"):
        best, median = figures(name, key)
        print(f"{name + ' ' + label:24}{best:10.2f}{median:10.2f}")
    for anchor in ("bare", "laid"):
        (ab, am), (bb, bm) = figures("app", key), figures(anchor, key)
        print(f"{'app / ' + anchor:24}{ab / bb:9.2f}x{am / bm:9.2f}x")
EOF
