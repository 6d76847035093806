#!/bin/sh
# xkill on the program's way out: after SIGINT the program is held (by a preloaded shim) at one of its
# calls to the display, up to and through the window's release once its loop has ended, and another
# program cuts its connection there (xkill), then lets it go. The display is still there, so a cut is
# never said as the display gone: the program ends as it was asked (exit 0), with no line or the cut's.
# Calls after the window is gone cannot be xkilled by it and are passed over.
# Usage: xkill-on-the-way-out.sh QUILL BUNDLE HELD_X_CALLS_LIBRARY WORK_DIR; needs Xvfb, xdotool, xkill, perl.
quill=$1 bundle=$2 shim=$3 work=$4
rm -rf "$work" && mkdir -p "$work" || exit 1
. "$(dirname "$0")/window-runs.sh"
needs Xvfb xdotool xkill perl
. "$(dirname "$0")/private-display.sh"
xvfb= pid=
trap 'kill $xvfb 2>/dev/null; [ -n "$pid" ] && kill -KILL $pid 2>/dev/null' EXIT
cut="quill: another program ended the game's connection to the display; the program ends"
killed=0
for call in 30 36 42 48 54 60 66 72; do
    hold="$work/hold-$call"
    mkdir -p "$hold"
    start_private_display "$work" 1024x768x24 || exit 1
    env DISPLAY=:$n XDG_RUNTIME_DIR="$work" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0" \
        LD_PRELOAD="$shim" QUILL_HOLD_X="$hold" QUILL_HOLD_X_AT=$call \
        perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or die' -- \
        "$quill" --scale 1 --bundle "$bundle" --data "$work/data-$call" >"$work/$call.out" 2>"$work/$call.err" &
    pid=$!
    wait_window $pid
    if [ -z "$window" ]; then
        fail "call $call: no window came up"
        kill -KILL $pid 2>/dev/null
    else
        kill -INT $pid
        tries=0
        while [ ! -s "$hold/held" ] && kill -0 $pid 2>/dev/null && [ $tries -lt 1200 ]; do
            tries=$((tries + 1))
            sleep 0.1
        done
        cutting=no
        if [ -s "$hold/held" ]; then
            DISPLAY=:$n xkill -id "$window" >"$work/$call.xkill" 2>&1 && cutting=yes
            touch "$hold/release"
        fi
        (sleep 90 && kill -KILL $pid) >/dev/null 2>&1 &
        guard=$!
        wait $pid
        status=$?
        kill $guard 2>/dev/null
        grep -v -e "no audio device" "$work/$call.err" >"$work/$call.lines"
        echo "call $call: held at $(cat "$hold/held" 2>/dev/null), xkill $cutting, exit $status: $(tr '\n' ' ' <"$work/$call.lines")"
        if [ $cutting = yes ]; then
            killed=$((killed + 1))
            if [ $status -ne 0 ] || { [ -s "$work/$call.lines" ] && ! grep -qxF "$cut" "$work/$call.lines"; } ||
                [ "$(wc -l <"$work/$call.lines")" -gt 1 ]; then
                fail "call $call: exit $status (want 0), stderr (want nothing or \"$cut\"):"
                cat "$work/$call.err"
            fi
        fi
    fi
    pid=
    kill $xvfb 2>/dev/null
    wait $xvfb
done
# The calls before the window's release are many: a sweep that cut none tests nothing.
[ $killed -ge 3 ] || fail "only $killed of the calls were cut by xkill"
echo "$failures failed"
[ $failures -eq 0 ]
