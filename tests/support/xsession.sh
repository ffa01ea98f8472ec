# Sourced by the end-to-end scripts: a private X session for the real program.
#   xsession_require TOOL...     exit 77 (SKIPPED) when one is missing
#   xsession_start [XVFB_ARG...] work dir ($work), private XDG_RUNTIME_DIR,
#                                Xvfb on a free display (DISPLAY), openbox;
#                                returns when the window manager is up
#   xsession_track PID...        ended at exit, before openbox and Xvfb
#   xsession_window NAME PID     prints the first visible window whose name
#                                matches NAME, waited for up to 15 s; nothing
#                                when PID ends first
#   xsession_framed ID           waits up to 10 s until openbox framed ID
#   fail MESSAGE, ok MESSAGE, check WHAT EXPECTED ACTUAL  (count in $failures)
#   xsession_finish [LOG]        exit 1 (showing LOG) if a check failed
# Works under `set -euo pipefail` as well as under `set -u`.
#
# Leaks: the programs are sanitized builds; leak detection stays on with one
# suppression file, lsan.supp beside this file, for the system libraries'
# allocations that Qt keeps to the end of the process. A copy in $work serves
# programs run as another user.

xsession_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=
failures=0
_xsession_pids=()

xsession_require() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIPPED: $tool is not installed (apt-get install xvfb openbox xdotool x11-utils x11-xserver-utils imagemagick python3)"
      exit 77
    fi
  done
}

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then echo "ok: $1 = $3"; else fail "$1: expected '$2', got '$3'"; fi
}

xsession_track() { _xsession_pids+=("$@"); }

# Ends the tracked processes, newest first (the program before openbox before
# Xvfb), but only those that are still this shell's jobs: a process already
# waited for may have handed its number on.
_xsession_cleanup() {
  local jobs i p
  jobs=" $(jobs -p | tr '\n' ' ') "
  for ((i = ${#_xsession_pids[@]} - 1; i >= 0; i--)); do
    p=${_xsession_pids[i]}
    [ -n "$p" ] && [[ $jobs == *" $p "* ]] || continue
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  [ -z "$work" ] || rm -rf "$work"
}

_xsession_wm_up() {
  [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *"window id"* ]]
}

xsession_start() {
  local i
  work=$(mktemp -d)
  trap _xsession_cleanup EXIT
  export XDG_RUNTIME_DIR=$work/xdg
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset QT_QPA_PLATFORM
  cp "$xsession_dir/lsan.supp" "$work/lsan.supp"
  chmod 644 "$work/lsan.supp"
  export LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

  Xvfb -displayfd 3 "$@" -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xsession_track $!
  for i in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
  export DISPLAY=:$(head -n1 "$work/display")
  echo "display $DISPLAY"

  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  xsession_track $!
  for i in $(seq 400); do _xsession_wm_up && break; sleep 0.05; done
  _xsession_wm_up || { cat "$work/openbox.log"; echo "FAIL: openbox did not start"; exit 1; }
}

# What the scripts ask of the X server about windows.
alive() { kill -0 "$app_pid" 2>/dev/null; }  # the program under test still runs
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
# geom ID -> "x y w h" of a window, from xwininfo
geom() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
                           /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}
frame_of() { xwininfo -id "$1" -tree | awk '/Parent window id/{print $4}'; }
wait_for() {  # wait_for COMMAND... : until it succeeds, 5 s at most
  for _ in $(seq 100); do "$@" && return 0; sleep 0.05; done
  return 1
}

xsession_window() {
  local i id
  for i in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    kill -0 "$2" 2>/dev/null || return 0
    sleep 0.05
  done
}

xsession_framed() {
  local i
  for i in $(seq 200); do
    [[ $(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null) == *=* ]] && return 0
    sleep 0.05
  done
  return 1
}

xsession_finish() {  # xsession_finish [LOG]
  if [ "$failures" -ne 0 ]; then
    if [ -n "${1:-}" ]; then echo "--- program output ---"; cat "$1"; fi
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all end-to-end checks passed"
}
