#!/bin/sh
# The window's ends said truly, each with its status, within README's 30 s limit (35 s with a margin),
# nothing of the program left:
# - xkill on the window cuts the program's connection while the display goes on: exit 0 and "another
#   program ended the game's connection to the display", not the display's going;
# - the display ends while the program writes to it (held by a preloaded shim at its first write on the way
#   out after SIGTERM): exit 5 and its line, not killed by SIGPIPE;
# - a second signal (SIGINT after SIGTERM) at the windowing library's quit, where it would give back the
#   signals it took: exit 0, not killed by it;
# - the display ends while a thread of the application is held in a read of its start (a preloaded hold):
#   exit 5 and its one line once the application's destroy is over, no thread waited on until a second
#   line and exit 2;
# - another program destroys a notice's box: the box's processes end, the game goes on, and ends with
#   SIGTERM as before (exit 0);
# - SIGTERM or SIGINT as the program starts (held before the windowing library has started, or at random
#   moments 0-0.3 s after it locked its data folder, in a window and headless): the program ends through
#   its tear-down (exit 0), not killed by the signal.
# Usage: true-ends.sh QUILL BUNDLE HELD_X_CALLS_LIBRARY HELD_OPENS_LIBRARY WORK_DIR; needs Xvfb, openbox,
# xdotool, xkill, perl. QUILL_TEST_SEED repeats the start's moments.
quill=$1 bundle=$2 held_x=$3 held_opens=$4 work=$5
rm -rf "$work" && mkdir -p "$work" || exit 1
. "$(dirname "$0")/window-runs.sh"
needs Xvfb openbox xdotool xkill perl
seeded

. "$(dirname "$0")/private-display.sh"
wm= xvfb= pid=
trap 'kill $wm $xvfb 2>/dev/null; [ -n "$pid" ] && kill -KILL $pid 2>/dev/null' EXIT
# launch NAME [VARIABLE=VALUE...]: the program in a window on display :n, with SIGINT its own; sets pid.
launch() {
    name=$1
    shift
    mkdir -p "$work/data-$name"
    env QUILL_BOX_RUN=$name-$$ DISPLAY=:$n XDG_RUNTIME_DIR="$work" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0" "$@" \
        perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or die' -- \
        "$quill" --scale 1 --bundle "$bundle" --data "$work/data-$name" >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
}
# ended NAME STATUS [LINE]: the program ends within the limit (counted from now) with the status and only
# the line (none when not given), nothing of it left.
ended() {
    start=$(date +%s)
    (sleep 90 && kill -KILL $pid) >/dev/null 2>&1 &
    guard=$!
    wait $pid
    status=$?
    took=$(($(date +%s) - start))
    kill $guard 2>/dev/null
    grep -v -e "no audio device" -e "it is kept as .*rs_1.damaged" "$work/$1.err" >"$work/$1.lines"
    echo "$1: exit $status ${took}s later${3:+, }$(head -1 "$work/$1.lines")"
    [ $took -le 35 ] || fail "$1: the program ended ${took}s after its end, past its 30 s limit"
    if [ $status -ne "$2" ] || [ "$(wc -l <"$work/$1.lines")" -ne $([ -n "$3" ] && echo 1 || echo 0) ] ||
        { [ -n "$3" ] && ! grep -qxF "$3" "$work/$1.lines"; }; then
        fail "$1: exit $status (want $2), stderr (want ${3:+only }\"$3\"):"
        cat "$work/$1.err"
    fi
    gone_within 30 "$1" || fail "$1: processes left after the program ended: $(left "$1" | tr '\n' ' ')"
}
display_up() {
    start_private_display "$work" 1024x768x24 || exit 1
    start_window_manager "$work" || exit 1
}
display_down() {
    kill $wm 2>/dev/null
    [ -n "$xvfb" ] && kill -TERM $xvfb && wait $xvfb
    wm= xvfb=
}
lost="quill: the display went away; the program ends"

# xkill.
display_up
launch xkill
wait_window $pid
if [ -z "$window" ]; then
    fail "xkill: no window came up"
    kill -KILL $pid
else
    sleep 1
    timeout 30 xkill -display :$n -id "$window" >/dev/null
    ended xkill 0 "quill: another program ended the game's connection to the display; the program ends"
fi
display_down

# A write to a display that has gone.
display_up
mkdir -p "$work/hold-write"
launch write LD_PRELOAD="$held_x" QUILL_HOLD_X="$work/hold-write" QUILL_HOLD_X_AT=1 QUILL_HOLD_X_WRITES=1
wait_window $pid
[ -n "$window" ] && sleep 1 && kill -TERM $pid
if ! until_there "$work/hold-write/held" $pid; then
    fail "write: the window ('$window') or the held write did not come"
    kill -KILL $pid
    wait $pid
else
    display_down
    touch "$work/hold-write/release"
    ended write 5 "$lost"
fi
display_down

