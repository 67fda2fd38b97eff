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

. "$root/bench/bench-server.sh"
bench_server http "$build" "$count" "$size" bin

"$build/out/bin/bench_http" --base-url="http://127.0.0.1:$port" --count="$count" --size="$size" "$@"
