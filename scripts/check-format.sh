#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ source differs from what clang-format makes of
# it under .clang-format. With --fix, formats them in place instead.
#
#   scripts/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."

# The layout rules were tuned on version 14 (Debian 12); another version may lay out a few
# constructs differently, so prefer 14 where both are installed.
formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$formatter" ]; then
    echo "clang-format is not installed (scripts/install-deps.sh --test installs it)" >&2
    exit 1
fi

mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    "$formatter" -i "${sources[@]}"
    exit 0
fi

# One call for the lot; --dry-run names every file it would change, one error per change.
mapfile -t unformatted < <("$formatter" --dry-run "${sources[@]}" 2>&1 |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: \(error\|warning\): code should be clang-formatted.*/\1/p' | sort -u)
if [ ${#unformatted[@]} -gt 0 ]; then
    echo "Not formatted as .clang-format asks (scripts/check-format.sh --fix formats them):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
echo "All ${#sources[@]} C++ sources are formatted."
