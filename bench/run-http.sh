#!/usr/bin/env bash
# Compares fetching 1000 files of 1 KiB from the development server through
# URLLoader (8 at a time) with `curl --parallel --parallel-max 8`, in one run.
# Builds a Release tree (AMBREL_BENCH_BUILD, default build/bench), a world
# with the files (ambrel-world), starts ambrel-devserver and prints both times
# and their ratio. Extra arguments go to bench_http (e.g. --benchmark_min_time=5).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${AMBREL_BENCH_BUILD:-$root/build/bench}
count=${AMBREL_BENCH_FILES:-1000}
size=1024

command -v curl >/dev/null || { echo "run-http.sh: curl is needed for the comparison" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAMBREL_BENCH=ON >/dev/null
cmake --build "$build" -j8 --target bench_http ambrel-devserver ambrel-world >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/ambrel-bench-http.XXXXXX")
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

{
  printf '{"files": {'
  for ((i = 0; i < count; i++)); do
    [ "$i" -gt 0 ] && printf ','
    printf '"bench/f%04d.bin": %d' "$i" "$size"
  done
  printf '}}\n'
} >"$work/world.json"
"$build/out/bin/ambrel-world" build "$work/world.json" "$work/world"

"$build/out/bin/ambrel-devserver" --world "$work/world" --port-file "$work/port" >/dev/null &
server=$!
for _ in $(seq 1 300); do
  [ -s "$work/port" ] && break
  kill -0 "$server" 2>/dev/null || { echo "run-http.sh: the development server did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$work/port" ] || { echo "run-http.sh: the development server wrote no port" >&2; exit 1; }
port=$(cat "$work/port")

"$build/out/bin/bench_http" --base-url="http://127.0.0.1:$port" --count="$count" --size="$size" "$@"
