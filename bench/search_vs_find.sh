#!/usr/bin/env bash
# Times `brisolt-scan search` against `find` with the same tests, on the tree of 200,000 files
# and on the tree of 1,000,000 files, page cache warm, runs alternating (bench/alternate.py),
# and prints the medians and their ratio. Criteria: names matching *1* with the extension
# .txt in any case, from 1 KiB to 1 MiB (find: -name '*1*' -iname '*.txt' -size +1023c
# -size -1048577c). Then the same for a name-only search, which measures nothing it skips.
#   bench/search_vs_find.sh [BUILD_DIR] [MIN_RUNS]     (default: build 7)
# The trees are bench/data/small and bench/data/million (bench/make_trees.py and
# bench/million.sh make them; a symbolic link to existing ones will do).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-7}
cmake --build "$build" -j2 --target brisolt-scan >/dev/null
scan=$PWD/$build/tools/brisolt-scan/brisolt-scan
for name in small million; do
    tree=$(readlink -f "bench/data/$name") # find does not enter a start point that is a link
    if [ ! -d "$tree" ]; then
        echo "$tree: missing, skipped" >&2
        continue
    fi
    find "$tree" -printf '' # warm the page cache
    for criteria in sizes names; do
        if [ "$criteria" = sizes ]; then
            ours="$scan search $tree --name *1* --ext txt --min-kb 1 --max-mb 1"
            theirs="find $tree -name *1* -iname *.txt -size +1023c -size -1048577c -print"
        else
            ours="$scan search $tree --name *1*.txt"
            theirs="find $tree -name *1*.txt -print"
        fi
        read -r ours_s ours_cpu find_s find_cpu < <(python3 bench/alternate.py "$runs" "$ours" "$theirs")
        python3 - "$name" "$criteria" "$ours_s" "$find_s" <<'PY'
import sys
name, criteria, ours, find = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
print("%-8s %-6s brisolt-scan search: %7.1f ms   find: %7.1f ms   ratio: %.2f" % (name, criteria, ours * 1000, find * 1000, ours / find))
PY
    done
done
