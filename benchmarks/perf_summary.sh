#!/usr/bin/env bash
# Runs each user-facing figure next to its anchor, in one session, and prints
# them as one table:
#   parseSteel lines/s                 against the price search's small parser
#   hex + AES-256-CBC decrypt GB/s     against EVP AES-256-CBC on 1 MiB blocks
#                                      (one core, then two)
#   matcher load of 50,000 rows        one thread, and its slowest single match
#   first window and idle RSS          against a bare Qt window (startup_compare.sh),
#                                      and the first window against it laid out
#   RSS after the demo buyer signs in  with 50,000 catalogue rows (login_memory.sh)
# Benchmarks run pinned to CORE (the second core of the two-core decrypt is
# CORE+1). Needs the Release tree with the benchmarks, Xvfb and xdotool.
# Not run by CI.
#
#   benchmarks/perf_summary.sh [build-dir] [core] [startup-runs]   (defaults: build 2 8)
set -euo pipefail

build=${1:-build}
core=${2:-2}
startup_runs=${3:-8}
here=$(dirname "$0")
bench=$build/benchmarks
for f in bench_parse_steel bench_catalogue_decrypt bench_product_searcher startup_probe bare_qt_window; do
    [[ -x $bench/$f ]] || { echo "missing $bench/$f: cmake --build $build" >&2; exit 1; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run_bench() { # name cpus filter result
    taskset -c "$2" "$bench/$1" --benchmark_filter="$3" --benchmark_repetitions=3 \
        --benchmark_report_aggregates_only=true --benchmark_out="$4" --benchmark_out_format=json >/dev/null 2>&1
}
echo "benchmarks on core $core ..." >&2
run_bench bench_parse_steel "$core" '^(BM_ParseSteel|BM_PriceSearchSpec)$' "$out/parse.json"
run_bench bench_catalogue_decrypt "$core" '^(BM_DecryptCatalogue|BM_OpensslAesCbcDecrypt1MiB)(/real_time)?$' "$out/decrypt1.json"
run_bench bench_catalogue_decrypt "$core,$((core + 1))" '^(BM_DecryptCatalogue|BM_OpensslAesCbcDecrypt1MiB)(/real_time)?$' "$out/decrypt2.json"
run_bench bench_product_searcher "$core" '^(BM_Load/1|BM_MatchOne/[0-9]+)(/.*)?$' "$out/matcher.json"
echo "start-up ..." >&2
"$here/startup_compare.sh" "$build" "$startup_runs" "$core" 2000 >"$out/startup.txt"
echo "sign-in with 50,000 rows ..." >&2
"$here/login_memory.sh" "$build" 50000 20 >"$out/login.txt"

python3 - "$out" <<'EOF'
import json, re, sys
out = sys.argv[1]

def medians(name):
    rows = json.load(open(f"{out}/{name}.json"))["benchmarks"]
    # Keyed by the name and arguments, without "/iterations:N" or "/real_time".
    def key(run):
        return "/".join(p for p in run.split("/") if not p.startswith("iterations:") and p != "real_time")
    return {key(r["run_name"]): r for r in rows if r.get("aggregate_name") == "median"}

def row(label, value, anchor_label, anchor, ratio, goal):
    print(f"| {label} | {value} | {anchor_label} | {anchor} | {ratio} | {goal} |")

print("| figure | value | anchor | anchor value | ratio | goal |")
print("|---|---|---|---|---|---|")
p = medians("parse")
ours, small = p["BM_ParseSteel"]["items_per_second"], p["BM_PriceSearchSpec"]["items_per_second"]
row("parseSteel", f"{ours / 1000:.0f}k lines/s", "BM_PriceSearchSpec", f"{small / 1000:.0f}k lines/s",
    f"{ours / small:.2f}x", ">= 1.0x")
for name, cores in (("decrypt1", "one core"), ("decrypt2", "two cores")):
    d = medians(name)
    ours, evp = d["BM_DecryptCatalogue"]["bytes_per_second"], d["BM_OpensslAesCbcDecrypt1MiB"]["bytes_per_second"]
    row(f"hex + AES decrypt, {cores}", f"{ours / 1e9:.2f} GB/s", "EVP on 1 MiB blocks", f"{evp / 1e9:.2f} GB/s",
        f"{100 * ours / evp:.0f}%", ">= 70%")
m = medians("matcher")
load = m["BM_Load/1"]
row("matcher load, 50,000 rows, one thread", f"{load['real_time']:.0f} ms", "", "", "", "< 100 ms")
slowest = max((r for k, r in m.items() if k.startswith("BM_MatchOne")), key=lambda r: r["real_time"])
row("slowest single match", f"{slowest['real_time']:.0f} µs", "", "", "", "< 500 µs")
text = open(f"{out}/startup.txt").read()
def fig(label):
    found = {}
    for name in ("bare", "laid", "app"):
        best, median = re.search(rf"^{name} {re.escape(label)}\s+([\d.]+)\s+([\d.]+)", text, re.M).groups()
        found[name] = float(median)
    return found
w, r = fig("first window (ms)"), fig("idle RSS (MiB)")
row("first window, median", f"{w['app']:.0f} ms", "bare Qt window", f"{w['bare']:.0f} ms",
    f"{w['app'] / w['bare']:.2f}x", "<= 1.5x")
row("first window, median", f"{w['app']:.0f} ms", "bare window laid out", f"{w['laid']:.0f} ms",
    f"{w['app'] / w['laid']:.2f}x", "")
row("idle RSS at the login screen, median", f"{r['app']:.1f} MiB", "bare Qt window", f"{r['bare']:.1f} MiB",
    f"{r['app'] / r['bare']:.2f}x", "<= 1.5x")
login = open(f"{out}/login.txt").read()
signed = re.search(r"signed in\s+VmRSS ([\d.]+) MiB, VmHWM ([\d.]+)", login)
rss, peak = float(signed.group(1)), float(signed.group(2))
row("signed in, 50,000 rows (VmRSS, peak)", f"{rss * 1.048576:.0f} MB, peak {peak * 1.048576:.0f} MB", "", "", "",
    "< 150 MB")
EOF
