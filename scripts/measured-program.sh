# Sourced by the scripts that measure the dock (scripts/measure-dock, scripts/time-start,
# bench/compare-docks): which `orvik` they run. Each takes, before its own arguments,
#   (nothing)        build/orvik, the RelWithDebInfo build that ./scripts/run makes, built first
#   --package        the program users install: the Debian package's Release build (with
#                    Debian's hardening flags), made by scripts/package and unpacked into
#                    build-package/unpacked/, with its HTTP module and file worker
#   --program FILE   the given program (an installed /usr/bin/orvik, another build's)
# `measured_program "$@"` sets `program`, `program_build` (which build it is, in a few words, for
# the figures to name) and `arguments` (the script's own arguments, in order).

measured_program() {
  local choice=""
  arguments=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --package) choice=--package ;;
      --program)
        [ $# -ge 2 ] || { echo "--program needs the program to measure" >&2; exit 2; }
        choice="$2"
        shift
        ;;
      *) arguments+=("$1") ;;
    esac
    shift
  done
  case "$choice" in
    "")
      "$here/scripts/build.sh" "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVIK_BUILD_TESTS=OFF \
        -DORVIK_BUILD_BENCHMARKS=OFF
      program="$here/build/orvik"
      program_build="the RelWithDebInfo build in build/"
      ;;
    --package)
      "$here/scripts/package"
      local deb unpacked="$here/build-package/unpacked"
      deb="$(ls "$here"/build-package/orvik_*.deb)"
      rm -rf "$unpacked"
      dpkg -x "$deb" "$unpacked"
      program="$unpacked/usr/bin/orvik"
      program_build="the package's Release build ($(basename "$deb"))"
      ;;
    *)
      [ -f "$choice" ] && [ -x "$choice" ] || { echo "$choice is not a program that can be run" >&2; exit 2; }
      program="$(realpath "$choice")"
      program_build="$program"
      ;;
  esac
}

# The tool that times a start by the X server's map event, built into build/ when it is missing
# or older than its source; prints its path.
start_to_map_tool() {
  local tool="$here/build/start-to-map"
  if [ ! -x "$tool" ] || [ "$here/bench/tools/StartToMap.cpp" -nt "$tool" ]; then
    mkdir -p "$here/build"
    c++ -std=c++20 -O2 -Wall -Wextra -Werror "$here/bench/tools/StartToMap.cpp" -o "$tool" -lxcb
  fi
  echo "$tool"
}
