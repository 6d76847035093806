#!/bin/sh
# The game screen waiting for an answer: its CPU, in percent of one core over a window of wall time,
# in a real window (on a private Xvfb display) and headless beside it, at 320 x 480 and 640 x 960.
# Usage: game-screen-cpu.sh QUILL BUNDLE WORK_DIR [SECONDS]; needs Xvfb and xdotool.
quill=$1 bundle=$2 work=$3 seconds=${4:-10}
rm -rf "$work" && mkdir -p "$work" || exit 1
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "needs Xvfb and xdotool"; exit 77; }

# The process's user and system time so far, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# measure PID: CPU percent of one core over the window.
measure() {
    before=$(ticks "$1")
    sleep "$seconds"
    after=$(ticks "$1")
    echo "$before $after $seconds $(getconf CLK_TCK)" | awk '{ printf "%.1f", 100 * ($2 - $1) / $4 / $3 }'
}

. "$(dirname "$0")/../../tests/app/scripts/private-display.sh"
start_private_display "$work" 1600x1200x24 || exit 1
display=:$n
trap 'kill $xvfb 2>/dev/null' EXIT

for scale in 1 2; do
    # Headless: the script takes New Test and then waits on the game screen until the timeout.
    printf 'wait-state MAIN_MENU\ntap %d %d\nwait-state GAME_RUNNING\nwait-frames 1000000\n' \
        $((159 * scale)) $((200 * scale)) >"$work/game.txt"
    "$quill" --headless --scale $scale --bundle "$bundle" --data "$work/headless-$scale" \
        --timeout-ms $(((seconds + 20) * 1000)) --script "$work/game.txt" 2>"$work/headless-$scale.err" &
    pid=$!
    sleep 6
    headless=$(measure $pid)
    kill -TERM $pid; wait $pid

    # In the window: the same tap, sent by the X server.
    DISPLAY=$display "$quill" --scale $scale --bundle "$bundle" --data "$work/window-$scale" \
        2>"$work/window-$scale.err" &
    pid=$!
    sleep 4
    window_id=$(DISPLAY=$display xdotool search --sync --name '^Quill$' | head -1)
    DISPLAY=$display xdotool mousemove --window "$window_id" $((159 * scale)) $((200 * scale)) click 1
    sleep 3
    window=$(measure $pid)
    kill -TERM $pid; wait $pid
    echo "$((320 * scale)) x $((480 * scale)): game screen window ${window}% headless ${headless}% of a core"
done
