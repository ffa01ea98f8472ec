#!/usr/bin/env bash
# e2e_startup.sh PROGRAM OUTDIR
# The demo started in an empty working directory, under Xvfb and openbox and
# then under a second Xvfb without a window manager:
#  1. each of the two error dialogs has its frame centred on the screen;
#     "Show report" without a viewer says where the report is;
#  2. after Default in both, the main window is 545 x 289 at 16, 32 and its
#     first showing laid out the whole tree: the window looks the same as after
#     a resize away and back, and its bottom row is drawn.
set -u
prog=$(readlink -f "$1")
outdir=$2

. "$(dirname "$0")/../support/xsession.sh"
xsession_require Xvfb openbox xdotool xwininfo xprop import compare convert
xsession_start
app_pid=

gone() { ! xwininfo -id "$1" >/dev/null 2>&1 || [ "$(visible "$dialog_name")" != "$1" ]; }
taller_than() { [ "$(geom "$d" | cut -d' ' -f4)" -gt "$1" ]; }
activate() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; }
client_is() { [ "$(geom "$win" | cut -d' ' -f3-)" = "$1 $2" ]; }
# shot NAME: the main window's client area -> OUTDIR/NAME.png
shot() {
  local x y w h
  read -r x y w h <<<"$(geom "$win")"
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$outdir/$1.png"
}
# differing PIXELS A B: how many pixels of two pictures differ
differing() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
# colours X Y W H PICTURE: how many colours a part of the picture holds
colours() { convert "$5" -crop "${3}x${4}+${1}+${2}" +repage -format %k info:; }

dialog_name='^Error DBFNTX/1001$'

# outer ID: the frame around a client window, the window itself without a
# window manager
outer() { if [ "$wm" = openbox ]; then frame_of "$1"; else echo "$1"; fi; }

# default_twice: one start in an empty directory, checked as described above.
default_twice() {
  local n d dialogs win h0 fx fy fw fh cx cy x y w h k part
  echo "--- $wm ---"
  mkdir "$work/run-$wm"
  (cd "$work/run-$wm" && exec "$prog") >"$work/app.log" 2>&1 &
  app_pid=$!
  xsession_track "$app_pid"

  dialogs=0
  for n in 1 2; do
    d=$(xsession_window "$dialog_name" "$app_pid")
    [ -n "$d" ] || break
    dialogs=$((dialogs + 1))
    [ "$wm" = none ] || xsession_framed "$d" || fail "dialog $n not framed"
    [ -z "$(visible '^testing layout$')" ] || fail "main window visible with dialog $n"
    # The frame, not the client area, is centred on the 1280 x 1024 screen.
    read -r fx fy fw fh <<<"$(geom "$(outer "$d")")"
    cx=$((2 * fx + fw - 1280)) cy=$((2 * fy + fh - 1024))
    [ "${cx#-}" -le 1 ] && [ "${cy#-}" -le 1 ] && ok "dialog $n centred ($wm) (frame $fx $fy ${fw}x$fh)" ||
      fail "dialog $n off centre by $cx/2, $cy/2 px (frame $fx $fy ${fw}x$fh)"
    if [ "$n" = 1 ]; then
      # No viewer is installed here: the dialog says where the report is.
      h0=$(geom "$d" | cut -d' ' -f4)
      activate "$d"
      xdotool key alt+p
      wait_for taller_than "$h0" && ok "the dialog grew a line after Show report" ||
        fail "no line about the report after Show report"
      sleep 0.3
      import -window root "$outdir/e2e_startup_${wm}_dialog.png"
      echo "screenshot: $outdir/e2e_startup_${wm}_dialog.png"
    fi
    activate "$d"
    xdotool key alt+d
    xdotool keyup Alt_L 2>/dev/null
    wait_for gone "$d" || fail "dialog $n still there after Default"
  done
  check "dialogs answered Default" 2 "$dialogs"

  win=$(xsession_window '^testing layout$' "$app_pid")
  if [ -n "$win" ]; then
    [ "$wm" = none ] || xsession_framed "$win" || fail "main window not framed"
    sleep 0.5
    check "outer rectangle (x y w h, $wm)" "16 32 545 289" "$(geom "$(outer "$win")")"
    read -r _ _ w h <<<"$(geom "$win")"
    shot "e2e_startup_${wm}_first"
    echo "screenshot: $outdir/e2e_startup_${wm}_first.png"
    # A resize away and back lays the tree out again from scratch.
    xdotool windowsize "$win" 700 500
    wait_for client_is 700 500 || fail "client area did not become 700x500"
    xdotool windowsize "$win" "$w" "$h"
    wait_for client_is "$w" "$h" || fail "client area did not come back to ${w}x$h"
    sleep 0.5
    shot "e2e_startup_${wm}_again"
    # A text cursor may blink in an edit field: a few pixels may differ.
    n=$(differing "$outdir/e2e_startup_${wm}_first.png" "$outdir/e2e_startup_${wm}_again.png")
    [ "$n" -le 40 ] && ok "first showing looks as after a resize ($n pixels differ)" ||
      fail "first showing differs from the window after a resize in $n pixels"
    # The bottom row holds a browse and a folder, not a blank background.
    for part in "80 $((h / 2 + 5)) $(((w - 80) / 2 - 10)) $((h / 2 - 10)) bottom-left" \
                "$((80 + (w - 80) / 2 + 5)) $((h / 2 + 5)) $(((w - 80) / 2 - 10)) $((h / 2 - 10)) bottom-right"; do
      set -- $part
      k=$(colours "$1" "$2" "$3" "$4" "$outdir/e2e_startup_${wm}_first.png")
      [ "$k" -gt 2 ] && ok "$5 quarter drawn ($k colours)" || fail "$5 quarter blank ($k colours)"
    done
    if [ "$wm" = none ]; then  # nothing here closes a window as a user would
      kill "$app_pid"
      wait "$app_pid"
    else
      xdotool windowactivate --sync "$win" 2>/dev/null
      xdotool key alt+F4
      xdotool keyup Alt_L F4 2>/dev/null
      for _ in $(seq 200); do alive || break; sleep 0.05; done
      if alive; then fail "still running after Alt+F4"; kill "$app_pid"; fi
      wait "$app_pid"
      check "exit code" 0 "$?"
    fi
  else
    cat "$work/app.log"; fail "no main window after Default twice"
  fi
  [ -e "$work/run-$wm/error.log" ] && ok "error.log written" || fail "no error.log"
}

wm=openbox
default_twice

# A second X server, without a window manager.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display2" 2>"$work/xvfb2.log" &
xsession_track $!
for _ in $(seq 100); do [ -s "$work/display2" ] && break; sleep 0.05; done
if [ -s "$work/display2" ]; then
  export DISPLAY=:$(head -n1 "$work/display2")
  wm=none
  default_twice
else
  cat "$work/xvfb2.log"; fail "the second Xvfb did not start"
fi

xsession_finish "$work/app.log"
