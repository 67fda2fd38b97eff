#!/usr/bin/env bash
# Start-up of the application: the median time from launching the process to
# its first rendered frame of the login screen, and the resident memory then,
# over several runs (headless, against the development server, a fresh
# storage each run). The same figures for bench_login_frame, which draws the
# same frame with Cairo and Pango alone, give the yardstick.
#   bench/startup.sh [--preset NAME] [runs]   (default: the release build in
#   build/release, 7 runs; the test command runs it once on the debug build as
#   a smoke check, its figures not judged)
#
# The programs time themselves: $AMBREL_STARTED_AT carries the launch time
# (bash's $EPOCHREALTIME, taken as the process is started) and the first frame
# put on screen is reported on stderr as
#   first frame: <ms> ms after start, <n> KiB resident
# The headless host draws that frame only for this probe; no screenshot is
# written, so the figure is the frame itself and not a PNG encoder.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
PRESET=release
if [ "${1:-}" = --preset ]; then
  PRESET="${2:?bench/startup.sh: --preset needs a name}"
  shift 2
fi
RUNS="${1:-7}"
cd "$ROOT"
./scripts/setup
./scripts/configure "$PRESET"
cmake --build --preset "$PRESET" -j "$(nproc)" --target ambrel-app ambrel_window ambrel-devserver ambrel-world \
  bench_login_frame ambrel_demo_world ambrel_game_world >/dev/null
OUT="$ROOT/build/$PRESET/out"
BIN="$OUT/bin"
APP="$OUT/app"
WORK="$(mktemp -d)"
SERVER=""
trap '[ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null; rm -rf "$WORK"' EXIT
# The demo world as `./ambrel run` builds it: its pictures and movies come
# from the build's files.
"$BIN/ambrel-world" build --inputs "$OUT/demo" --game "$OUT/game" "$ROOT/devserver/worlds/demo.json" "$WORK/world" \
  >/dev/null
"$BIN/ambrel-devserver" --world "$WORK/world" --port-file "$WORK/port" >/dev/null &
SERVER=$!
for _ in $(seq 100); do [ -s "$WORK/port" ] && break; sleep 0.05; done
PORTAL="http://127.0.0.1:$(cat "$WORK/port")"

# Runs "$@" once; prints "<first frame ms> <resident KiB> <whole run ms>".
probe() {
  local start end line
  start=$EPOCHREALTIME
  line=$(AMBREL_STARTED_AT=$start "$@" 2>&1 >/dev/null | grep '^first frame:' || true)
  end=$EPOCHREALTIME
  [ -n "$line" ] || { echo "startup: no first frame reported by $1" >&2; exit 1; }
  echo "$line" | awk -v s="${start/,/.}" -v e="${end/,/.}" '{print $3, $7, (e - s) * 1000}'
}

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# The two programs take turns, so a change of load on the machine touches both.
APP_CMD=("$BIN/ambrel-app" --headless --frames 1 --portal "$PORTAL" --storage "$WORK/storage")
BASE_CMD=("$BIN/bench_login_frame" "$APP")
app_frame=() app_rss=() app_whole=() base_frame=() base_rss=() base_whole=()
for _ in $(seq "$RUNS"); do
  rm -rf "$WORK/storage"
  # --frames 1: the process ends right after its first frame.
  read -r -a r <<<"$(probe "${APP_CMD[@]}")"
  app_frame+=("${r[0]}") app_rss+=("${r[1]}") app_whole+=("${r[2]}")
  read -r -a r <<<"$(probe "${BASE_CMD[@]}")"
  base_frame+=("${r[0]}") base_rss+=("${r[1]}") base_whole+=("${r[2]}")
done

report() { # name, frames, rss, whole (as names of arrays)
  local -n f=$2 m=$3 w=$4
  echo "$1: first frame median $(median "${f[@]}") ms (all: ${f[*]})"
  echo "$1: resident then median $(median "${m[@]}") KiB; whole run median $(median "${w[@]}") ms"
}

echo "runs: $RUNS"
report "ambrel-app --headless" app_frame app_rss app_whole
report "bench_login_frame (Cairo and Pango alone)" base_frame base_rss base_whole
awk -v a="$(median "${app_frame[@]}")" -v b="$(median "${base_frame[@]}")" \
  'BEGIN {printf "ratio: %.2fx (goal: at most 1.2x and under 100 ms)\n", a / b}'
