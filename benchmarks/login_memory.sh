#!/usr/bin/env bash
# The app's resident memory after the demo buyer signs in, with the local
# backend seeding ROWS catalogue rows: starts a fresh backend on a free port,
# the Release bundle on a private Xvfb display with a scratch HOME, types the
# sign-in with xdotool, waits until the home screen has settled and prints
# VmRSS, VmHWM and RssAnon. Leaves nothing running. Not run by CI.
#
#   benchmarks/login_memory.sh [build-dir] [rows] [settle-seconds]   (defaults: build 50000 20)
set -euo pipefail

build=${1:-build}
rows=${2:-50000}
settle=${3:-20}
app="$build/bundle/MARDEX"
backend="$build/bin/ferrolyn-dev-backend"
for f in "$app" "$backend"; do
    [[ -x $f ]] || { echo "missing $f: cmake --build $build --target MARDEX ferrolyn-dev-backend" >&2; exit 1; }
done
command -v xdotool >/dev/null || { echo "xdotool not found (apt-get install xdotool)" >&2; exit 1; }
source "$(dirname "$0")/dev_backend.sh"
on_private_display "$@"
make_scratch

start_dev_backend "$backend" "$work/data" --catalogue-rows "$rows"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

"$app" >"$work/app.out" 2>&1 &
app_pid=$!
pids+=("$app_pid")
# The login screen takes the keyboard with the email field focused.
sleep 5
kill -0 "$app_pid" 2>/dev/null || { echo "the app did not start" >&2; exit 1; }
login_rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status")
xdotool type --delay 15 "buyer@demo.ferrolyn.test"
xdotool key Tab
xdotool type --delay 15 "FerrolynDemo!2026"
xdotool key Return
sleep "$settle"
[[ -n ${FERROLYN_SHOT_DIR:-} ]] && command -v import >/dev/null && import -window root "$FERROLYN_SHOT_DIR/login_memory_$rows.png"
awk -v rows="$rows" -v login="$login_rss" '
    /^(VmRSS|VmHWM|RssAnon|RssFile):/ { v[$1] = $2 }
    END {
        printf "catalogue rows %d\n", rows
        printf "login screen VmRSS %.1f MiB\n", login / 1024
        printf "signed in    VmRSS %.1f MiB, VmHWM %.1f MiB, RssAnon %.1f MiB, RssFile %.1f MiB\n",
            v["VmRSS:"] / 1024, v["VmHWM:"] / 1024, v["RssAnon:"] / 1024, v["RssFile:"] / 1024
    }' "/proc/$app_pid/status"
