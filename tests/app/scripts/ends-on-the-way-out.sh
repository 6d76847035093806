#!/bin/sh
# The display lost on the program's way out: after a close of the window, SIGTERM or SIGINT, the program is
# held (by a preloaded shim) at one of its calls to the display, from the window's withdraw to its last
# exchange at the window's release, the X server is ended there, and the program let go. Each time it ends
# within README's 30 s limit (35 s with a margin) with exit status 5 and the one line "quill: the display
# went away; the program ends" (or, past the withdraw's flush, as it was asked, exit 0 and no line, when it
# needed nothing more of the display), nothing of it left. Held at the withdraw (call 0), the first calls after it
# and at calls drawn at random further on (the seed is printed; QUILL_TEST_SEED repeats it).
# Usage: ends-on-the-way-out.sh QUILL BUNDLE HELD_X_CALLS_LIBRARY WORK_DIR [FURTHER]; needs Xvfb, openbox,
# xdotool, xwininfo, perl. FURTHER calls at random per ending (2 by default).
quill=$1 bundle=$2 shim=$3 work=$4 further=${5:-2}
rm -rf "$work" && mkdir -p "$work" || exit 1
. "$(dirname "$0")/window-runs.sh"
needs Xvfb openbox xdotool xwininfo perl
seeded

. "$(dirname "$0")/private-display.sh"
wm= xvfb= pid=
trap 'kill $wm $xvfb 2>/dev/null; [ -n "$pid" ] && kill -KILL $pid 2>/dev/null' EXIT
want="quill: the display went away; the program ends"

drawing=0
for ending in close term int; do
    calls="0 1 2 3"
    i=0
    while [ $i -lt "$further" ]; do
        drawing=$((drawing + 1))
        # The way out has a hundred calls or so.
        calls="$calls $(drawn_whole $drawing 4 110)"
        i=$((i + 1))
    done
    for call in $calls; do
        name=$ending-$call hold="$work/hold-$ending-$call"
        mkdir -p "$hold" "$work/data-$name"
        start_private_display "$work" 1024x768x24 || exit 1
        start_window_manager "$work" || exit 1
        # A program started in the background by a shell ignores SIGINT unless it is given back.
        env QUILL_BOX_RUN=$name-$$ DISPLAY=:$n XDG_RUNTIME_DIR="$work" \
            ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0" \
            LD_PRELOAD="$shim" QUILL_HOLD_X="$hold" QUILL_HOLD_X_AT=$call \
            perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or die' -- \
            "$quill" --scale 1 --bundle "$bundle" --data "$work/data-$name" >"$work/$name.out" 2>"$work/$name.err" &
        pid=$!
        wait_window $pid
        [ -n "$window" ] && shown "$window"
        if [ -z "$window" ]; then
            fail "$name: no window came up"
            cat "$work/$name.err"
            kill -KILL $pid 2>/dev/null
            kill $wm $xvfb 2>/dev/null
            wait $xvfb
            continue
        fi
        case $ending in
            close) close_by_title_bar "$window" ;;
            term) kill -TERM $pid ;;
            int) kill -INT $pid ;;
        esac
        tries=0
        while [ ! -s "$hold/held" ] && kill -0 $pid 2>/dev/null && [ $tries -lt 1200 ]; do
            tries=$((tries + 1))
            sleep 0.1
        done
        if [ ! -s "$hold/held" ]; then
            # The way out had fewer calls than this one: it ended as without the display's loss.
            kill -TERM $xvfb
            wait $xvfb
            wait $pid
            status=$?
            kill $wm 2>/dev/null
            echo "$name: no call $call on the way out, exit $status"
            [ $status -eq 0 ] || fail "$name: exit $status after the $ending with no loss (want 0)"
            [ "$call" -le 3 ] && fail "$name: the way out had no call $call: the hold missed the withdraw"
            continue
        fi
        kill -TERM $xvfb
        wait $xvfb
        kill $wm 2>/dev/null
        start=$(date +%s)
        touch "$hold/release"
        # Only a hang takes this long.
        (sleep 90 && kill -KILL $pid) >/dev/null 2>&1 &
        guard=$!
        wait $pid
        status=$?
        took=$(($(date +%s) - start))
        kill $guard 2>/dev/null
        echo "$name: held at $(cat "$hold/held"), exit $status ${took}s after the display ended"
        [ $took -le 35 ] || fail "$name: the program ended ${took}s after the display, past its 30 s limit"
        grep -v -e "no audio device" "$work/$name.err" >"$work/$name.lines"
        if [ "$call" -gt 3 ] && [ $status -eq 0 ] && [ ! -s "$work/$name.lines" ]; then
            # Held at a read whose answer had come already, the program met no more of the display: it
            # ended as it was asked.
            echo "$name: the display's end came after the program's last need of it"
        elif [ $status -ne 5 ] || [ "$(wc -l <"$work/$name.lines")" -ne 1 ] || ! grep -qxF "$want" "$work/$name.lines"; then
            fail "$name: exit $status (want 5), stderr (want only \"$want\"):"
            cat "$work/$name.err"
        fi
        sleep 1
        [ -z "$(left "$name")" ] || fail "$name: processes left after the program ended: $(left "$name" | tr '\n' ' ')"
    done
done
pid=
echo "$failures failed (seed $seed)"
[ $failures -eq 0 ]
