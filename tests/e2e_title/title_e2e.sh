#!/usr/bin/env bash
# Starts the demo under a private Xvfb with openbox, sizes its client area to
# 600 by 400 and to 600 by 700, takes a screenshot of each and checks the
# title column on it (title_shot.py), then closes the window with Alt+F4.
set -euo pipefail
program=$1 data=$2 shots=$3
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$shots"
work=$(mktemp -d)
pids=()
cleanup() {
  local p
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    p=${pids[i]}
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$work/xdg
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
# A sanitized build: the system's D-Bus library keeps an allocation to the end.
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

(cd "$data" && exec "$program") >"$work/demo.log" 2>&1 &
demo=$!
pids+=($demo)

win=""
for _ in $(seq 100); do
  win=$(xdotool search --onlyvisible --name '^testing layout$' 2>/dev/null | head -n1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "window not found"; cat "$work/demo.log"; exit 1; }

status=0
shoot() {  # width height name
  local w=$1 h=$2 name=$3 x y
  xdotool windowsize "$win" "$w" "$h"
  for _ in $(seq 50); do
    [ "$(xwininfo -id "$win" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')" = "${w}x${h}" ] && break
    sleep 0.1
  done
  sleep 1  # let the program paint
  x=$(xwininfo -id "$win" | awk '/Absolute upper-left X:/{print $4}')
  y=$(xwininfo -id "$win" | awk '/Absolute upper-left Y:/{print $4}')
  import -window root "$shots/$name-screen.png"
  convert "$shots/$name-screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$shots/$name.png"
  convert "$shots/$name.png" "$work/$name.ppm"
  /usr/bin/python3 "$here/title_shot.py" "$work/$name.ppm" "$h" || status=1
}
shoot 600 400 client-600x400
shoot 600 700 client-600x700

xdotool windowactivate --sync "$win"
xdotool key alt+F4
xdotool keyup Alt_L F4
code=0
for _ in $(seq 100); do kill -0 "$demo" 2>/dev/null || break; sleep 0.1; done
wait "$demo" || code=$?
echo "program exit code: $code"
[ "$code" -eq 0 ] || cat "$work/demo.log"
[ "$code" -eq 0 ] || status=1
[ "$status" -eq 0 ] && echo "2 passed, 0 failed" || echo "check failed"
exit "$status"
