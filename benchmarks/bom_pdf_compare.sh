#!/usr/bin/env bash
# Times the bill-of-materials text layer against `pdftotext -bbox` (poppler-utils)
# and pdfminer (python3-pdfminer) on the same 20-page PDF, and prints the three
# mean times. Needs a Release build with -DFERROLYN_BENCHMARKS=ON; hyperfine is
# used when installed, a timing loop otherwise. Not run by CI.
#
#   benchmarks/bom_pdf_compare.sh [build-dir]     (default: build-rel)
set -euo pipefail

build=${1:-build-rel}
bench="$build/benchmarks/bench_bom_pdf_text"
[[ -x $bench ]] || { echo "missing $bench: cmake --build $build --target bench_bom_pdf_text" >&2; exit 1; }
command -v pdftotext >/dev/null || { echo "pdftotext not found (apt-get install poppler-utils)" >&2; exit 1; }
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

# Mean wall time in ms of a shell command.
time_ms() {
    if command -v hyperfine >/dev/null; then
        hyperfine -N --warmup 2 --runs "$2" --export-json "$work/h.json" "$1" >/dev/null 2>&1 \
            || hyperfine --warmup 2 --runs "$2" --export-json "$work/h.json" "$1" >/dev/null
        python3 -c 'import json,sys; print("%.2f" % (json.load(open(sys.argv[1]))["results"][0]["mean"]*1000))' "$work/h.json"
    else
        local start end
        start=$(date +%s%N)
        for ((i = 0; i < $2; ++i)); do bash -c "$1" >/dev/null 2>&1; done
        end=$(date +%s%N)
        echo "scale=2; ($end - $start) / 1000000 / $2" | bc
    fi
}

# Ours, in process (no process start-up), from Google Benchmark's own mean.
ours=$("$bench" --benchmark_filter='^BM_ReadTextLayer$' --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null \
    | python3 -c 'import json,sys
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("aggregate_name") == "mean": print("%.2f" % b["real_time"])')
rows=$("$bench" --benchmark_filter='^BM_BytesToRows$' --benchmark_format=json 2>/dev/null \
    | python3 -c 'import json,sys; print("%.2f" % json.load(sys.stdin)["benchmarks"][0]["real_time"])')
# The start-up of pdftotext itself, so that its number can be read both ways.
startup=$(time_ms "pdftotext -v" 20)
poppler=$(time_ms "pdftotext -bbox $pdf $work/out.html" 20)
miner=$(time_ms "$miner_py $work/miner.py $pdf" 3)

printf '%-44s %10s ms\n' \
    "ferrolyn readPdfTextLayer (in process)" "$ours" \
    "ferrolyn bytes to rows (in process)" "$rows" \
    "pdftotext -bbox (process)" "$poppler" \
    "  of which process start-up (pdftotext -v)" "$startup" \
    "pdfminer extract_pages (process)" "$miner"
python3 - "$ours" "$poppler" "$miner" <<'EOF'
import sys
ours, poppler, miner = map(float, sys.argv[1:])
print(f"ours / pdftotext -bbox = {ours / poppler:.2f}x (goal <= 1.5x)")
print(f"pdfminer / ours        = {miner / ours:.1f}x (goal >= 10x)")
EOF
