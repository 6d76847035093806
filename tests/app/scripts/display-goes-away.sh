#!/bin/sh
# The window's end, whatever ends it, at random moments: the X server ends under the program ("display"),
# or another program destroys its window ("window"), while a transition animates after an answer (with and
# without busy loops on every core), while a notice's box is up, or while the program is still starting
# (its first connection to the display just made, its window just there). Each time the program ends as
# when its window is closed: the tear-down runs within its limit, exit status 5 ("display") or 0
# ("window") and one line on stderr, no process of it or of its boxes left, and the answers given found at
# the next start. A display that goes as the program starts may also leave it with none to start on
# (status 3 and its line). In the window's second transition round the X server ends too, moments after
# the destroy: one end or the other is said, never both. The window's start rounds run without a window
# manager, where nothing but the program itself maps the window it first shows.
# Usage: display-goes-away.sh QUILL BUNDLE WORK_DIR [display|window] [RUNS]; needs Xvfb, openbox and xdotool.
# QUILL_TEST_SEED repeats a run's moments (each run prints its seed).
quill=$1 bundle=$2 work=$3 what=${4:-display} runs=${5:-6}
rm -rf "$work" && mkdir -p "$work" || exit 1
. "$(dirname "$0")/window-runs.sh"
needs Xvfb openbox xdotool perl
seeded

. "$(dirname "$0")/private-display.sh"
. "$(dirname "$0")/busy-loops.sh"
if [ "$what" = window ]; then
    want_status=0 want_line="quill: the window was destroyed by another program; the program ends"
else
    want_status=5 want_line="quill: the display went away; the program ends"
fi
wm= xvfb=
trap 'kill $wm $xvfb $busy_loops 2>/dev/null' EXIT

# counted COUNTER DATA: the counter as the next start finds it (an expectation it fails names it).
counted() {
    printf 'wait-state MAIN_MENU\nexpect %s -1\nquit\n' "$1" >"$work/check.txt"
    "$quill" --headless --scale 1 --bundle "$bundle" --data "$2" --script "$work/check.txt" >"$work/check-out" \
        2>&1
    sed -n "s/.*expected $1 -1, found \([0-9]*\).*/\1/p" "$work/check-out" | head -1
}

