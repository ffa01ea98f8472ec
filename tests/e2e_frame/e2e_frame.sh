#!/usr/bin/env bash
# e2e_frame.sh PROGRAM OUTDIR [DATADIR]
# Starts its own Xvfb and openbox, runs PROGRAM, finds its window, measures
# the frame, resizes, maximises and restores, minimises and restores, takes a
# screenshot (OUTDIR/e2e_frame.png) and closes it with Alt+F4; then again with
# arguments that must change nothing.
set -u
prog=$1
outdir=$2
datadir=${3:-}

. "$(dirname "$0")/../support/xsession.sh"
xsession_require Xvfb openbox xdotool xwininfo xprop
xsession_start
app_pid=

# The program's working directory holds a copy of the sample table, if any.
mkdir "$work/run"
[ -n "$datadir" ] && [ -d "$datadir" ] && cp "$datadir"/CUSTOMER.* "$work/run/" 2>/dev/null

client_is() { [ "$(geom "$id" | cut -d' ' -f3-)" = "$1 $2" ]; }
frame_is() { [ "$(geom "$(frame_of "$id")")" = "$*" ]; }
state_has() { xprop -id "$id" _NET_WM_STATE | grep -q "$1"; }
state_lacks() { ! state_has "$1"; }

start() {
  (cd "$work/run" && exec "$prog" "$@") >"$work/app.log" 2>&1 &
  app_pid=$!
  xsession_track "$app_pid"
  id=$(xsession_window '^testing layout$' "$app_pid")
  if [ -z "$id" ]; then cat "$work/app.log"; fail "no visible window 'testing layout' (args: $*)"; return 1; fi
  echo "window $id (args: $*)"
  xsession_framed "$id"
  frame=$(frame_of "$id")
}

close_with_alt_f4() {
  xdotool windowactivate --sync "$id"
  xdotool key alt+F4
  xdotool keyup Alt_L F4
  for _ in $(seq 200); do alive || break; sleep 0.05; done
  if alive; then fail "still running after Alt+F4"; kill "$app_pid"; fi
  wait "$app_pid"
  check "exit code after Alt+F4" 0 "$?"
  app_pid=
}

# --- first run: no arguments -------------------------------------------------
if start; then
  check "frame extents (left, right, top, bottom)" "1, 1, 20, 5" \
        "$(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //')"
  check "outer rectangle (x y w h)" "16 32 545 289" "$(geom "$frame")"
  echo "client area: $(geom "$id")"

  for size in "700 500" "300 200" "74 120" "40 60" "1000 700" "543 264"; do
    set -- $size
    xdotool windowsize "$id" "$1" "$2"
    wait_for client_is "$1" "$2" || fail "client area did not become $1x$2: $(geom "$id")"
    alive || fail "program ended after windowsize $1 $2"
  done
  check "client area back" "17 52 543 264" "$(geom "$id")"

  # Maximise and restore by double-clicking the title bar.
  read -r fx fy fw _ <<<"$(geom "$frame")"
  xdotool mousemove $((fx + fw / 2)) $((fy + 10)) click --repeat 2 --delay 100 1
  wait_for state_has _NET_WM_STATE_MAXIMIZED_HORZ || fail "not maximised"
  echo "maximised client area: $(geom "$id")"
  alive || fail "program ended on maximise"
  read -r fx fy fw _ <<<"$(geom "$(frame_of "$id")")"
  xdotool mousemove $((fx + fw / 2)) $((fy + 10)) click --repeat 2 --delay 100 1
  wait_for state_lacks _NET_WM_STATE_MAXIMIZED_HORZ || fail "not restored from maximised"
  wait_for client_is 543 264 || fail "restored client area: $(geom "$id")"
  alive || fail "program ended on restore"

  # Minimise and restore.
  xdotool windowminimize --sync "$id"
  wait_for state_has _NET_WM_STATE_HIDDEN || fail "not minimised"
  alive || fail "program ended on minimise"
  xdotool windowactivate --sync "$id"
  wait_for state_lacks _NET_WM_STATE_HIDDEN || fail "not restored from minimised"
  alive || fail "program ended on restore from minimised"
  # Openbox animates the restore after it has cleared the hidden state: a
  # strip as high as the title bar grows from the screen's bottom left to
  # the window's place (150 ms, longer under load); then the frame is back.
  wait_for frame_is 16 32 545 289
  check "outer rectangle after all that" "16 32 545 289" "$(geom "$(frame_of "$id")")"

  xdotool windowsize "$id" 800 450
  wait_for client_is 800 450
  sleep 0.3
  if command -v import >/dev/null; then
    import -window root "$outdir/e2e_frame.png" && echo "screenshot: $outdir/e2e_frame.png"
  fi
  close_with_alt_f4
fi

# --- second run: arguments change nothing --------------------------------------
if start -platform offscreen -foo -geometry 100x100+300+300 -style windows; then
  check "outer rectangle with arguments" "16 32 545 289" "$(geom "$frame")"
  close_with_alt_f4
fi

xsession_finish "$work/app.log"
