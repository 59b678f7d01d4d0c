# Sourced by the start-up scripts: start_dev_backend BACKEND DATA-DIR [ARGS...]
# starts the local backend on a free port in the background, adds its pid to
# the caller's `pids` array and exports the app's backend URL and key.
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
