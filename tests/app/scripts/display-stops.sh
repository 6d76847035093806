#!/bin/sh
# A display that stops answering (its server stopped, not ended) holds the program's main thread in its
# calls, where it sees neither a signal nor the tear-down's request to end: the program still ends at most
# 3 s past README's one 30 s limit from the first end, with exit 0 and no line when its tear-down was
# over, or exit 2 and "did not finish" when it was not, nothing of it left. The program itself ends it
# a quarter of a second past the limit (three quarters when its line cannot be written): the rest of the
# 3 s is for the kernel's end of the process and this script's look at the clock, which took up to 1.6 s
# at five times the cores in load. The time is taken before the signal and after the exit is seen, never
# shorter than the program's. Rounds, with and without openbox, some with a notice's box up:
# - the server stopped, then SIGTERM or SIGINT; the server goes on 45 s later or is ended;
# - SIGTERM or SIGINT, then the server stopped a random 0-0.3 s later, on the way out;
# - the server stopped, then SIGTERM, with the program's stderr a pipe filled to the brim: its line can
#   never be written, and the program ends without it (exit 2), or with exit 0 when its tear-down was
#   over before the limit (nothing to say then).
# Usage: display-stops.sh QUILL BUNDLE WORK_DIR; needs Xvfb, openbox, xdotool, perl. QUILL_TEST_SEED
# repeats the moments.
quill=$1 bundle=$2 work=$3
rm -rf "$work" && mkdir -p "$work" || exit 1
. "$(dirname "$0")/window-runs.sh"
needs Xvfb openbox xdotool perl
seeded

. "$(dirname "$0")/private-display.sh"
wm= xvfb= pid=
trap 'kill -CONT $xvfb 2>/dev/null; kill $wm $xvfb 2>/dev/null; [ -n "$pid" ] && kill -KILL $pid 2>/dev/null' EXIT

round=0
# The milliseconds of the clock.
now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

# order signal manager notice after stderr: stopped-first rounds let the server go on or end once the
# program had to be gone; signal-first rounds stop it a random moment after the signal.
for case in "stop TERM wm 0 cont file" "stop INT nowm 1 end file" "stop TERM nowm 0 end file" \
    "stop INT wm 1 cont file" "signal TERM wm 1 - file" "signal INT nowm 0 - file" \
    "signal TERM nowm 1 - file" "signal INT wm 0 - file" "stop TERM wm 0 end full"; do
    set -- $case
    order=$1 signal=$2 manager=$3 notice=$4 after=$5 stderr=$6
    round=$((round + 1))
    name=$round-$order-$signal-$manager data="$work/data-$round"
    mkdir -p "$data"
    [ "$notice" = 1 ] && printf 'tssf, then no record store' >"$data/rs_1" && touch -d '1 minute ago' "$data/rs_1"
    start_private_display "$work" 1024x768x24 || exit 1
    [ "$manager" = wm ] && { start_window_manager "$work" || exit 1; }
    errors="$work/$name.err"
    if [ "$stderr" = full ]; then
        # A pipe this script holds open and never reads.
        errors="$work/$name.pipe"
        rm -f "$errors" && mkfifo "$errors" && exec 7<>"$errors"
        : >"$work/$name.err"
    fi
    env QUILL_BOX_RUN=$name-$$ DISPLAY=:$n XDG_RUNTIME_DIR="$work" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:symbolize=0" \
        perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or die' -- \
        "$quill" --scale 1 --bundle "$bundle" --data "$data" >"$work/$name.out" 2>"$errors" &
    pid=$!
    wait_window $pid
    if [ -z "$window" ]; then
        fail "$name: no window came up"
        cat "$work/$name.err"
        kill -KILL $pid 2>/dev/null
    else
        sleep 1
        # Filled without blocking: what the program writes to stderr from now on waits for good.
        [ "$stderr" = full ] && perl -e 'use Fcntl; open(my $pipe, ">", $ARGV[0]) or die;
            fcntl($pipe, F_SETFL, O_NONBLOCK) or die; 1 while syswrite($pipe, "x" x 4096)' "$errors"
        if [ $order = stop ]; then
            kill -STOP $xvfb
            start=$(now_ms)
            kill -$signal $pid
            (sleep 45 && if [ "$after" = cont ]; then kill -CONT $xvfb; else kill -KILL $xvfb; fi) >/dev/null 2>&1 &
        else
            start=$(now_ms)
            kill -$signal $pid
            sleep "$(drawn $round 0.3)"
            kill -STOP $xvfb
            (sleep 45 && kill -CONT $xvfb) >/dev/null 2>&1 &
        fi
        display_goes_on=$!
        (sleep 120 && kill -KILL $pid) >/dev/null 2>&1 &
        guard=$!
        wait $pid
        status=$?
        took=$(($(now_ms) - start))
        kill $guard 2>/dev/null
        grep -v -e "no audio device" -e "it is kept as .*rs_1.damaged" "$work/$name.err" >"$work/$name.lines"
        got="$status:$(cat "$work/$name.lines")"
        echo "$name: exit $status $((took / 1000)).$(printf %03d $((took % 1000)))s after the signal${got#*:}"
        [ $took -le 33000 ] || fail "$name: the program ended ${took} ms after the signal, past 3 s past its 30 s limit"
        if [ "$stderr" = full ]; then
            [ $status -eq 2 ] || [ $status -eq 0 ] || fail "$name: exit $status with its line held (want 2, or 0)"
        elif [ "$got" != "0:" ] && [ "$got" != "2:quill: the application did not finish within 30000 ms" ]; then
            fail "$name: exit $status with stderr (want 0 and no line, or 2 and the limit's line):"
            cat "$work/$name.err"
        fi
        kill $display_goes_on 2>/dev/null
        kill -CONT $xvfb 2>/dev/null
        tries=0
        while [ -n "$(left "$name")" ] && [ $tries -lt 100 ]; do
            sleep 0.1
            tries=$((tries + 1))
        done
        [ -z "$(left "$name")" ] || fail "$name: processes left after the program ended: $(left "$name" | tr '\n' ' ')"
        for left_over in $(left "$name"); do kill -KILL "$left_over"; done
    fi
    [ "$stderr" = full ] && exec 7<&-
    kill -CONT $xvfb 2>/dev/null
    kill $wm $xvfb 2>/dev/null
    wait $xvfb 2>/dev/null
    wm= xvfb=
done
pid=
echo "$failures of $round rounds failed (seed $seed)"
[ $failures -eq 0 ]
