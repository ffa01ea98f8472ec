#!/usr/bin/env bash
# e2e_report.sh PROGRAM
# "Show report" on a plain desktop: Xvfb and openbox, no desktop environment,
# the real xdg-utils. The program starts without its table; in the first error
# dialog Alt+P must hand error.log to the user's viewer for plain text, a
# recording script registered through a private XDG_DATA_HOME and
# XDG_CONFIG_HOME/mimeapps.list, although `file` calls the report
# application/octet-stream (it ends in byte 26). Then the same from a working
# directory whose name a shell would interpret, with the viewer taking the
# path (%f) and the file URL (%U); and with no viewer for plain text, where
# the dialog says where the report is instead.
set -u
prog=$(readlink -f "$1")

. "$(dirname "$0")/../support/xsession.sh"
xsession_require Xvfb openbox xdotool xwininfo xdg-mime xdg-open file python3
xsession_start
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID BROWSER
app_pid=

# The viewer records its arguments, each ended by a NUL byte.
viewer=$work/viewer.sh
printf '#!/bin/sh\nprintf "%%s\\0" "$@" > "%s/viewed.tmp" && mv "%s/viewed.tmp" "%s/viewed"\n' \
  "$work" "$work" "$work" >"$viewer"
chmod +x "$viewer"

# register EXEC: a private configuration whose default for text/plain is an
# entry in a subfolder (desktop-file id e2e-viewer.desktop) running EXEC; no
# EXEC: a configuration with no viewer for plain text at all.
register() {
  local cfg=$work/cfg-$RANDOM
  export XDG_DATA_HOME=$cfg/data XDG_CONFIG_HOME=$cfg/config XDG_DATA_DIRS=$cfg/system
  mkdir -p "$XDG_DATA_HOME/applications/e2e" "$XDG_CONFIG_HOME" "$XDG_DATA_DIRS"
  [ -n "${1:-}" ] || return 0
  printf '[Desktop Entry]\nType=Application\nName=Recording viewer\nMimeType=text/plain;\nExec=%s\n' \
    "$1" >"$XDG_DATA_HOME/applications/e2e/viewer.desktop"
  printf '[Default Applications]\ntext/plain=e2e-viewer.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"
  check "xdg-mime's text viewer" e2e-viewer.desktop "$(xdg-mime query default text/plain)"
}

taller_than() { [ "$(geom "$d" | cut -d' ' -f4)" -gt "$1" ]; }
viewed() { [ -e "$work/viewed" ]; }

# show_report DIR EXPECT: starts the program in DIR, presses Alt+P in its
# first error dialog and checks what the viewer got: EXPECT "path" (the
# report's path), "url" (its file URL) or "none" (no viewer; the dialog says
# where the report is). Then quits.
show_report() {
  local dir=$1 expect=$2 report h0 got
  mkdir -p "$dir"
  report=$(cd "$dir" && pwd -P)/error.log
  rm -f "$work/viewed"
  (cd "$dir" && exec "$prog") >"$work/app.log" 2>&1 &
  app_pid=$!
  xsession_track "$app_pid"
  d=$(xsession_window '^Error DBFNTX/1001$' "$app_pid")
  if [ -z "$d" ]; then cat "$work/app.log"; fail "no error dialog"; return; fi
  xsession_framed "$d"
  [ "$(file -b --mime-type "$report")" = application/octet-stream ] &&
    ok "file calls the report application/octet-stream" || fail "file: $(file -b --mime-type "$report")"
  h0=$(geom "$d" | cut -d' ' -f4)
  xdotool windowactivate --sync "$d" 2>/dev/null || xdotool windowfocus --sync "$d"
  xdotool key alt+p
  xdotool keyup Alt_L 2>/dev/null
  if [ "$expect" = none ]; then
    wait_for taller_than "$h0" && ok "no viewer: the dialog grew a line" ||
      fail "no viewer, and no line about the report"
    ! viewed || fail "something was started"
  elif wait_for viewed; then
    got=$(python3 - "$work/viewed" "$report" "$expect" <<'EOF'
import sys, urllib.parse
args = open(sys.argv[1], "rb").read().split(b"\0")[:-1]
report, expect = sys.argv[2].encode(), sys.argv[3]
if len(args) != 1:
    print("%d arguments: %r" % (len(args), args))
elif expect == "path":
    print("ok" if args[0] == report else "got %r" % args[0])
else:
    url = urllib.parse.urlsplit(args[0].decode("ascii"))
    path = urllib.parse.unquote_to_bytes(url.path)
    print("ok" if (url.scheme, url.netloc, url.query, url.fragment, path) == ("file", "", "", "", report)
          else "got %r" % args[0])
EOF
)
    check "the viewer got the report's $expect" ok "$got"
    sleep 0.3
    [ "$(geom "$d" | cut -d' ' -f4)" = "$h0" ] && ok "no line about the report" ||
      fail "the dialog says no viewer started"
  else
    fail "the viewer was not started"
  fi
  xdotool windowactivate --sync "$d" 2>/dev/null || xdotool windowfocus --sync "$d"
  xdotool key alt+q
  xdotool keyup Alt_L 2>/dev/null
  for _ in $(seq 200); do alive || break; sleep 0.05; done
  if alive; then fail "still running after Quit"; kill "$app_pid"; fi
  wait "$app_pid"
  check "exit code after Quit" 1 "$?"
}

odd="$work/q'uo\"te \$(touch pwned) ; %41 #h ?x Ünïcødé"

echo "--- a viewer taking the path ---"
register "$viewer %f"
show_report "$work/plain" path
show_report "$odd" path
echo "--- a viewer taking the file URL ---"
register "$viewer %U"
show_report "$odd" url
echo "--- no viewer for plain text ---"
register
show_report "$work/plain" none

[ -z "$(find "$work" -name pwned)" ] && ok "nothing read the directory's name as a command" ||
  fail "a shell ran \$(touch pwned)"
xsession_finish "$work/app.log"
