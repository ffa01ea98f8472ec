#!/usr/bin/env bash
# e2e_browse.sh PROGRAM OUTDIR DATADIR [REALWORLDDIR]
# The browses of the demo under Xvfb and openbox, driven with xdotool:
#  1. on the sample table: screenshot, edit attempts (typing, Enter,
#     double-click, Ctrl+V, Delete) that leave the table's bytes unchanged;
#  2. without the table: error.log and the dialog; Quit, Retry and Escape end
#     with exit code 1 before the main window shows;
#  3. without the table, Default twice: two empty browses;
#  4. the table held exclusively by another process: no dialog, no report;
#  5. the table not writable for the user (run as nobody): the same;
#  6. a real-world table with dates and times in character fields (when
#     REALWORLDDIR is there): a screenshot of those columns, to look at.
set -u
prog=$(readlink -f "$1")
outdir=$2
datadir=$3
realdir=${4:-}
here=$(cd "$(dirname "$0")" && pwd)

. "$(dirname "$0")/../support/xsession.sh"
xsession_require Xvfb openbox xdotool xwininfo xprop import convert python3
# -ac: the unprivileged user of run 5 may connect too.
xsession_start -ac
chmod 755 "$work"
app_pid= holder_pid=

# Highlighted pixels inside the main window's client area, right of the title
# column (whose banner has a blue gradient of its own).
highlight_pixels() {
  local x y w h
  read -r x y w h <<<"$(geom "$win")"
  convert "$1" -crop "$((w - 80))x${h}+$((x + 80))+${y}" +repage ppm:- | python3 "$here/highlight_pixels.py"
}
sums() { (cd "$1" && sha256sum CUSTOMER.dbf CUSTOMER.dbt); }

# start DIR [USER-WRAPPER...]: runs the program in DIR.
start() {
  local dir=$1
  shift
  (cd "$dir" && exec "$@" "$prog") >"$work/app.log" 2>&1 &
  app_pid=$!
  xsession_track "$app_pid"
}
# Waits for a visible window whose name matches; sets win. Fails when the
# program ends first.
wait_window() {
  win=$(xsession_window "$1" "$app_pid")
  [ -n "$win" ]
}
# Waits for the program's end; sets code.
wait_end() {
  for _ in $(seq 200); do alive || break; sleep 0.05; done
  if alive; then fail "still running"; kill "$app_pid"; fi
  wait "$app_pid"
  code=$?
  app_pid=
}
press() {  # press WINDOW KEYS...
  xdotool windowactivate --sync "$1" 2>/dev/null
  xdotool key "${@:2}"
  xdotool keyup Alt_L 2>/dev/null
}
close_main() {
  press "$win" alt+F4
  xdotool keyup F4
  wait_end
}
# Fails when a main window showed: polled while the dialog is up and after.
main_never_showed() { [ -z "$(visible '^testing layout$')" ]; }

dialog_name='^Error DBFNTX/1001$'
mkrun() { local d="$work/$1"; mkdir -p "$d"; chmod 755 "$d"; echo "$d"; }

# --- 1. the sample table --------------------------------------------------------
run=$(mkrun sample)
cp "$datadir"/CUSTOMER.dbf "$datadir"/CUSTOMER.dbt "$run/"
before=$(sums "$run")
start "$run"
if wait_window '^testing layout$'; then
  xdotool windowsize "$win" 900 600
  sleep 0.5
  import -window root "$outdir/e2e_browse.png"
  echo "screenshot: $outdir/e2e_browse.png"
  n=$(highlight_pixels "$outdir/e2e_browse.png")
  [ "$n" -gt 1000 ] && echo "ok: highlighted first rows ($n pixels)" || fail "no row highlight ($n pixels)"
  [ -z "$(visible '^Error')" ] || fail "an error dialog showed"

  # Edit attempts in both browses: the top right and the bottom left cell.
  read -r cx cy cw ch <<<"$(geom "$win")"
  for spot in "$((cx + 75 + (cw - 75) * 3 / 4)) $((cy + 60))" "$((cx + 75 + (cw - 75) / 4)) $((cy + ch / 2 + 60))"; do
    set -- $spot
    xdotool mousemove "$1" "$2" click 1
    xdotool type --delay 20 "edited"
    xdotool key Return KP_Enter
    xdotool mousemove "$1" "$2" click --repeat 2 --delay 80 1
    xdotool type --delay 20 "x"
    xdotool key ctrl+v Delete BackSpace F2
    xdotool keyup Control_L
  done
  xdotool key ctrl+c  # something on the clipboard for a last paste
  xdotool key ctrl+v Return
  sleep 0.3
  import -window root "$outdir/e2e_browse_after_edits.png"
  alive || fail "program ended during the edit attempts"
  close_main
  check "exit code (sample table)" 0 "$code"
