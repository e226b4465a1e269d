#!/usr/bin/env bash
# The storage scan that keeps its folder tree (brisolt-scan storage --tree 0), side by side in
# one run:
#   1. beside `du -sb` on the 200,000-file tree and the 1,000,000-file tree (make_trees.py
#      "small" and "million"), page cache warm: median wall seconds (runs alternated), their
#      ratio, and the scan's peak memory (/usr/bin/time -f %M) in bytes per file;
#   2. beside `gdu -n -p` on /usr, both counting disk usage, the page cache dropped before
#      every run (as root; when the system refuses, the runs are warm and the line says so).
#
#   bench/storage_tree.sh [BUILD_DIR]          (default: build)
#   RUNS=5 COLD_RUNS=3 COLD_TREE=/usr bench/storage_tree.sh
#
# Trees missing under bench/data/ (git-ignored) are built there once and kept; a link to a
# tree elsewhere serves as well.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-5}
cold_runs=${COLD_RUNS:-3}
cold_tree=${COLD_TREE:-/usr}
data=bench/data
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target brisolt-scan >/dev/null
scan=$PWD/$build/tools/brisolt-scan/brisolt-scan

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }
echo "load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"

for name in small million; do
    [ -e "$data/$name.complete" ] || [ -L "$data/$name" ] || python3 bench/make_trees.py "$data" "$name"
    tree=$(cd "$data/$name" && pwd -P) # du measures a link given to it, not the tree behind it
    files=$(find "$tree/" -type f | wc -l)
    read -r ours ours_cpu peer peer_cpu <<<"$(python3 bench/alternate.py "$runs" "$scan storage $tree --tree 0" "du -sb $tree")"
    /usr/bin/time -f %M -o "$scratch/peak" "$scan" storage "$tree" --tree 0 >/dev/null
    peak_kib=$(cat "$scratch/peak")
    printf '%-8s %8d files  tree kept %6.2f s (cpu %5.2f)  du -sb %6.2f s (cpu %5.2f)  ratio %s  peak %5.1f MiB = %3.0f bytes/file\n' \
        "$name" "$files" "$ours" "$ours_cpu" "$peer" "$peer_cpu" "$(ratio "$ours" "$peer")" \
        "$(awk -v k="$peak_kib" 'BEGIN { print k / 1024 }')" "$(awk -v k="$peak_kib" -v n="$files" 'BEGIN { print k * 1024 / n }')"
done

command -v gdu >/dev/null || { echo "gdu is not installed (apt-get install gdu): no cold comparison" >&2; exit 0; }
drop_caches() { sync; echo 3 >/proc/sys/vm/drop_caches 2>/dev/null; }
if drop_caches; then
    state="page cache dropped before each run"
    python3 - "$cold_runs" "$scan storage $cold_tree --tree 0 --disk-usage" "gdu -n -p $cold_tree" >"$scratch/cold" <<'PY'
import shlex, statistics, subprocess, sys, time
runs, commands = int(sys.argv[1]), [shlex.split(c) for c in sys.argv[2:]]
walls = ([], [])
for pair in range(runs):
    for which in ((0, 1) if pair % 2 == 0 else (1, 0)):
        subprocess.run(["sh", "-c", "sync; echo 3 > /proc/sys/vm/drop_caches"], check=True)
        start = time.perf_counter()
        subprocess.run(commands[which], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        walls[which].append(time.perf_counter() - start)
print(statistics.median(walls[0]), statistics.median(walls[1]))
PY
    read -r ours peer <"$scratch/cold"
else
    state="WARM: the system refused to drop the page cache"
    read -r ours _ peer _ <<<"$(python3 bench/alternate.py "$cold_runs" "$scan storage $cold_tree --tree 0 --disk-usage" "gdu -n -p $cold_tree")"
fi
printf '%-8s disk usage, %s: tree kept %6.2f s  gdu %6.2f s  ratio %s\n' "$cold_tree" "$state" "$ours" "$peer" \
    "$(ratio "$ours" "$peer")"
