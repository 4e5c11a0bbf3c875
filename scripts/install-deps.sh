#!/usr/bin/env bash
# Installs the Debian 12 packages Orvik needs, by purpose:
#   scripts/install-deps.sh [--missing] [build] [run] [headless] [test-build] [test] [package] [peers]
#     --missing   only prints the packages of these groups that are not installed
#     build       compiler, CMake and the development files (always included)
#     test-build  the test libraries the tests compile against (the rest of test is needed only
#                 to run them)
#     run       what the dock needs while it runs
#     headless  a private X server, window manager, pointer driver and screenshot tools, for
#               running the dock without a display (scripts/run, scripts/measure-dock)
#     test      what the tests need besides: GoogleTest, real peers (players, notification server, ...)
#     package   the tools that build and check the Debian package
#     peers     the docks and tools bench/compare-docks measures Orvik beside
# Only missing packages are installed, and only for them is root asked for (through sudo), so
# everything else runs as the calling user. With every package present it does nothing.
set -euo pipefail

build=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-private-dev qt6-svg-dev
  zlib1g-dev libpng-dev
  libglib2.0-dev libxcb1-dev libxcb-shape0-dev libxcb-res0-dev libxcb-composite0-dev libxcb-render0-dev libxcb-xinput-dev libxcb-xfixes0-dev libcanberra-dev libical-dev
  # util-linux's libmount, which reads the mount table
  libmount-dev
  # LLVM's linker: the sanitizer builds link many large test programs, twice as fast as with ld.bfd
  lld
)
run=(
  libqt6svg6 qt6-image-formats-plugins libmount1
  gsettings-desktop-schemas sound-theme-freedesktop adwaita-icon-theme hicolor-icon-theme
  pulseaudio-utils x11-utils dbus tzdata
  # display sleep (xset)
  x11-xserver-utils
)
headless=(
  xvfb openbox xterm x11-apps imagemagick xdotool
)
test_build=(
  libgtest-dev libgmock-dev
)
test=(
  "${test_build[@]}" libbenchmark-dev
  xvfb openbox wmctrl xdotool x11-utils x11-apps xterm strace
  dbus dbus-x11 python3-dbusmock libglib2.0-bin trash-cli dunst libnotify-bin fuse3 python3-fusepy
  mpv mpv-mpris pulseaudio pulseaudio-utils sox imagemagick
  # a compositing manager, for window captures through the Composite extension and the dock's
  # windows with and without one
  xcompmgr
  # a desktop setter that publishes the wallpaper on the root window, and the window managers of
  # other desktops (with and without their own compositors, icewm with its taskbar), a taskbar of
  # its own for openbox (tint2) and the tiling window managers that make the dock a bar or a
  # panel (i3, herbstluftwm), for the dock drawn over a wallpaper and beside a panel, and placed
  # and dragged under each (marco needs the MATE settings' schemas to start)
  feh xfwm4 metacity awesome jwm fluxbox icewm marco mate-settings-daemon-common tint2 i3-wm herbstluftwm
  # checks the launch-at-login entry the settings window writes
  desktop-file-utils
  # writes the icon themes' caches the dock reads its icons' places from
  gtk-update-icon-cache
  # the fuzzers of the decoders (scripts/fuzz): clang with libFuzzer and its sanitizer runtimes
  clang libclang-rt-dev
)
peers=(
  plank cairo-dock xcompmgr xvfb openbox xdotool x11-utils dbus libglib2.0-bin
  # publishes a wallpaper on the root window, as most desktops do
  feh
)
package=(
  dpkg-dev fakeroot file lintian desktop-file-utils appstream man-db
)

only_list=false
if [ "${1:-}" = --missing ]; then
  only_list=true
  shift
fi
packages=("${build[@]}")
for group in "$@"; do
  case "$group" in
    build) ;;
    run) packages+=("${run[@]}") ;;
    headless) packages+=("${headless[@]}") ;;
    test-build) packages+=("${test_build[@]}") ;;
    test) packages+=("${test[@]}") ;;
    package) packages+=("${package[@]}") ;;
    peers) packages+=("${peers[@]}") ;;
    *) echo "install-deps.sh: unknown group '$group' (build, run, headless, test-build, test, package, peers)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
# The same package may be in two groups.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
if $only_list; then
  printf '%s\n' "${missing[@]}"
  exit 0
fi

echo "Installing missing Debian packages: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
