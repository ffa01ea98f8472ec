#!/usr/bin/env bash
# e2e_startup.sh PROGRAM OUTDIR
# The demo started in an empty working directory, under Xvfb and openbox (at
# scale 1, with "Xft.dpi: 192" in the X resources, which Qt takes for a device
# pixel ratio of 2, and with QT_SCALE_FACTOR=1.5), then under a second Xvfb
# without a window manager:
#  1. each of the two error dialogs has its frame centred on the screen;
#     "Show report" without a viewer says where the report is;
#  2. after Default in both, the main window's frame is 545 x 289 at 16, 32 in
#     logical pixels (the device pixels that the window manager reports,
#     divided by the ratio), its client area that less the frame, and its
#     first showing laid out the whole tree: the window looks the same as after
#     a resize away and back, and its four quarters are drawn.
set -u
prog=$(readlink -f "$1")
outdir=$2

. "$(dirname "$0")/../support/xsession.sh"
xsession_require Xvfb openbox xdotool xwininfo xprop xrdb import compare convert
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
outer() { if [ "$wm" = none ]; then echo "$1"; else frame_of "$1"; fi; }
# calc EXPR: integer arithmetic with the device pixel ratio $ratio (r), which
# may be fractional; round(x) rounds halves up, as Qt does
calc() { awk -v r="$ratio" "function round(x) { return int(x + 0.5) }
                            function abs(x) { return x < 0 ? -x : x } BEGIN { print $1 }"; }

# default_twice: one start in an empty directory, checked as described above.
default_twice() {
  local n d dialogs win h0 fx fy fw fh cx cy x y w h k part ext el er et eb b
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
    # The frame, not the client area, is centred on the 1280 x 1024 screen,
    # off by less than one logical pixel (positions are whole logical pixels).
    read -r fx fy fw fh <<<"$(geom "$(outer "$d")")"
    cx=$((2 * fx + fw - 1280)) cy=$((2 * fy + fh - 1024))
    [ "$(calc "abs($cx) < 2 * r && abs($cy) < 2 * r")" = 1 ] &&
      ok "dialog $n centred ($wm) (frame $fx $fy ${fw}x$fh, off by $cx/2, $cy/2 device px)" ||
      fail "dialog $n off centre by $cx/2, $cy/2 device px (frame $fx $fy ${fw}x$fh, ratio $ratio)"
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
    if [ "$ratio" = 1 ]; then
      check "outer rectangle (x y w h, $wm)" "16 32 545 289" "$(geom "$(outer "$win")")"
    else
      # In device pixels: the frame at 16, 32 times the ratio, its size within
      # half a logical pixel of 545 x 289 times the ratio, the client area the
      # outer size less the frame in whole logical pixels, times the ratio.
      read -r fx fy fw fh <<<"$(geom "$(outer "$win")")"
      read -r _ _ w h <<<"$(geom "$win")"
      ext=$(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
      read -r el er et eb <<<"$ext"
      check "frame position (device px, $wm)" "$(calc "round(16 * r) \" \" round(32 * r)")" "$fx $fy"
      [ "$(calc "abs($fw - 545 * r) <= r / 2 && abs($fh - 289 * r) <= r / 2")" = 1 ] &&
        ok "outer size ${fw}x$fh device px = $(calc "$fw / r")x$(calc "$fh / r") logical ($wm)" ||
        fail "outer size ${fw}x$fh device px is not 545x289 logical at ratio $ratio"
      check "frame around the client (device px, $wm)" "$((el + er)) $((et + eb))" "$((fw - w)) $((fh - h))"
      check "client area (device px, $wm)" \
            "$(calc "round(r * (545 - round($((el + er)) / r))) \" \" round(r * (289 - round($((et + eb)) / r)))")" \
            "$w $h"
    fi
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
    [ "$n" -le "$(calc "int(40 * r * r)")" ] && ok "first showing looks as after a resize ($n pixels differ)" ||
      fail "first showing differs from the window after a resize in $n pixels"
    # Beside the banner's column, each quarter holds a browse or a folder,
    # not a blank background.
    b=$(calc "int(80 * r)")
    for part in "$b 5 $(((w - b) / 2 - 10)) $((h / 2 - 10)) top-left" \
                "$((b + (w - b) / 2 + 5)) 5 $(((w - b) / 2 - 10)) $((h / 2 - 10)) top-right" \
                "$b $((h / 2 + 5)) $(((w - b) / 2 - 10)) $((h / 2 - 10)) bottom-left" \
                "$((b + (w - b) / 2 + 5)) $((h / 2 + 5)) $(((w - b) / 2 - 10)) $((h / 2 - 10)) bottom-right"; do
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

wm=openbox ratio=1
default_twice

# A high-DPI screen as desktops set it up: 192 dots per inch in the X
# resources, a device pixel ratio of 2.
echo 'Xft.dpi: 192' | xrdb -nocpp -merge
wm=openbox-xft-dpi-192 ratio=2
default_twice
xrdb -nocpp -remove

# A fractional ratio set for Qt alone.
export QT_SCALE_FACTOR=1.5
wm=openbox-qt-scale-1.5 ratio=1.5
default_twice
unset QT_SCALE_FACTOR
ratio=1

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