else
  cat "$work/app.log"; fail "no main window on the sample table"; wait_end
fi
check "table and memo bytes after the edit attempts" "$before" "$(sums "$run")"
[ ! -e "$run/error.log" ] && echo "ok: no error.log" || fail "error.log written on the sample table"

# --- 2. without the table: the dialog; Quit, Retry, Escape end with 1 -----------
for answer in alt+q alt+r Escape; do
  run=$(mkrun "missing-$answer")
  start "$run"
  if wait_window "$dialog_name"; then
    main_never_showed || fail "main window visible with the dialog ($answer)"
    if [ "$answer" = alt+q ]; then
      sleep 0.3
      import -window root "$outdir/e2e_browse_dialog.png"
      echo "screenshot: $outdir/e2e_browse_dialog.png"
      check "description line in error.log" 1 \
        "$(grep -c '^(DOS Error 2) DBFNTX/1001  Open error: CUSTOMER.dbf$' "$run/error.log")"
      grep -q 'Called from BRWME' "$run/error.log" || fail "BRWME not among the calls in error.log"
      check "last byte of error.log" 1a "$(tail -c1 "$run/error.log" | od -An -tx1 | tr -d ' ')"
    fi
    press "$win" "$answer"
    wait_end
    check "exit code after $answer" 1 "$code"
    main_never_showed || fail "main window showed after $answer"
  else
    cat "$work/app.log"; fail "no dialog without the table ($answer)"; wait_end
  fi
done

# --- 3. without the table, Default twice ---------------------------------------
run=$(mkrun missing-default)
start "$run"
dialogs=0
for _ in 1 2; do
  if wait_window "$dialog_name"; then
    dialogs=$((dialogs + 1))
    main_never_showed || fail "main window visible with dialog $dialogs"
    d=$win
    press "$d" alt+d
    for _ in $(seq 100); do xwininfo -id "$d" >/dev/null 2>&1 || break; [ "$(visible "$dialog_name")" != "$d" ] && break; sleep 0.05; done
  fi
done
check "dialogs answered Default" 2 "$dialogs"
if wait_window '^testing layout$'; then
  xdotool windowsize "$win" 900 600
  sleep 0.5
  import -window root "$outdir/e2e_browse_default.png"
  echo "screenshot: $outdir/e2e_browse_default.png"
  check "highlighted pixels in two empty browses" 0 "$(highlight_pixels "$outdir/e2e_browse_default.png")"
  close_main
  check "exit code after Default twice" 0 "$code"
else
  cat "$work/app.log"; fail "no main window after Default twice"; wait_end
fi
[ -e "$run/error.log" ] && echo "ok: error.log written" || fail "no error.log after Default"

# quiet_run NAME DIR [WRAPPER...]: no dialog, no report, empty browses, exit 0.
quiet_run() {
  local name=$1 dir=$2
  shift 2
  start "$dir" "$@"
  if wait_window '^testing layout$'; then
    [ -z "$(visible '^Error')" ] && echo "ok: no dialog ($name)" || fail "a dialog showed ($name)"
    sleep 0.5
    import -window root "$outdir/e2e_browse_$name.png"
    check "highlighted pixels ($name)" 0 "$(highlight_pixels "$outdir/e2e_browse_$name.png")"
    close_main
    check "exit code ($name)" 0 "$code"
  else
    cat "$work/app.log"; fail "no main window ($name)"; wait_end
  fi
  [ ! -e "$dir/error.log" ] && echo "ok: no error.log ($name)" || fail "error.log written ($name)"
}

