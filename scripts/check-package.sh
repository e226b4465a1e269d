#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks it without installing it:
# the files it holds, both programs run from the unpacked tree (the window starts and
# finds its pictures), the menu entry and the software-centre metadata validate, the
# dependencies were read from the binaries, and lintian finds no error.
#   scripts/check-package.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:?usage: check-package.sh BUILD_DIR}")
cd "$(dirname "$0")/.."

fail() { echo "check-package: $*" >&2; exit 1; }

rm -f "$build"/brisolt-files_*.deb
(cd "$build" && cpack -G DEB >/dev/null) || fail "cpack failed"
debs=("$build"/brisolt-files_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || fail "no package was written"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

app_id=app.brisolt.Files
expected=(
    ./usr/bin/brisolt-files
    ./usr/bin/brisolt-scan
    ./usr/share/applications/$app_id.desktop
    ./usr/share/metainfo/$app_id.metainfo.xml
    ./usr/share/icons/hicolor/scalable/apps/$app_id.svg
    ./usr/share/brisolt-files/resources/brisolt-logo.svg
    ./usr/share/man/man1/brisolt-files.1.gz
    ./usr/share/man/man1/brisolt-scan.1.gz
    ./usr/share/doc/brisolt-files/copyright
    ./usr/share/doc/brisolt-files/changelog.gz
)
for size in 16 24 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in "${expected[@]}"; do
    grep -qxF -- "$file" <<<"$listing" || fail "the package lacks $file"
done
# Built files only: no build folder or test binary slipped in.
if grep -E '(^|/)(tests?|build)(/|$)|_test$' <<<"$listing"; then
    fail "the package holds files that are not the program's"
fi

depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6svg6 libglib2.0-0 libssl3 libc6; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
version=$(sed -n 's/^project(BrisoltFiles VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$("$unpacked/usr/bin/brisolt-scan" --version)" = "brisolt-scan $version" ] || fail "brisolt-scan --version"
[ "$("$unpacked/usr/bin/brisolt-files" --version)" = "brisolt-files $version" ] || fail "brisolt-files --version"
grep -q "<release version=\"$version\"" "$unpacked/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metadata has no release $version"

# The window starts from the unpacked tree and finds its pictures in the data folder.
started=$(HOME="$unpacked/home" QT_QPA_PLATFORM=offscreen BRISOLT_STARTUP_PROBE=$(date +%s%N) \
    timeout 60 "$unpacked/usr/bin/brisolt-files" 2>/dev/null || true)
grep -q '^startup_ms ' <<<"$started" || fail "the window did not start: $started"
grep -qxF "resource_folder $unpacked/usr/share/brisolt-files/resources found" <<<"$started" ||
    fail "the window did not find its pictures: $started"

desktop-file-validate "$unpacked/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net --explain "$unpacked/usr/share/metainfo/$app_id.metainfo.xml" >/dev/null ||
    fail "appstreamcli rejects the metadata"
if command -v lintian >/dev/null; then
    lintian --fail-on error --suppress-tags-from-file /dev/null "$deb" || fail "lintian reports errors"
fi
echo "package checked"
