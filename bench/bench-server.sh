# Sourced by the bench scripts: a world of N generated files and the
# development server on it.
#   bench_server <name> <build> <count> <size> <extension>
# sets $work (a temporary folder, removed on exit) and $port.
bench_server() {
  local name=$1 build=$2 count=$3 size=$4 ext=$5
  work=$(mktemp -d "${TMPDIR:-/tmp}/ambrel-bench-$name.XXXXXX")
  server=""
  trap 'if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
  {
    printf '{"files": {'
    for ((i = 0; i < count; i++)); do
      [ "$i" -gt 0 ] && printf ','
      printf '"bench/f%04d.%s": %d' "$i" "$ext" "$size"
    done
    printf '}}\n'
  } >"$work/world.json"
  "$build/out/bin/ambrel-world" build "$work/world.json" "$work/world"
  "$build/out/bin/ambrel-devserver" --world "$work/world" --port-file "$work/port" >/dev/null &
  server=$!
  for _ in $(seq 1 300); do
    [ -s "$work/port" ] && break
    kill -0 "$server" 2>/dev/null || { echo "$name: the development server did not start" >&2; exit 1; }
    sleep 0.05
  done
  [ -s "$work/port" ] || { echo "$name: the development server wrote no port" >&2; exit 1; }
  port=$(cat "$work/port")
}
