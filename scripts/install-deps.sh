#!/usr/bin/env bash
# Installs the Debian 12 packages Orvik needs to build, run and test.
# Idempotent: when every package is already present it does nothing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config
  # Qt 6 and the libraries behind the platform layer
  qt6-base-dev qt6-base-private-dev qt6-svg-dev qt6-image-formats-plugins libqt6svg6
  libglib2.0-dev libglib2.0-bin gsettings-desktop-schemas
  libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-shape0-dev libxcb-composite0-dev libxcb-image0-dev libxcb-res0-dev
  libcanberra-dev sound-theme-freedesktop libical-dev tzdata
  adwaita-icon-theme hicolor-icon-theme
  # display sleep (xset)
  x11-xserver-utils
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb openbox wmctrl xdotool x11-utils x11-apps xterm strace
  dbus dbus-x11 python3-dbusmock trash-cli dunst libnotify-bin fuse3 python3-fusepy
  mpv mpv-mpris pulseaudio pulseaudio-utils sox imagemagick
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
