#!/usr/bin/env bash
# Duplicates at scale: brisolt-scan beside jdupes on about 1,000,000 small files, about 4 GB
# with some copies (make_trees.py "million"), page cache warm, in one run. Prints the median
# wall seconds of each (runs alternated), their ratio, the peak memory of each
# (/usr/bin/time -f %M) with bytes per file scanned, then the digest cache: a first scan with
# an empty cache and the median rescan of the unchanged tree, and their ratio.
#
#   bench/million.sh [BUILD_DIR]          (default: build)
#   RUNS=3 SCALE=0.25 bench/million.sh    (timed runs per command; tree scale: say so with the figures)
#
# The tree is built once under bench/data/ (git-ignored) and kept.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-3}
scale=${SCALE:-1}
data=bench/data
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target brisolt-scan >/dev/null
scan=$PWD/$build/tools/brisolt-scan/brisolt-scan
command -v jdupes >/dev/null || { echo "jdupes is not installed" >&2; exit 1; }

if [ "$scale" = 1 ]; then tree=$data/million; else tree=$data/million-$scale; fi
if [ ! -e "$tree.complete" ]; then
    python3 bench/make_trees.py "$data" million --scale "$scale"
    [ "$tree" = "$data/million" ] || { rm -rf "$tree"; mv "$data/million" "$tree"; mv "$data/million.complete" "$tree.complete"; }
fi
files=$(find "$tree" -type f | wc -l)
find "$tree" -type f -print0 | xargs -0 cat >/dev/null 2>&1 || true

ratio() { python3 -c "print('%.2f' % ($1 / $2) if $2 > 0 else '-')"; }
peak_kib() { /usr/bin/time -f %M -o "$scratch/peak" "$@" >/dev/null 2>&1 || true; cat "$scratch/peak"; }
seconds() { # median wall seconds of $runs runs of a command
    python3 - "$runs" "$@" <<'PY'
import statistics, subprocess, sys, time
runs, command = int(sys.argv[1]), sys.argv[2:]
times = []
for _ in range(runs):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    times.append(time.perf_counter() - start)
print(statistics.median(times))
PY
}

echo "tree: $tree, $files files, $(du -sh --apparent-size "$tree" | cut -f1); load average $(cut -d' ' -f1-3 /proc/loadavg)"
read -r ours _ peer _ <<<"$(python3 bench/alternate.py "$runs" "$scan duplicates --no-cache $tree" "jdupes -r -q $tree")"
printf 'scan, no cache    brisolt-scan %7.2f s   jdupes %7.2f s   ratio %s\n' "$ours" "$peer" "$(ratio "$ours" "$peer")"
ours_kib=$(peak_kib "$scan" duplicates --no-cache "$tree")
peer_kib=$(peak_kib jdupes -r -q "$tree")
printf 'peak memory       brisolt-scan %7.1f MiB (%.0f bytes/file)   jdupes %7.1f MiB (%.0f bytes/file)\n' \
    "$(python3 -c "print($ours_kib/1024)")" "$(python3 -c "print($ours_kib*1024/$files)")" \
    "$(python3 -c "print($peer_kib/1024)")" "$(python3 -c "print($peer_kib*1024/$files)")"

export XDG_CACHE_HOME=$scratch/cache
first=$(runs=1 seconds "$scan" duplicates --cache "$tree")
rescan=$(seconds "$scan" duplicates --cache "$tree")
cached_kib=$(peak_kib "$scan" duplicates --cache "$tree")
printf 'digest cache      first scan %7.2f s   rescan %7.2f s   ratio %s   rescan peak %.1f MiB (%.0f bytes/file), cache file %s\n' \
    "$first" "$rescan" "$(ratio "$rescan" "$first")" "$(python3 -c "print($cached_kib/1024)")" \
    "$(python3 -c "print($cached_kib*1024/$files)")" "$(du -h "$XDG_CACHE_HOME/brisolt-files/duplicate-digests" | cut -f1)"
