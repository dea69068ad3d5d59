#!/bin/bash
# Runs the program against the showcase device under Xvfb and openbox, in a network namespace
# of its own that holds only the loopback interface: the program's discovery broadcast and web
# calls cannot leave this machine. Needs root (unshare) and xvfb, openbox.
#   tools/showcase/run.sh [BUILD_DIR] [DISPLAY_NUMBER]
# The program's per-user folder is a fresh temporary one; a settings file there holds one account
# pointing at the device. Screenshots: DISPLAY=:N import -window root shot.png (run inside the
# namespace's shell printed below, or from outside: the X socket is a file).
set -euo pipefail
build=$(realpath "${1:-build}")
display=${2:-99}
here=$(cd "$(dirname "$0")" && pwd)

if [ "${ZARVO_SHOWCASE_INNER:-}" != 1 ]; then
    export ZARVO_SHOWCASE_INNER=1
    exec unshare -n "$0" "$build" "$display"
fi

ip link set lo up
work=$(mktemp -d /tmp/zarvo-showcase.XXXXXX)
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
unset DBUS_SESSION_BUS_ADDRESS
mkdir -p "$XDG_DATA_HOME"

pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT INT TERM

Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -S "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)

"$build/zarvo_showcase" --write-account >"$work/showcase.txt" 2>"$work/showcase.log" &
pids+=($!)
for _ in $(seq 100); do grep -q '^port=' "$work/showcase.txt" 2>/dev/null && break; sleep 0.1; done
cat "$work/showcase.txt"

QTWEBENGINE_DISABLE_SANDBOX=1 "$build/zarvo" >"$work/zarvo.log" 2>&1 &
pids+=($!)
echo "display=:$display work=$work zarvo_pid=${pids[-1]}"
echo "namespace: nsenter -t $$ -n -- <command>  (e.g. DISPLAY=:$display xdotool ...)"
wait "${pids[-1]}"
