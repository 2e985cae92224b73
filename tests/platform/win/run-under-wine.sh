#!/usr/bin/env bash
# Runs a Windows test program under wine on a private X display.
# usage: run-under-wine.sh <wine prefix folder> <program.exe> [case...]
set -uo pipefail
prefix=$1
program=$2
shift 2

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [[ -n "${WINEPREFIX:-}" ]]; then wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; fi
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 1 300); do
  [[ -s "$work/display" ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log"; exit 1; }
  read -r -t 0.1 <> <(:) || true
done
[[ -s "$work/display" ]] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY
# A fresh prefix takes a while to make; later runs reuse it.
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || { echo "wineboot failed"; exit 1; }
fi
wineserver -p
wine "$program" "$@"