run=1
while [ $run -le "$runs" ]; do
    # Each fourth run has a notice's box up (a damaged store set aside at the first menu), each fourth
    # busy loops beside it, and each fourth ends as the program starts.
    case $((run % 4)) in
        0) kind=start ;;
        1) kind=transition ;;
        2) kind=busy ;;
        3) kind=box ;;
    esac
    name=$what-$run data="$work/data-$run" wait=$(drawn $run 1.5)
    # As it starts, the moments that matter are short: the library setting up, the window's first map.
    [ $kind = start ] && wait=$(drawn $run 0.4)
    then_display=
    [ "$what" = window ] && [ $((run % 8)) -eq 5 ] && then_display=$(drawn $((run + 1000)) 0.08)
    mkdir -p "$data"
    if [ $kind = box ]; then
        printf 'tssf, then no record store' >"$data/rs_1" && touch -d '1 minute ago' "$data/rs_1"
    fi
    if [ $kind = busy ]; then
        start_busy_loops "$(nproc)"
        trap 'kill $wm $xvfb $busy_loops 2>/dev/null' EXIT
    fi
    # The server logs each client's connection with its process (audit level 2).
    start_private_display "$work" 1024x768x24 -audit 2 || exit 1
    if [ $kind != start ] || [ "$what" != window ]; then
        start_window_manager "$work" || exit 1
    fi
    # The display's libraries keep what they allocate until the process ends: the leak check is the
    # headless runs'.
    env QUILL_BOX_RUN=$name-$$ DISPLAY=:$n XDG_RUNTIME_DIR="$work" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:symbolize=0" \
        "$quill" --scale 1 --bundle "$bundle" --data "$data" >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
    answered=0
    if [ $kind = start ]; then
        # The end comes a moment after the program's first connection (the display), or after its window
        # is first there, mapped or not (the window): before its first picture, as a rule.
        # For the display, its connection stands for its window: the end comes before there is one.
        window= tries=0
        while [ -z "$window" ] && kill -0 $pid 2>/dev/null && [ $tries -lt 6000 ]; do
            if [ "$what" = window ]; then
                window=$(DISPLAY=:$n timeout 30 xdotool search --name '^Quill$' 2>/dev/null | head -1)
            else
                grep -q "connected from .* pid=$pid )" "$work/xvfb.log" && window=$pid
                [ -z "$window" ] && sleep 0.01
            fi
            tries=$((tries + 1))
        done
    else
        wait_window $pid
    fi
    if [ -z "$window" ]; then
        fail "$name: no window came up"
        cat "$work/$name.err"
        kill -KILL $pid 2>/dev/null
        # The busy loops' own bound passes the signal on to the loop: never KILL it.
        kill $wm $xvfb $busy_loops 2>/dev/null
        wait $xvfb
        busy_loops=
        run=$((run + 1))
        continue
    fi
    if [ $kind = start ]; then
        :
    elif [ $kind = box ]; then
        tries=0
        until pgrep -P $pid -f -- --message-box >/dev/null || [ $tries -gt 600 ]; do
            tries=$((tries + 1))
            sleep 0.1
        done
        pgrep -P $pid -f -- --message-box >/dev/null || fail "$name: no box came up"
    else
        answer_until_saved "$window" "$data" && answered=1
        # One more answer: the transition to the next question animates while the window goes.
        DISPLAY=:$n xdotool mousemove --window "$window" 200 163 click 1
    fi
    sleep "$wait"
    start=$(date +%s)
    if [ "$what" = window ]; then
        # As a client that destroys windows does: no request to the window manager, the window just goes.
        DISPLAY=:$n xdotool windowclose "$window"
        if [ -n "$then_display" ]; then
            sleep "$then_display"
            kill -TERM $xvfb
            wait $xvfb
            xvfb=
        fi
    else
        kill -TERM $xvfb
        wait $xvfb
    fi
    # Only a hang takes this long.
    (sleep 120 && kill -KILL $pid) >/dev/null 2>&1 &
    guard=$!
    wait $pid
    status=$?
    took=$(($(date +%s) - start))
    kill $guard 2>/dev/null
    kill $wm 2>/dev/null
    [ "$what" = window ] && [ -n "$xvfb" ] && kill -TERM $xvfb && wait $xvfb
    wm= xvfb=
    [ $kind = busy ] && kill $busy_loops 2>/dev/null && busy_loops=
    echo "$name: $kind, ended after ${wait}s${then_display:+ (the display ${then_display}s later)}, exit $status ${took}s later"
    # The program's one limit runs from the end to its exit (30 s); what it takes past that, with a
    # margin for a loaded machine, is a limit started late or never.
    [ $took -le 45 ] || fail "$name: the program ended ${took}s after the end, past its 30 s limit"
    # The box's notice is said on stderr as well.
    grep -v -e "no audio device" -e "it is kept as .*rs_1.damaged" "$work/$name.err" >"$work/$name.lines"
    lines=$(wc -l <"$work/$name.lines")
    if [ $kind = start ] && [ "$what" = display ] && [ $status -eq 3 ] && [ "$lines" -eq 1 ] &&
        grep -q "^quill: no display available" "$work/$name.lines"; then
        echo "$name: the display went before the program had it"
    elif [ -n "$then_display" ] && [ $status -eq 5 ] && [ "$lines" -eq 1 ] &&
        grep -qxF "quill: the display went away; the program ends" "$work/$name.lines"; then
        echo "$name: the display's end was met before the window's"
    elif [ $status -ne $want_status ] || [ "$lines" -ne 1 ] || ! grep -qxF "$want_line" "$work/$name.lines"; then
        fail "$name: exit $status (want $want_status), $lines lines on stderr (want only \"$want_line\"):"
        cat "$work/$name.err"
    fi
    gone_within 60 "$name" || fail "$name: processes left after the program ended: $(left "$name" | tr '\n' ' ')"
    if [ $answered -eq 1 ]; then
        # The save is a rename: whatever is there is a whole record, with the answer given.
        right=$(counted test-right "$data") wrong=
        # Each look is a start of the program: the second only when the first found none.
        [ "${right:-0}" -ge 1 ] || wrong=$(counted test-wrong "$data")
        [ $((${right:-0} + ${wrong:-0})) -ge 1 ] ||
            fail "$name: the answer given was not found at the next start (right '$right', wrong '$wrong')"
    elif [ $kind = transition ] || [ $kind = busy ]; then
        fail "$name: no answer was saved before the end"
    fi
    run=$((run + 1))
done
echo "$failures of $runs runs failed (seed $seed)"
[ $failures -eq 0 ]
