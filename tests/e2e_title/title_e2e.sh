#!/usr/bin/env bash
# Starts the demo under a private Xvfb with openbox, sizes its client area to
# 600 by 400 and to 600 by 700, takes a screenshot of each and checks the
# title column on it (title_shot.py), then closes the window with Alt+F4.
set -euo pipefail
program=$1 data=$2 shots=$3
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$shots"

. "$(dirname "$0")/../support/xsession.sh"
xsession_require Xvfb openbox xdotool xwininfo import convert /usr/bin/python3
xsession_start

(cd "$data" && exec "$program") >"$work/demo.log" 2>&1 &
demo=$!
xsession_track "$demo"

win=$(xsession_window '^testing layout$' "$demo")
[ -n "$win" ] || { echo "window not found"; cat "$work/demo.log"; exit 1; }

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
  /usr/bin/python3 "$here/title_shot.py" "$work/$name.ppm" "$h" || fail "title column on $name"
}
shoot 600 400 client-600x400
shoot 600 700 client-600x700

xdotool windowactivate --sync "$win"
xdotool key alt+F4
xdotool keyup Alt_L F4
code=0
for _ in $(seq 100); do kill -0 "$demo" 2>/dev/null || break; sleep 0.1; done
wait "$demo" || code=$?
check "program exit code" 0 "$code"
xsession_finish "$work/demo.log"
