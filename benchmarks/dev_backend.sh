# Sourced by the start-up scripts.

# on_private_display "$@": runs the calling script again under xvfb-run when
# there is no DISPLAY.
on_private_display() {
    [[ -z ${DISPLAY:-} ]] || return 0
    command -v xvfb-run >/dev/null || { echo "no DISPLAY and no xvfb-run (apt-get install xvfb)" >&2; exit 1; }
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
}

# make_scratch: sets `work`, a scratch folder, and `pids`, the processes to
# stop; at exit each is stopped and the folder removed.
make_scratch() {
    work=$(mktemp -d)
    pids=()
    trap remove_scratch EXIT
}
remove_scratch() {
    for pid in "${pids[@]+"${pids[@]}"}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}

# start_dev_backend BACKEND DATA-DIR [ARGS...] starts the local backend on a
# free port in the background, adds its pid to `pids` and exports the app's
# backend URL and key.
start_dev_backend() {
    local backend=$1 data=$2
    shift 2
    "$backend" --port 0 --data "$data" "$@" >"$data.out" 2>&1 &
    local pid=$!
    pids+=("$pid")
    local port=""
    for _ in $(seq 1 900); do
        port=$(sed -n 's#^listening on http://127\.0\.0\.1:\([0-9]*\)$#\1#p' "$data.out" | head -n 1)
        [[ -n $port ]] && break
        kill -0 "$pid" 2>/dev/null || { echo "the backend did not start" >&2; cat "$data.out" >&2; return 1; }
        sleep 0.1
    done
    [[ -n $port ]] || { echo "the backend did not report its port" >&2; return 1; }
    export FERROLYN_BACKEND_URL="http://127.0.0.1:$port"
    FERROLYN_BACKEND_ANON_KEY=$(cat "$data/publishable-key")
    export FERROLYN_BACKEND_ANON_KEY
    export FERROLYN_SANDBOX_BACKEND_URL=$FERROLYN_BACKEND_URL FERROLYN_SANDBOX_BACKEND_ANON_KEY=$FERROLYN_BACKEND_ANON_KEY
}