# --- 4. the table held exclusively by another process ---------------------------
run=$(mkrun locked)
cp "$datadir"/CUSTOMER.dbf "$datadir"/CUSTOMER.dbt "$run/"
python3 - "$run/CUSTOMER.dbf" "$work/locked.ready" <<'EOF' &
import fcntl, os, struct, sys, time
F_OFD_SETLK = 37
fd = os.open(sys.argv[1], os.O_RDWR)
# struct flock: l_type, l_whence, l_start, l_len, l_pid (x86-64 layout)
fcntl.fcntl(fd, F_OFD_SETLK, struct.pack("hhxxxxqqixxxx", fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0))
open(sys.argv[2], "w").close()
time.sleep(600)
EOF
holder_pid=$!
xsession_track "$holder_pid"
for _ in $(seq 100); do [ -e "$work/locked.ready" ] && break; sleep 0.05; done
[ -e "$work/locked.ready" ] || fail "the lock holder did not start"
quiet_run locked "$run"
kill "$holder_pid" 2>/dev/null; wait "$holder_pid" 2>/dev/null; holder_pid=

# --- 5. the table not writable for the user --------------------------------------
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  run=$(mkrun readonly)
  cp "$datadir"/CUSTOMER.dbf "$datadir"/CUSTOMER.dbt "$run/"
  chmod 644 "$run"/CUSTOMER.*
  nobody_xdg=$work/xdg-nobody
  mkdir -m 700 "$nobody_xdg"
  chown nobody:nogroup "$nobody_xdg"
  chmod 755 "$work"
  # The build tree may sit where that user cannot reach (e.g. under /root).
  saved_prog=$prog
  cp "$prog" "$work/layoutdemo" && chmod 755 "$work/layoutdemo" && prog=$work/layoutdemo
  quiet_run readonly "$run" env XDG_RUNTIME_DIR="$nobody_xdg" HOME="$nobody_xdg" \
    setpriv --reuid=nobody --regid=nogroup --clear-groups
  prog=$saved_prog
else
  echo "note: not root, the unwritable-table run uses a read-only file of this user"
  run=$(mkrun readonly)
  cp "$datadir"/CUSTOMER.dbf "$datadir"/CUSTOMER.dbt "$run/"
  chmod 444 "$run"/CUSTOMER.*
  quiet_run readonly "$run"
fi

# --- 6. a real-world table: times and dates in character fields -------------------
real=$realdir/infused-dbf/dbase_03.dbf
if [ -f "$real" ]; then
  run=$(mkrun realworld)
  cp "$real" "$run/CUSTOMER.dbf"
  chmod 644 "$run/CUSTOMER.dbf"
  start "$run"
  if wait_window '^testing layout$'; then
    xdotool windowsize "$win" 1250 700
    sleep 0.5
    [ -z "$(visible '^Error')" ] || fail "an error dialog showed (real-world table)"
    # The top browse sideways to Date_Visit and Time, the bottom one to
    # GPS_Date and GPS_Time.
    read -r cx cy cw ch <<<"$(geom "$win")"
    xdotool mousemove "$((cx + 75 + (cw - 75) * 3 / 4))" "$((cy + 60))" click 1
    xdotool key --delay 30 $(printf 'Right %.0s' $(seq 8))
    xdotool mousemove "$((cx + 75 + (cw - 75) / 4))" "$((cy + ch / 2 + 60))" click 1
    xdotool key --delay 30 $(printf 'Right %.0s' $(seq 14))
    sleep 0.3
    import -window root "$outdir/e2e_browse_realworld.png"
    echo "screenshot: $outdir/e2e_browse_realworld.png"
    close_main
    check "exit code (real-world table)" 0 "$code"
  else
    cat "$work/app.log"; fail "no main window on the real-world table"; wait_end
  fi
else
  echo "note: no real-world tables beside the checkout, run 6 skipped"
fi

xsession_finish "$work/app.log"
