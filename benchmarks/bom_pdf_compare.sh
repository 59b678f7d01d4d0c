#!/usr/bin/env bash
# Times the bill-of-materials text layer against `pdftotext -bbox` (poppler-utils)
# and pdfminer (python3-pdfminer) on the same 20-page PDF. Each reader is timed
# as a whole process (`bench_bom_pdf_text --read=` for ours), pinned to one
# core, and the runs alternate between the readers so that a change in the
# machine's load hits them alike; each figure is the best and the median of
# its runs. Needs the Release tree that scripts/test builds (build/, with
# -DFERROLYN_BENCHMARKS=ON). Not run by CI.
#
#   benchmarks/bom_pdf_compare.sh [build-dir] [runs] [core]   (defaults: build 20 2)
set -euo pipefail

build=${1:-build}
runs=${2:-20}
core=${3:-2}
bench="$build/benchmarks/bench_bom_pdf_text"
[[ -x $bench ]] || { echo "missing $bench: cmake --build $build --target bench_bom_pdf_text" >&2; exit 1; }
command -v pdftotext >/dev/null || { echo "pdftotext not found (apt-get install poppler-utils)" >&2; exit 1; }
command -v taskset >/dev/null || { echo "taskset not found (util-linux)" >&2; exit 1; }
# The Debian package installs into the system interpreter, which a pyenv or
# venv python3 on PATH does not see.
miner_py=""
for py in python3 /usr/bin/python3; do
    if "$py" -c 'import pdfminer' 2>/dev/null; then miner_py=$py; break; fi
done
[[ -n $miner_py ]] || { echo "pdfminer not found (apt-get install python3-pdfminer)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pdf="$work/bom.pdf"
"$bench" --write="$pdf"

# pdfminer's layout analysis gives the positioned text lines, as -bbox does.
cat >"$work/miner.py" <<'EOF'
import sys
from pdfminer.high_level import extract_pages
from pdfminer.layout import LTTextContainer
n = 0
for page in extract_pages(sys.argv[1]):
    for el in page:
        if isinstance(el, LTTextContainer):
            for line in el:
                n += bool(line.bbox)
print(n, file=sys.stderr)
EOF

# The command line of each reader, run pinned.
reader_command() {
    case $1 in
    ours) echo "$bench --read=$pdf" ;;
    poppler) echo "pdftotext -bbox $pdf $work/out.html" ;;
    miner) echo "$miner_py $work/miner.py $pdf" ;;
    startup) echo "pdftotext -v" ;;
    esac
}
readers=(ours poppler miner startup)
for name in "${readers[@]}"; do $(reader_command "$name") >/dev/null 2>&1; done # warm the caches
# One run of each reader a round, in turn; each run's wall time in ms goes to
# $work/<name>.ms. pdfminer takes seconds a run: three rounds of it do.
for ((round = 0; round < runs; ++round)); do
    for name in "${readers[@]}"; do
        [[ $name == miner && $round -ge 3 ]] && continue
        read -ra cmd <<<"$(reader_command "$name")"
        start=$EPOCHREALTIME
        taskset -c "$core" "${cmd[@]}" >/dev/null 2>&1 || { echo "$name failed: ${cmd[*]}" >&2; exit 1; }
        end=$EPOCHREALTIME
        awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", (b - a) * 1000 }' >>"$work/$name.ms"
    done
done

# "best median" in ms of a reader's runs.
stats() {
    sort -n "$work/$1.ms" | awk '{ v[NR] = $1 }
        END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f %.2f\n", v[1], m }'
}
read -r ours_best ours_med < <(stats ours)
read -r poppler_best poppler_med < <(stats poppler)
read -r miner_best miner_med < <(stats miner)
read -r startup_best startup_med < <(stats startup)
printf '%-46s %10s %10s\n' "whole processes, pinned to core $core (ms)" best median \
    "ferrolyn readPdfTextLayer (bench --read)" "$ours_best" "$ours_med" \
    "pdftotext -bbox" "$poppler_best" "$poppler_med" \
    "  of which process start-up (pdftotext -v)" "$startup_best" "$startup_med" \
    "pdfminer extract_pages" "$miner_best" "$miner_med"
awk -v o="$ours_best" -v p="$poppler_best" -v m="$miner_best" 'BEGIN {
    printf "ours / pdftotext -bbox = %.2fx (goal <= 1.5x), best runs\n", o / p
    printf "pdfminer / ours        = %.1fx (goal >= 10x), best runs\n", m / o
}'
