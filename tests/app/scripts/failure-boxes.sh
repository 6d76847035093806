#!/bin/sh
# Failures said in the window as well as on stderr, on a private X display (Xvfb): a launch that fails
# with a display there, and the quiz refusing its bundle, each ask for a message box (a process of the
# program's own) in the player's words; SIGTERM, or the player closing the box, ends the program with its
# status and the box with it. Usage: failure-boxes.sh QUILL BUNDLE WORK_DIR; needs Xvfb, xwininfo and xprop.
# The servers log each client's connection with its process (audit level 2), so that the script knows
# when the box has connected.
quill=$1 bundle=$2 work=$3
rm -rf "$work" && mkdir -p "$work" || exit 1
for tool in Xvfb xwininfo xprop; do
    command -v $tool >/dev/null || { echo "needs $tool"; exit 77; }
done
failures=0

. "$(dirname "$0")/private-display.sh"
start_private_display "$work" 1024x768x24 -audit 2 || exit 1
trap 'kill $xvfb 2>/dev/null' EXIT

# check NAME STATUS ENDING TEXT -- ARGS...: quill ARGS in the window asks for a box holding TEXT with
# nothing of bytes or blocks in it; ENDING (term: SIGTERM to the program; close: the box's process
# ends, as when the player closes it) then ends the program with STATUS, and no box is left.
check() {
    name=$1 status=$2 ending=$3 text=$4
    shift 5
    logged=$(wc -l <"$work/xvfb.log")
    DISPLAY=:$n XDG_RUNTIME_DIR="$work" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        "$quill" "$@" >"$work/out" 2>"$work/err" &
    pid=$!
    box=
    tries=0
    while [ -z "$box" ] && kill -0 $pid 2>/dev/null && [ $tries -lt 1200 ]; do
        box=$(pgrep -P $pid -f -- --message-box | head -1)
        tries=$((tries + 1))
        sleep 0.1
    done
    said=
    [ -n "$box" ] && said=$(tr '\0' '\n' <"/proc/$box/cmdline" | tail -n +5)
    if [ -z "$box" ] || ! printf '%s' "$said" | grep -qF -- "$text" || printf '%s' "$said" | grep -qiE 'byte|block'; then
        echo "FAIL $name: the box says '$said' (want '$text', without bytes or blocks)"
        failures=$((failures + 1))
    fi
    # The look below is a client of the display as well: ending its connection before the box has one
    # would leave the server without clients, which resets it or ends it. So it looks once the server has
    # taken the box's connection (or that of the process the box draws with).
    connected=
    tries=0
    while [ -n "$box" ] && [ -z "$connected" ] && kill -0 "$box" 2>/dev/null && [ $tries -lt 600 ]; do
        for process in $box $(pgrep -P "$box"); do
            tail -n +$((logged + 1)) "$work/xvfb.log" | grep -q "connected from .* pid=$process )" && connected=$process
        done
        tries=$((tries + 1))
        [ -z "$connected" ] && sleep 0.1
    done
    # And it is drawn: its window is on the display, named as the program (standing alone, without the
    # game window's class, or, while the game window is up, that window's dialog).
    drawn=
    tries=0
    while [ -n "$box" ] && [ -z "$drawn" ] && kill -0 "$box" 2>/dev/null && [ $tries -lt 600 ]; do
        windows=$(DISPLAY=:$n timeout 30 xwininfo -root -tree 2>/dev/null | grep -F '"Quill": (')
        drawn=$(printf '%s\n' "$windows" | grep -F '"Quill": ()')
        for window in $(printf '%s\n' "$windows" | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
            DISPLAY=:$n timeout 30 xprop -id "$window" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' && drawn=$window
        done
        tries=$((tries + 1))
        [ -z "$drawn" ] && sleep 0.1
    done
    if [ -n "$box" ] && [ -z "$drawn" ]; then
        echo "FAIL $name: the box's window never showed ($([ -n "$connected" ] && echo "its connection taken" || echo "no connection of the box's taken"))"
        failures=$((failures + 1))
    fi
    if [ "$ending" = term ]; then kill -TERM $pid; else [ -n "$box" ] && kill -TERM "$box"; fi
    (sleep 120 && kill -KILL $pid) >/dev/null 2>&1 &
    guard=$!
    wait $pid
    got=$?
    kill $guard 2>/dev/null
    if [ $got -ne "$status" ] || { [ -n "$box" ] && kill -0 "$box" 2>/dev/null; }; then
        echo "FAIL $name: exit $got (want $status), box $([ -n "$box" ] && kill -0 "$box" 2>/dev/null && echo left up || echo gone)"
        cat "$work/err"
        failures=$((failures + 1))
    fi
}

check "bundle missing" 3 term "Install Quill again, or start it with --bundle" -- \
    --scale 1 --bundle "$work/none" --data "$work/data"
check "data folder cannot be made" 3 close "Start it with --data and a folder you can write to" -- \
    --scale 1 --bundle "$bundle" --data /proc/quill-data
rm -rf "$work/bundle" && cp -r "$bundle" "$work/bundle" && truncate -s 1000 "$work/bundle/pk0"
check "pack cut short" 4 term "Quill cannot start: some of its files are damaged." -- \
    --scale 1 --bundle "$work/bundle" --data "$work/data"
check "pack cut short, box closed" 4 close "Install Quill again to repair them." -- \
    --scale 1 --bundle "$work/bundle" --data "$work/data"

# A launch that fails before any window opens leaves the box the only client of a bare X server: the
# box's own use of the display must not end the server before the box is drawn (this one ends with its
# last client, where another would reset).
kill $xvfb 2>/dev/null
start_private_display "$work" 1024x768x24 -terminate -audit 2 || exit 1
check "bundle missing, the box the only client" 3 term "Install Quill again, or start it with --bundle" -- \
    --scale 1 --bundle "$work/none" --data "$work/data"
[ $failures -eq 0 ]
