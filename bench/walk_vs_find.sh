#!/usr/bin/env bash
# Times a full iter_entries walk of a tree of 200,000 files in nested folders against
# `find DIR -printf ''`, side by side, page cache warm, and prints the ratio of the medians.
#   bench/walk_vs_find.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j2 --target scanning_bench >/dev/null
python3 bench/make_trees.py bench/data small
tree=$PWD/bench/data/small
find "$tree" -printf '' # warm the page cache
json=$(mktemp)
trap 'rm -f "$json"' EXIT
BRISOLT_WALK_TREE=$tree "$build/bench/scanning_bench" --benchmark_repetitions=7 \
    --benchmark_enable_random_interleaving=true --benchmark_format=json >"$json"
python3 - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {r["run_name"].split("/")[0]: r["real_time"] for r in runs if r.get("aggregate_name") == "median"}
walk, find = median["BM_IterEntriesWalk"], median["BM_FindPrintf"]
print("iter_entries walk: %.1f ms   find -printf '': %.1f ms   ratio walk/find: %.2f" % (walk, find, walk / find))
PY
