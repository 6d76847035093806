#!/bin/sh
# Only the program's main thread talks to the X display: a thread of the application that wrote to it
# (waking the loop through the windowing library's queue, say) could be the one to meet the display's
# loss, inside Xlib, where nothing lets it go again. A session of play in a window, traced: no
# connection's reads or writes come from a thread the program started.
# Usage: display-main-thread.sh QUILL BUNDLE WORK_DIR; needs Xvfb, xdotool and strace.
quill=$1 bundle=$2 work=$3
rm -rf "$work" && mkdir -p "$work" || exit 1
for tool in Xvfb xdotool strace; do
    command -v $tool >/dev/null || { echo "needs $tool"; exit 77; }
done
. "$(dirname "$0")/private-display.sh"
start_private_display "$work" || exit 1
trap 'kill $xvfb 2>/dev/null' EXIT

DISPLAY=:$n XDG_RUNTIME_DIR="$work" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -qq -o "$work/trace" -e trace=connect,close,clone,clone3,read,write,readv,writev,recvmsg,sendmsg \
    "$quill" --scale 1 --bundle "$bundle" --data "$work/data" >"$work/out" 2>"$work/err" &
tracer=$!
wait_window $tracer
[ -n "$window" ] || { echo "FAIL no window came up"; cat "$work/err"; kill $tracer; exit 1; }
# New Test and a few answers, each a transition painted while the loop waits for events; then a rest.
answer_until_saved "$window" "$work/data" || { echo "FAIL no answer was saved: the session was not played"; kill $tracer; exit 1; }
for answer in 1 2 3; do
    DISPLAY=:$n xdotool mousemove --window "$window" 200 163 click 1
    sleep 1
done
sleep 2
DISPLAY=:$n xdotool windowclose "$window"
(sleep 120 && kill -KILL $tracer) >/dev/null 2>&1 &
guard=$!
wait $tracer
status=$?
kill $guard 2>/dev/null
[ $status -eq 0 ] || { echo "FAIL exit $status"; cat "$work/err"; exit 1; }

# Threads are the clones made with CLONE_THREAD; the display's connections are the sockets connected to
# the X server's, until closed. Whatever the trace holds, it must show the connections, the threads and
# the main thread's own traffic, or it proves nothing.
awk '
    /clone3?\(/ && /CLONE_THREAD/ && match($0, /= [0-9]+$/) { thread[substr($0, RSTART + 2)] = 1; threads++ }
    / connect\(/ && /X11-unix/ && / = 0$/ {
        match($0, /connect\([0-9]+/)
        x[substr($0, RSTART + 8, RLENGTH - 8)] = 1
        connections++
    }
    / close\([0-9]+\)/ { match($0, /close\([0-9]+/); delete x[substr($0, RSTART + 6, RLENGTH - 6)] }
    match($0, / (read|write|readv|writev|recvmsg|sendmsg)\([0-9]+/) {
        call = substr($0, RSTART + 1, RLENGTH - 1)
        fd = substr(call, index(call, "(") + 1)
        if (!(fd in x)) next
        if ($1 in thread) print "FAIL thread " $1 " talks to the display: " $0
        else main++
    }
    END { print connections + 0, threads + 0, main + 0 > "/dev/stderr" }' "$work/trace" >"$work/bad" 2>"$work/counts"
read connections threads main <"$work/counts"
echo "$connections connections to the display, $threads threads, $main calls on them by the main thread"
if [ "$connections" -lt 1 ] || [ "$threads" -lt 1 ] || [ "$main" -lt 1 ]; then
    echo "FAIL the trace shows no display traffic to judge"
    exit 1
fi
if [ -s "$work/bad" ]; then
    head -20 "$work/bad"
    echo "$(wc -l <"$work/bad") calls on the display by other threads"
    exit 1
fi
