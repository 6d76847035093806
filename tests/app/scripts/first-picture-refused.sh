#!/bin/sh
# The window's first picture on a private X display (Xvfb) whose server has too little memory left for a
# pixmap the size of the window (its address space capped 12 MB above what it holds once the
# watch is connected): the window still never comes on the screen black. Another program looks
# (WINDOW_WATCH, at the window's first visibility). Usage: first-picture-refused.sh QUILL BUNDLE WINDOW_WATCH
# WORK_DIR [ROUNDS] (3 by default); needs Xvfb and prlimit. A server that its cap ends, or that drops the
# watch, before the window came up showed it nothing, black or not: that round is drawn again, up to three
# times the rounds.
quill=$1 bundle=$2 watch=$3 work=$4 rounds=${5:-3}
rm -rf "$work" && mkdir -p "$work" || exit 1
. "$(dirname "$0")/window-runs.sh"
needs Xvfb prlimit

. "$(dirname "$0")/private-display.sh"
xvfb= watcher= pid=
trap 'kill $xvfb $watcher $pid 2>/dev/null' EXIT

round=1 seen=0
while [ $seen -lt "$rounds" ] && [ $round -le $((rounds * 3)) ]; do
    # Tall enough for the window at --zoom 3 (1920 x 2880), whose pixmap takes some 22 MB.
    start_private_display "$work" 2000x2900x24 || exit 1
    DISPLAY=:$n "$watch" first-sight Quill 120 >"$work/$round.watch" 2>&1 &
    watcher=$!
    watch_ready "$work/$round.watch"
    held=$(awk '/^VmSize/ { print $2 }' "/proc/$xvfb/status")
    prlimit --pid "$xvfb" --as=$(((held + 12288) * 1024)) || { fail "the server's memory was not capped"; break; }
    env DISPLAY=:$n XDG_RUNTIME_DIR="$work" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0" \
        "$quill" --zoom 3 --bundle "$bundle" --data "$work/data-$round" >"$work/$round.out" 2>"$work/$round.err" &
    pid=$!
    # The watch gives up by itself after two minutes; the server, short of memory, may drop it once it
    # has looked.
    wait $watcher
    watcher=
    first=$(sed -n 's/^first-sight //p' "$work/$round.watch")
    echo "round $round: first sight ${first:-none} (lit, all pixels)"
    if [ -z "$first" ] && { ! kill -0 $xvfb 2>/dev/null || grep -q "^X connection to .* broken" "$work/$round.watch"; }; then
        echo "round $round: the server, short of memory, ended or dropped the watch before the window came up; drawn again"
    elif [ -z "$first" ]; then
        fail "round $round: the window was never seen"
        cat "$work/$round.watch" "$work/$round.err"
    elif [ "${first%% *}" -ne "${first#* }" ]; then
        fail "round $round: the window came on the screen black (${first% *} of ${first#* } pixels lit)"
    fi
    [ -n "$first" ] && seen=$((seen + 1))
    # How the program ends on a server short of memory is not this test's: it may lose the display.
    kill -TERM $pid 2>/dev/null
    (sleep 120 && kill -KILL $pid) >/dev/null 2>&1 &
    guard=$!
    wait $pid
    kill $guard 2>/dev/null
    pid=
    kill $xvfb 2>/dev/null
    wait $xvfb
    xvfb=
    round=$((round + 1))
done
[ $seen -ge "$rounds" ] || fail "the window came up in only $seen of $((round - 1)) rounds"
[ $failures -eq 0 ]
