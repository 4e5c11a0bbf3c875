# Sourced by the scripts that show the dock without touching the user's desktop: starts a
# private Xvfb with openbox and points HOME and the XDG folders at a fresh home in $tmp, so the
# dock starts as on its very first start. Everything started is stopped, and $tmp removed, on exit.
tmp="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$tmp"' EXIT
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp 3>"$tmp/display" &
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$tmp/display")"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share" XDG_CACHE_HOME="$tmp/home/.cache"
mkdir -p "$HOME/Downloads"
openbox --sm-disable &
sleep 1
