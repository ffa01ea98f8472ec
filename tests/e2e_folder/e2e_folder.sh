#!/usr/bin/env bash
# e2e_folder.sh PROGRAM OUTDIR [DATADIR]
# Starts its own Xvfb and openbox, runs PROGRAM, types into the first field of
# the upper folder, presses Alt+T and Alt+O, and checks by screenshot pixels
# which page each folder shows. Screenshots: OUTDIR/e2e_folder_*.png.
set -u
prog=$1
outdir=$2
datadir=${3:-}
here=$(cd "$(dirname "$0")" && pwd)

. "$(dirname "$0")/../support/xsession.sh"
xsession_require Xvfb openbox xdotool xwininfo xprop import convert
xsession_start

mkdir "$work/run"
[ -n "$datadir" ] && [ -d "$datadir" ] && cp "$datadir"/CUSTOMER.* "$work/run/" 2>/dev/null
(cd "$work/run" && exec "$prog") >"$work/app.log" 2>&1 &
app_pid=$!
xsession_track "$app_pid"

id=$(xsession_window '^testing layout$' "$app_pid")
if [ -z "$id" ]; then cat "$work/app.log"; echo "FAIL: no visible window 'testing layout'"; exit 1; fi
# Wait until the window manager has framed the window, then activate it.
xsession_framed "$id"
xdotool windowactivate --sync "$id"
sleep 0.5

# The client area on the screen, and where the demo tree puts the folders:
# the upper one in "H1_1" at (-1, 74), the lower one in "H2_2" at (A - 1, 74 + B).
read -r cx cy cw ch <<<"$(xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$4}
    /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')"
echo "client area: $cx,$cy ${cw}x$ch"
A=$(((ch + 4) / 2))
B=$(((cw - 72) / 2))
strip=25
# The first field of each folder: (5, 1) of the first page, 120 by 25.
f1x=$((cx + 74 + 1));      f1y=$((cy - 1 + strip + 5))
f2x=$((cx + 74 + B + 1));  f2y=$((cy + A - 1 + strip + 5))

shot() { import -window root "$outdir/e2e_folder_$1.png"; echo "$outdir/e2e_folder_$1.png"; }
# ink SHOT X Y W H -> "count rightmost"
ink() { /usr/bin/python3 "$here/ink.py" "$@"; }
# The field's inside right of "Hello world", where typed text appears.
tail_of() { ink "$1" $((f1x + 82)) $((f1y + 4)) 34 17; }

s0=$(shot 0_start)
read -r n _ <<<"$(ink "$s0" "$f1x" "$f1y" 120 25)"
[ "$n" -gt 100 ] && ok "upper folder shows its first field ($n ink pixels)" || fail "upper field not seen ($n)"
read -r n _ <<<"$(ink "$s0" "$f2x" "$f2y" 120 25)"
[ "$n" -gt 100 ] && ok "lower folder shows its first field ($n ink pixels)" || fail "lower field not seen ($n)"
read -r n0 _ <<<"$(tail_of "$s0")"

# Type at the end of the upper folder's first field.
xdotool mousemove $((f1x + 60)) $((f1y + 12)) click 1
xdotool key End
xdotool type --delay 50 " e2e"
sleep 0.3
s1=$(shot 1_typed)
read -r n1 r1 <<<"$(tail_of "$s1")"
[ "$n1" -gt $((n0 + 20)) ] && ok "typed text shows in the field ($n0 -> $n1 ink pixels)" \
  || fail "typed text not seen ($n0 -> $n1)"

# Alt+T: the upper folder shows the empty page "Two"; the lower one is unchanged.
xdotool key alt+t
xdotool keyup Alt_L
sleep 0.3
s2=$(shot 2_alt_t)
read -r n _ <<<"$(ink "$s2" "$f1x" "$f1y" 120 55)"
[ "$n" -eq 0 ] && ok "after Alt+T the upper folder shows an empty page" || fail "after Alt+T the fields are still seen ($n)"
read -r n _ <<<"$(ink "$s2" "$f2x" "$f2y" 120 25)"
[ "$n" -gt 100 ] && ok "the lower folder still shows its fields" || fail "lower folder changed ($n)"
alive || fail "program ended after Alt+T"

# Alt+O: back on "One", with the typed text and without a stray letter.
xdotool key alt+o
xdotool keyup Alt_L
sleep 0.3
s3=$(shot 3_alt_o)
read -r n3 r3 <<<"$(tail_of "$s3")"
[ "$n3" -gt $((n0 + 20)) ] && ok "after Alt+O the edited text is back ($n3 ink pixels)" || fail "edited text lost ($n3)"
d=$((r3 - r1)); d=${d#-}
[ "$d" -le 3 ] && ok "no letter was added by Alt+T or Alt+O (text ends at $r1 / $r3)" \
  || fail "the text's end moved from $r1 to $r3"

xdotool key alt+F4
xdotool keyup Alt_L F4
for _ in $(seq 200); do alive || break; sleep 0.05; done
if alive; then fail "still running after Alt+F4"; kill "$app_pid"; fi
wait "$app_pid"
rc=$?
[ "$rc" -eq 0 ] && ok "exit code 0 after Alt+F4" || fail "exit code $rc after Alt+F4"
app_pid=

xsession_finish "$work/app.log"
