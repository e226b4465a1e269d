#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need, when missing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-svg-dev libgl-dev qt6-translations-l10n
    libssl-dev nlohmann-json3-dev libglib2.0-dev libglib2.0-bin libre2-dev libexiv2-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-noto-color-emoji xvfb xauth
)
if [ "${1:-}" = "--test" ]; then
    packages+=(clang libclang-rt-14-dev clang-format-14 clang-tidy-14)
    # The trash tests list the trash with `gio trash --list`, served by gvfs over a session bus.
    packages+=(gvfs dbus-bin dbus-daemon)
    # The window tests run a second time on an X server with a window manager, and a journey
    # drives the built program from outside with X input events.
    packages+=(openbox x11-utils xdotool)
    # The Debian package is built and checked: its menu entry, its metadata, lintian.
    packages+=(dpkg-dev file desktop-file-utils appstream lintian)
fi

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
