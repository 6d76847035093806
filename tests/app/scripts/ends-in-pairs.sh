#!/bin/sh
# Two of the window's ends raced: the player's close, SIGTERM, SIGINT, another program destroying the
# window, the X server ending, and xkill cutting the program's connection, the ordered pairs in turn from
# one the seed picks (30 rounds take each once), the second a random 0-50 ms after the first, a random moment after the window came up; each fourth round
# beside busy loops on every core, each third with a notice's box up. Every run ends within README's 30 s
# limit (35 s with a margin) with the status and line of one of its two ends, at most one line, and nothing
# of it (the program, a box) left. Usage: ends-in-pairs.sh QUILL BUNDLE WORK_DIR [ROUNDS]; needs Xvfb,
# openbox, xdotool, xkill, xwininfo, perl. QUILL_TEST_SEED repeats a run's moments (each run prints its seed).
quill=$1 bundle=$2 work=$3 rounds=${4:-30}
rm -rf "$work" && mkdir -p "$work" || exit 1
. "$(dirname "$0")/window-runs.sh"
needs Xvfb openbox xdotool xkill xwininfo perl
seeded

. "$(dirname "$0")/private-display.sh"
. "$(dirname "$0")/busy-loops.sh"
wm= xvfb= pid= busy_loops=
trap 'kill $wm $xvfb $busy_loops 2>/dev/null; [ -n "$pid" ] && kill -KILL $pid 2>/dev/null' EXIT

kinds="close term int destroy display xkill"
# The status and line each end is said with.
said() {
    case $1 in
        close | term | int) echo "0:" ;;
        destroy) echo "0:quill: the window was destroyed by another program; the program ends" ;;
        display) echo "5:quill: the display went away; the program ends" ;;
        xkill) echo "0:quill: another program ended the game's connection to the display; the program ends" ;;
    esac
}
fire() {
    case $1 in
        close) close_by_title_bar "$window" >/dev/null 2>&1 ;;
        term) kill -TERM $pid ;;
        int) kill -INT $pid ;;
        destroy) DISPLAY=:$n timeout 30 xdotool windowclose "$window" >/dev/null 2>&1 ;;
        display) kill -TERM $xvfb ;;
        xkill) timeout 30 xkill -display :$n -id "$window" >/dev/null 2>&1 ;;
    esac
}
pairs=
for first in $kinds; do
    for second in $kinds; do
        [ $first != $second ] && pairs="$pairs $first,$second"
    done
done
count=$(echo $pairs | wc -w)

round=1
while [ $round -le "$rounds" ]; do
    pair=$(echo $pairs | cut -d' ' -f$(((round - 1 + seed % count) % count + 1)))
    first=${pair%,*} second=${pair#*,}
    name=$round-$first-$second data="$work/data-$round"
    wait=$(drawn $round 1) gap=$(drawn $((round + 100000)) 0.05)
    mkdir -p "$data"
    [ $((round % 3)) -eq 0 ] && printf 'tssf, then no record store' >"$data/rs_1" && touch -d '1 minute ago' "$data/rs_1"
    busy=
    if [ $((round % 4)) -eq 0 ]; then
        start_busy_loops "$(nproc)"
        trap 'kill $wm $xvfb $busy_loops 2>/dev/null; [ -n "$pid" ] && kill -KILL $pid 2>/dev/null' EXIT
        busy=", busy loops"
    fi
    start_private_display "$work" 1024x768x24 || exit 1
    start_window_manager "$work" || exit 1
    # A program started in the background by a shell ignores SIGINT unless it is given back.
    env QUILL_BOX_RUN=$name-$$ DISPLAY=:$n XDG_RUNTIME_DIR="$work" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:symbolize=0" \
        perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or die' -- \
        "$quill" --scale 1 --bundle "$bundle" --data "$data" >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
    wait_window $pid
    [ -n "$window" ] && shown "$window"
    if [ -z "$window" ]; then
        fail "$name: no window came up"
        cat "$work/$name.err"
        kill -KILL $pid 2>/dev/null
    else
        sleep "$wait"
        start=$(date +%s)
        fire $first &
        firing=$!
        sleep "$gap"
        fire $second &
        second_firing=$!
        wait $firing
        (sleep 90 && kill -KILL $pid) >/dev/null 2>&1 &
        guard=$!
        wait $pid
        status=$?
        took=$(($(date +%s) - start))
        kill $guard 2>/dev/null
        grep -v -e "no audio device" -e "it is kept as .*rs_1.damaged" "$work/$name.err" >"$work/$name.lines"
        lines=$(wc -l <"$work/$name.lines")
        got="$status:$(cat "$work/$name.lines")"
        echo "$name: after ${wait}s, the second ${gap}s later$busy: exit $status ${took}s later${lines:+, }$(head -1 "$work/$name.lines")"
        [ $took -le 35 ] || fail "$name: the program ended ${took}s after the first end, past its 30 s limit"
        if [ "$lines" -gt 1 ] || { [ "$got" != "$(said $first)" ] && [ "$got" != "$(said $second)" ]; }; then
            fail "$name: exit $status with stderr (want \"$(said $first)\" or \"$(said $second)\" as status:line):"
            cat "$work/$name.err"
        fi
        gone_within 30 "$name" || fail "$name: processes left after the program ended: $(left "$name" | tr '\n' ' ')"
    fi
    [ -n "$window" ] && wait $second_firing
    kill $wm $xvfb 2>/dev/null
    wait $xvfb 2>/dev/null
    [ -n "$busy" ] && kill $busy_loops 2>/dev/null
    busy_loops= wm= xvfb=
    round=$((round + 1))
done
pid=
echo "$failures of $rounds rounds failed (seed $seed)"
[ $failures -eq 0 ]
