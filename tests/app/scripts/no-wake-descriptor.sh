#!/bin/sh
# The window when the program can make no descriptor to wake its loop (every eventfd() fails, a
# preloaded shim), on a private X display (Xvfb): said once on stderr, and the window behaves as it does
# with one. Its first map is not waited for (a window manager, here the watch, destroys the window in
# place of mapping it), nor its hide at a close (a close and a destroy in one breath): each ends the
# program with status 0 and the destroyed window's line, not a hang. With openbox the game takes the
# player's clicks (an answer is saved) and the title bar's close ends it with status 0.
# Usage: no-wake-descriptor.sh QUILL BUNDLE NO_EVENTFD_LIBRARY WINDOW_WATCH WORK_DIR; needs Xvfb,
# openbox, xdotool, xwininfo.
quill=$1 bundle=$2 shim=$3 watch=$4 work=$5
rm -rf "$work" && mkdir -p "$work" || exit 1
. "$(dirname "$0")/window-runs.sh"
needs Xvfb openbox xdotool xwininfo

. "$(dirname "$0")/private-display.sh"
wm= xvfb= watcher= pid=
trap 'kill $wm $xvfb $watcher $pid 2>/dev/null' EXIT
destroyed="quill: the window was destroyed by another program; the program ends"

# launch NAME: starts quill without a wake descriptor in a window on display :n; sets pid.
launch() {
    env DISPLAY=:$n XDG_RUNTIME_DIR="$work" LD_PRELOAD="$shim" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0" \
        "$quill" --scale 1 --bundle "$bundle" --data "$work/data-$1" >"$work/$1.out" 2>"$work/$1.err" &
    pid=$!
}

# ends NAME STATUS [LINE]: quill ends (two minutes at most: only a hang takes that long) with STATUS, its
# stderr the descriptor's line and LINE, nothing more.
ends() {
    (sleep 120 && kill -KILL $pid) >/dev/null 2>&1 &
    guard=$!
    wait $pid
    status=$?
    kill $guard 2>/dev/null
    pid=
    # A machine with no sound device says so as well.
    said=$(grep -v '^quill: no audio device' "$work/$1.err" | grep -c .)
    if [ $status -ne "$2" ] || ! grep -q '^quill: no descriptor to wake the window' "$work/$1.err" ||
        { [ -n "$3" ] && ! grep -qxF "$3" "$work/$1.err"; } || [ "$said" -ne $((${3:+1} + 1)) ]; then
        fail "$1: status $status (want $2${3:+, and '$3'}), stderr:"
        cat "$work/$1.err"
    fi
}

# watching MODE NAME: the watch in MODE on display :n, ready before the program starts.
watching() {
    : >"$work/$2.watch"
    DISPLAY=:$n "$watch" "$1" Quill 120 >"$work/$2.watch" 2>&1 &
    watcher=$!
    watch_ready "$work/$2.watch"
}

start_private_display "$work" 1024x768x24 || exit 1
for mode in destroy-at-map close-then-destroy; do
    watching $mode $mode
    launch $mode
    ends $mode 0 "$destroyed"
    wait $watcher || fail "$mode: the watch did not see its moment: $(cat "$work/$mode.watch")"
    watcher=
done

start_window_manager "$work" || exit 1
launch close
wait_window $pid
if [ -z "$window" ]; then
    fail "close: no window came up"
    kill -KILL $pid
else
    answer_until_saved "$window" "$work/data-close" || fail "close: the game did not take the player's answer"
    close_by_title_bar "$window"
fi
ends close 0
[ $failures -eq 0 ]