# A second signal as the program ends: SIGTERM, then SIGINT at the windowing library's quit (held there by
# the shim), once the program's signal thread has gone.
display_up
mkdir -p "$work/hold-again"
launch again LD_PRELOAD="$held_x" QUILL_HOLD_X="$work/hold-again" QUILL_HOLD_X_SIGNALS_BACK=1
wait_window $pid
if [ -z "$window" ]; then
    fail "again: no window came up"
    kill -KILL $pid
    wait $pid
else
    sleep 1
    kill -TERM $pid
    if until_there "$work/hold-again/held" $pid; then
        kill -INT $pid
        echo "again: SIGINT at the library's quit"
    else
        fail "again: the program's way out did not come to the library's quit"
    fi
    touch "$work/hold-again/release"
    ended again 0
fi
display_down

# A thread held while the display goes.
display_up
mkdir -p "$work/hold-read"
launch held-thread LD_PRELOAD="$held_opens" QUILL_HOLD_OPENS="$work/hold-read" QUILL_HOLD_NAME=topics.dat
tries=0
while [ ! -e "$work/hold-read/held" ] && kill -0 $pid 2>/dev/null && [ $tries -lt 1200 ]; do
    tries=$((tries + 1))
    sleep 0.1
done
if [ ! -e "$work/hold-read/held" ]; then
    fail "held-thread: the first menu's read never came"
    kill -KILL $pid
    wait $pid
else
    display_down
    ended held-thread 5 "$lost"
fi
touch "$work/hold-read/release"
display_down

# A notice's box destroyed by another program.
display_up
mkdir -p "$work/data-box"
printf 'tssf, then no record store' >"$work/data-box/rs_1" && touch -d '1 minute ago' "$work/data-box/rs_1"
launch box
wait_window $pid
box= box_window= tries=0
while [ -z "$box_window" ] && kill -0 $pid 2>/dev/null && [ $tries -lt 1200 ]; do
    box=$(pgrep -P $pid -f -- --message-box | head -1)
    [ -n "$box" ] && box_window=$(DISPLAY=:$n timeout 30 xdotool search --pid "$box" 2>/dev/null | head -1)
    tries=$((tries + 1))
    [ -z "$box_window" ] && sleep 0.1
done
if [ -z "$box_window" ]; then
    fail "box: no notice's box came up"
    kill -KILL $pid
    wait $pid
else
    sleep 1
    DISPLAY=:$n timeout 30 xdotool windowclose "$box_window"
    limit=$(($(date +%s) + 30))
    while [ -n "$(pgrep -g "$box")" ] && [ "$(date +%s)" -lt $limit ]; do sleep 0.1; done
    [ -z "$(pgrep -g "$box")" ] || fail "box: its processes still run 30 s after its window was destroyed: $(pgrep -g "$box" | tr '\n' ' ')"
    kill -0 $pid 2>/dev/null || fail "box: the game ended with its box"
    kill -TERM $pid
    ended box 0
fi
display_down

# A signal as the program starts: in a window held where it first sets the display's handlers, before the
# windowing library has started (the signal comes while it is held, and it is let go a random moment
# later); in a window and headless, at random moments after it locked its data folder.
start_private_display "$work" 1024x768x24 || exit 1
round=1
for signal in TERM INT TERM INT TERM INT TERM INT; do
    name=start-$round
    at=$(drawn $round 0.3)
    case $round in
        1 | 2 | 3 | 4) how=held ;;
        5 | 6) how=window ;;
        *) how=headless ;;
    esac
    mkdir -p "$work/data-$name" "$work/hold-$name"
    env QUILL_BOX_RUN=$name-$$ DISPLAY=:$n \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0" \
        $([ $how = held ] && echo LD_PRELOAD="$held_x" QUILL_HOLD_X="$work/hold-$name" QUILL_HOLD_X_START=1) \
        perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or die' -- \
        "$quill" $([ $how = headless ] && echo --headless) --scale 1 --bundle "$bundle" --data "$work/data-$name" \
        >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
    if [ $how = held ]; then
        until_there "$work/hold-$name/held" $pid || fail "$name: the program's start was not held"
        kill -$signal $pid
        sleep "$at"
        touch "$work/hold-$name/release"
        echo "$name: SIG$signal while held at the display's handlers, let go ${at}s later"
    else
        # From the program's lock on its data folder, an early step of its own (the wrapper's and the
        # loader's work before the program's first instruction is no part of its start), looked at in the
        # kernel's list of locks, never by taking it.
        inode=$(stat -c %i "$work/data-$name") tries=0
        while ! grep -q "FLOCK .* $pid [0-9a-f]*:[0-9a-f]*:$inode " /proc/locks && kill -0 $pid 2>/dev/null &&
            [ $tries -lt 20000 ]; do
            tries=$((tries + 1))
        done
        sleep "$at"
        kill -$signal $pid
        echo "$name: SIG$signal ${at}s after the data folder was locked, $how"
    fi
    ended $name 0
    round=$((round + 1))
done
kill -TERM $xvfb && wait $xvfb
xvfb= pid=
echo "$failures failed (seed $seed)"
[ $failures -eq 0 ]
