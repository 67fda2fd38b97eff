#!/usr/bin/env bash
# Start-up of the application: the median time from process start to the
# first rendered frame of the login screen, and the resident memory then,
# over several runs (headless, against the development server).
#   bench/startup.sh [runs]   (default 7; uses the release build in build/release)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
RUNS="${1:-7}"
cd "$ROOT"
./scripts/setup
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target ambrel-app ambrel-devserver ambrel-world >/dev/null
BIN="$ROOT/build/release/out/bin"
WORK="$(mktemp -d)"
SERVER=""
trap '[ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null; rm -rf "$WORK"' EXIT
"$BIN/ambrel-world" build "$ROOT/devserver/worlds/demo.json" "$WORK/world" >/dev/null
"$BIN/ambrel-devserver" --world "$WORK/world" --port-file "$WORK/port" >/dev/null &
SERVER=$!
for _ in $(seq 100); do [ -s "$WORK/port" ] && break; sleep 0.05; done
PORTAL="http://127.0.0.1:$(cat "$WORK/port")"

times=()
rss=()
for i in $(seq "$RUNS"); do
  rm -rf "$WORK/storage"
  # --frames 1: the process ends right after its first rendered frame.
  out=$( { /usr/bin/env time -f "%e %M" "$BIN/ambrel-app" --headless --frames 1 \
            --portal "$PORTAL" --storage "$WORK/storage" --screenshot "$WORK/first.png" >/dev/null; } 2>&1 | tail -1)
  times+=("$(echo "$out" | awk '{print $1 * 1000}')")
  rss+=("$(echo "$out" | awk '{print $2}')")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "runs: $RUNS"
echo "start to first frame of the login screen: median $(median "${times[@]}") ms (all: ${times[*]})"
echo "resident memory then: median $(median "${rss[@]}") KiB"
