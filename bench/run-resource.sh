#!/usr/bin/env bash
# Compares the resource framework with the platform underneath it, in one
# run: N generated files answered by LoaderManagerII from md5-pinned disk
# copies against reading the same data files with the asynchronous
# FileStream, a cold fetch through the queue into a fresh disk cache against
# plain URLLoader fetches (3 at a time, as the queue's fetchers), and the
# start of a disk cache of 5000 entries. Builds a Release tree
# (AMBREL_BENCH_BUILD, default build/bench), a world with the files
# (ambrel-world), starts ambrel-devserver and prints the times and the
# ratios. Extra arguments go to bench_resource (e.g. --benchmark_min_time=5).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${AMBREL_BENCH_BUILD:-$root/build/bench}
count=${AMBREL_BENCH_FILES:-200}
size=${AMBREL_BENCH_SIZE:-4096}
entries=${AMBREL_BENCH_ENTRIES:-5000}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAMBREL_BENCH=ON >/dev/null
cmake --build "$build" -j8 --target bench_resource ambrel-devserver ambrel-world >/dev/null

. "$root/bench/bench-server.sh"
bench_server resource "$build" "$count" "$size" png

# The framework traces every request it starts; keep those lines out of the
# table but show the last of them when the run fails. They go through a pipe,
# not into a file beside the cache: writes to a file on the file system the
# cache syncs would wait for that sync, and the bench would time its own log.
status=0
{ TMPDIR="$work" "$build/out/bin/bench_resource" --base-url="http://127.0.0.1:$port" --www="$work/world/www" \
  --count="$count" --size="$size" --entries="$entries" "$@" 2>&1 1>&3 3>&- | tail -n 40 >"$work/trace"; } 3>&1 ||
  status=$?
if [ "$status" -ne 0 ]; then
  cat "$work/trace" >&2
  exit 1
fi
