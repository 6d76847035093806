#!/bin/sh
# The X server ended under the program in the middle of a test: the program ends as when its window is
# closed (the tear-down runs, the progress stays saved), with exit status 5 and one line on stderr, and
# is not killed by a signal. With a fourth argument "window", another program destroys the window instead:
# the program ends as after a close, with exit status 0. Usage: display-goes-away.sh QUILL BUNDLE WORK_DIR
# [window]; needs Xvfb and xdotool.
quill=$1 bundle=$2 work=$3 what=${4:-display}
rm -rf "$work" && mkdir -p "$work" || exit 1
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "needs Xvfb and xdotool"; exit 77; }
failures=0

. "$(dirname "$0")/private-display.sh"
start_private_display "$work" || exit 1

# The driver's GL libraries keep what they allocate until the process ends: the leak check is the
# headless runs'.
DISPLAY=:$n ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" XDG_RUNTIME_DIR="$work" \
    "$quill" --scale 1 --bundle "$bundle" --data "$work/data" >"$work/out" 2>"$work/err" &
pid=$!
DISPLAY=:$n timeout 120 xdotool search --sync --name '^Quill$' >/dev/null
# New Test, then the first answer, which the quiz saves at once; tried again until the progress store
# changes (a slow start-up loses the first clicks). The wait is long only to ride out a loaded machine.
# The window is looked up at each try, as a search dies of a window that goes while it looks.
saved() { cat "$work"/data/rs_* 2>/dev/null | cksum; }
before=$(saved)
tries=0
while [ "$(saved)" = "$before" ] && [ $tries -lt 60 ]; do
    window=$(DISPLAY=:$n timeout 30 xdotool search --name '^Quill$' 2>/dev/null | head -1)
    DISPLAY=:$n xdotool mousemove --window "$window" 159 200 click 1
    sleep 1
    DISPLAY=:$n xdotool mousemove --window "$window" 200 163 click 1
    sleep 2
    tries=$((tries + 1))
done
# The save is a rename: whatever is there now is the whole record.
sleep 1
if [ "$what" = window ]; then
    # As a client that destroys windows does: no request to the window manager, the window just goes.
    DISPLAY=:$n xdotool search --name '^Quill$' windowclose
    want_status=0 want_line="quill: the window was destroyed by another program; the program ends"
else
    kill -TERM $xvfb
    wait $xvfb
    want_status=5 want_line="quill: the display went away; the program ends"
fi
(sleep 120 && kill -KILL $pid) >/dev/null 2>&1 &
guard=$!
wait $pid
status=$?
kill $guard 2>/dev/null
[ "$what" = window ] && kill -TERM $xvfb && wait $xvfb
grep -v "no audio device" "$work/err" >"$work/err-lines"
lines=$(wc -l <"$work/err-lines")
if [ $status -ne $want_status ] || [ "$lines" -ne 1 ] || ! grep -qxF "$want_line" "$work/err-lines"; then
    echo "FAIL exit $status (want $want_status, no signal), $lines lines on stderr (want only \"$want_line\"):"
    cat "$work/err"
    failures=$((failures + 1))
fi

# The answers given are found at the next start: one to three in the test.
found=0
for counter in test-right test-wrong; do
    for count in 1 2 3; do
        printf 'wait-state MAIN_MENU\nexpect %s %d\nquit\n' $counter $count >"$work/check.txt"
        if "$quill" --headless --scale 1 --bundle "$bundle" --data "$work/data" --script "$work/check.txt" \
            >/dev/null 2>"$work/check-err"; then
            found=1
        fi
    done
done
if [ $found -ne 1 ]; then
    echo "FAIL the answers given before the display went away were not found at the next start"
    failures=$((failures + 1))
fi
[ $failures -eq 0 ]
