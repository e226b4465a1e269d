#!/usr/bin/env bash
# Runs clang-tidy under .clang-tidy over the sources of the engine, the scan tool and (without
# --engine-only) the window, using the compile commands of a configured build. Fails on any
# finding, naming it.
#
#   scripts/lint.sh [BUILD_DIR] [--engine-only]       (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
scope='^(engine|tools|ui)/'
for argument in "$@"; do
    case $argument in
    --engine-only) scope='^(engine|tools)/' ;;
    *) build=$argument ;;
    esac
done

tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
runner=$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)
if [ -z "$tidy" ] || [ -z "$runner" ]; then
    echo "clang-tidy is not installed (scripts/install-deps.sh --test installs it)" >&2
    exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
    echo "no $build/compile_commands.json: configure the build first" >&2
    exit 1
fi

mapfile -t sources < <(git ls-files -- '*.cpp' | grep -E "$scope")
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$runner" -clang-tidy-binary "$tidy" -p "$build" -j "$(nproc)" -quiet "${sources[@]/#/$PWD/}" >"$log" 2>&1 || status=$?
# The runner prints each file's command and clang's count of suppressed warnings; keep the findings.
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E ': (warning|error): ' | sort -u || true)
if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
    echo "clang-tidy findings:" >&2
    if [ -n "$findings" ]; then echo "$findings" >&2; else tail -n 40 "$log" >&2; fi
    exit 1
fi
echo "clang-tidy: no findings in ${#sources[@]} sources."
