# Sourced by the scripts that show the dock without touching the user's desktop: starts a
# private Xvfb with openbox and a private session bus, and points HOME and the XDG folders (the
# runtime folder included) at a fresh home in $tmp, so the dock starts as on its very first start.
# `start_private COMMAND...` starts a program that is stopped with the desktop (its pid in
# $started_pid). On exit everything is stopped in the reverse order of its start, each waited
# for, so the dock leaves before its bus and its X server do; then $tmp is removed.
tmp="$(mktemp -d)"
private_pids=()
private_groups=()

start_private() {
  "$@" &
  started_pid=$!
  private_pids+=("$started_pid")
  private_groups+=("")
}

# Stops `pid` (with its process group when `group` is set), harder when it does not listen.
stop_private() {
  local pid="$1" target="$1"
  [ -n "${2:-}" ] && target="-$1"
  kill -TERM -- "$target" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL -- "$target" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

stop_private_desktop() {
  local i
  for ((i = ${#private_pids[@]} - 1; i >= 0; i--)); do
    stop_private "${private_pids[i]}" "${private_groups[i]}"
  done
  rm -rf "$tmp"
}
trap stop_private_desktop EXIT

# What it says of the display numbers it tries goes to a log.
start_private Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log"
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$tmp/display")"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share" XDG_CACHE_HOME="$tmp/home/.cache"
mkdir -p "$HOME/Downloads"
# A runtime folder of the session's own, closed to others as the base-directory rules ask (the
# dock's lock lives there, and Qt warns without one).
export XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
# The bus in a process group of its own: the services it starts on demand leave with it.
setsid dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$tmp/bus" 2>"$tmp/bus.log" &
private_pids+=("$!")
private_groups+=(group)
for _ in $(seq 100); do [ -s "$tmp/bus" ] && break; sleep 0.1; done
DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$tmp/bus")"
export DBUS_SESSION_BUS_ADDRESS
start_private openbox --sm-disable
sleep 1
