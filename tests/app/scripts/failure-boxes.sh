#!/bin/sh
# Failures said in the window as well as on stderr, on a private X display (Xvfb): a launch that fails
# with a display there, and the quiz refusing its bundle, each ask for a message box (a process of the
# program's own) in the player's words; SIGTERM, or the player closing the box, ends the program with its
# status and the box with it. With no window manager a box standing alone has the keyboard: Return closes
# it. A box over the game's window stands in its middle, and the window behind it shows the launch
# picture or a plain background, never black. A program a box starts while it sets itself up
# (EXEC_PROBE_LIBRARY, preloaded) is handed no descriptor of the boxes' turn. Usage:
# failure-boxes.sh QUILL BUNDLE EXEC_PROBE_LIBRARY WORK_DIR; needs Xvfb, xwininfo, xprop, xdotool and perl.
# The servers log each client's connection with its process (audit level 2), so that the script knows
# when the box has connected.
quill=$1 bundle=$2 probe_library=$3 work=$4
rm -rf "$work" && mkdir -p "$work" || exit 1
for tool in Xvfb xwininfo xprop xdotool perl; do
    command -v $tool >/dev/null || { echo "needs $tool"; exit 77; }
done
failures=0

. "$(dirname "$0")/private-display.sh"
start_private_display "$work" 1024x768x24 -audit 2 || exit 1
trap 'kill $xvfb 2>/dev/null' EXIT

# check NAME STATUS ENDING TEXT -- ARGS...: quill ARGS in the window asks for a box holding TEXT with
# nothing of bytes or blocks in it; ENDING (term: SIGTERM to the program; close: the box's process
# ends, as when the player closes it; return: the player presses Return, the pointer away from the box,
# once a second until the box has gone, half a minute at most) then ends the program with STATUS, and no
# box is left. With
# over_window set, the box is the game window's, in its middle, and the window round it is not black.
# Sets said (the box's text).
check() {
    name=$1 status=$2 ending=$3 text=$4
    shift 5
    logged=$(wc -l <"$work/xvfb.log")
    env ${probe:+LD_PRELOAD=$probe_library} ${probe:+QUILL_EXEC_PROBE=$probe} DISPLAY=:$n XDG_RUNTIME_DIR="$work" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0" \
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
    # would leave the server without clients, which ends one started with -terminate. So it looks once the
    # server has taken the box's connection (or that of the process the box draws with).
    connected=
    tries=0
    while [ -n "$box" ] && [ -z "$connected" ] && kill -0 "$box" 2>/dev/null && [ $tries -lt 600 ]; do
        for process in $box $(pgrep -P "$box"); do
            tail -n +$((logged + 1)) "$work/xvfb.log" | grep -q "connected from .* pid=$process )" && connected=$process
        done
        tries=$((tries + 1))
        [ -z "$connected" ] && sleep 0.1
    done
    # And it is drawn: its window is on the display, named as the program, standing alone (without the
    # game window's class) or, while the game window is up, transient for that window. Not for the root
    # window: the windowing library makes the game window itself transient for the root, and that window
    # is up long before the box's. Two minutes: the box draws in seconds, some tens under heavy load.
    drawn=
    limit=$(($(date +%s) + 120))
    while [ -n "$box" ] && [ -z "$drawn" ] && kill -0 "$box" 2>/dev/null && [ "$(date +%s)" -lt $limit ]; do
        windows=$(DISPLAY=:$n timeout 30 xwininfo -root -tree 2>/dev/null | grep -F '"Quill": (')
        quills=$(printf '%s\n' "$windows" | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p')
        drawn=$(printf '%s\n' "$windows" | sed -n 's/^ *\(0x[0-9a-f]*\) "Quill": ().*/\1/p' | head -1)
        for window in $quills; do
            over=$(DISPLAY=:$n timeout 30 xprop -id "$window" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # //p')
            [ -n "$over" ] && printf '%s\n' $quills | grep -qx "$over" && drawn=$window
        done
        [ -z "$drawn" ] && sleep 0.2
    done
    if [ -n "$box" ] && [ -z "$drawn" ]; then
        echo "FAIL $name: the box's window never showed ($([ -n "$connected" ] && echo "its connection taken" || echo "no connection of the box's taken"))"
        failures=$((failures + 1))
    fi
    [ -n "$over_window" ] && [ -n "$drawn" ] && look_behind "$name"
    case $ending in
        term) kill -TERM $pid ;;
        close) [ -n "$box" ] && kill -TERM "$box" ;;
        return)
            DISPLAY=:$n timeout 30 xdotool mousemove 0 0
            tries=0
            while [ -n "$box" ] && kill -0 "$box" 2>/dev/null && [ $tries -lt 30 ]; do
                DISPLAY=:$n timeout 30 xdotool key Return
                tries=$((tries + 1))
                sleep 1
            done
            if [ -n "$box" ] && kill -0 "$box" 2>/dev/null; then
                echo "FAIL $name: the box took none of $tries presses of Return (the keyboard is not the box's)"
                failures=$((failures + 1))
                kill -TERM "$box"
            fi
            ;;
    esac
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

# look_behind NAME: the box is the dialog of the game's window (the program's window it is transient
# for), centred on it (its middle within two pixels of the window's), and the window's pixels round the
# box are mostly lit. Each is waited for, a minute at most (only a hang takes that long).
look_behind() {
    game= boxwin=
    limit=$(($(date +%s) + 60))
    while [ -z "$game" ] && [ "$(date +%s)" -lt $limit ]; do
        quills=$(DISPLAY=:$n timeout 30 xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Quill": .*/\1/p')
        for window in $quills; do
            over=$(DISPLAY=:$n timeout 30 xprop -id "$window" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # //p')
            [ -n "$over" ] && printf '%s\n' $quills | grep -qx "$over" && boxwin=$window game=$over
        done
        [ -z "$game" ] && sleep 0.2
    done
    if [ -z "$game" ]; then
        echo "FAIL $1: no box is the game window's dialog (the program's windows: $(echo $quills))"
        failures=$((failures + 1))
        return
    fi
    if ! wait_centred "$boxwin" "$game"; then
        echo "FAIL $1: the box ($bw x $bh at $bx, $by) is not in the middle of the window ($ww x $wh at $wx, $wy): off by $off_x, $off_y"
        failures=$((failures + 1))
    fi
    limit=$(($(date +%s) + 60))
    while :; do
        window_geometry "$game"
        pixels=$(screen_pixels "$wx" "$wy" "$ww" "$wh" "$bx" "$by" "$bw" "$bh")
        lit=${pixels% *} all=${pixels#* }
        [ "${all:-0}" -gt 0 ] && [ $((2 * ${lit:-0})) -gt "$all" ] && break
        if [ "$(date +%s)" -ge $limit ]; then
            echo "FAIL $1: the window behind the box is black ($lit of $all pixels round the box lit)"
            failures=$((failures + 1))
            break
        fi
        sleep 0.2
    done
}

# path_on_stderr_only NAME LINE: the box just checked names no path and none of the system's reasons;
# stderr holds LINE, naming the folder.
path_on_stderr_only() {
    if printf '%s' "$said" | grep -qiE '/|no such file|permission denied|read-only'; then
        echo "FAIL $1: the box names a path or the system's reason: $said"
        failures=$((failures + 1))
    fi
    grep -qF "$2" "$work/err" || {
        echo "FAIL $1: stderr does not name the folder: $(cat "$work/err")"
        failures=$((failures + 1))
    }
}

# A folder missing or unusable: the box tells the player what to do, the folder's path is on stderr only.
check "bundle missing" 3 term "Install Quill again, or, if you built it yourself, start the quill program the build made" -- \
    --scale 1 --bundle "$work/none" --data "$work/data"
path_on_stderr_only "bundle missing" "quill: the bundle directory $work/none does not exist"
check "bundle missing, box closed by Return" 3 return "Install Quill again" -- \
    --scale 1 --bundle "$work/none" --data "$work/data"
check "data folder cannot be made" 3 close "it could not make the folder it keeps your progress in" -- \
    --scale 1 --bundle "$bundle" --data /proc/quill-data
path_on_stderr_only "data folder cannot be made" "quill: cannot create /proc/quill-data"
# A file in the folder's place: the box says so and asks for that file to be moved, never for a flag.
printf 'a file' >"$work/in-the-way"
check "a file where the data folder should be" 3 close "Move that file elsewhere or rename it" -- \
    --scale 1 --bundle "$bundle" --data "$work/in-the-way"
path_on_stderr_only "a file where the data folder should be" "quill: $work/in-the-way is not a directory"
rm -rf "$work/bundle" && cp -r "$bundle" "$work/bundle" && truncate -s 1000 "$work/bundle/pk0"
over_window=1
check "pack cut short" 4 term "Quill cannot start: some of its files are damaged." -- \
    --scale 1 --bundle "$work/bundle" --data "$work/data"
check "pack cut short, box closed" 4 close "Install Quill again to repair them." -- \
    --scale 1 --bundle "$work/bundle" --data "$work/data"
# Without its launch picture (the quiz's splash) the window has nothing of the game's to show behind the
# box, at either scale.
rm -rf "$work/bundle" && cp -r "$bundle" "$work/bundle" && rm -f "$work/bundle/Default_png" "$work/bundle/Default@2x_png"
check "launch picture missing" 4 term "Quill cannot start: some of its files are missing or cannot be read." -- \
    --scale 1 --bundle "$work/bundle" --data "$work/data"
check "launch picture missing, 640 x 960" 4 term "Quill cannot start: some of its files are missing or cannot be read." -- \
    --bundle "$work/bundle" --data "$work/data"
over_window=

# A program the box starts while it sets itself up (a helper of a library's) is handed none of the box's
# descriptors: the turn the program hands its boxes stays with them.
probe="$work/probe"
rm -rf "$probe" && mkdir -p "$probe"
check "a box starting a program" 4 term "Quill cannot start: some of its files are missing or cannot be read." -- \
    --scale 1 --bundle "$work/bundle" --data "$work/data"
probe=
seen=$(cat "$work/probe"/* 2>/dev/null)
if [ -z "$seen" ]; then
    echo "FAIL a box starting a program: the program never ran"
    failures=$((failures + 1))
elif printf '%s\n' "$seen" | grep -q 'quill-box-turn'; then
    echo "FAIL a box starting a program: it was handed the boxes' turn: $seen"
    failures=$((failures + 1))
fi

# A launch that fails before any window opens leaves the box the only client of a bare X server: the
# box's own use of the display must not end the server before the box is drawn (this one ends with its
# last client, where another would reset).
kill $xvfb 2>/dev/null
start_private_display "$work" 1024x768x24 -terminate -audit 2 || exit 1
check "bundle missing, the box the only client" 3 term "Install Quill again" -- \
    --scale 1 --bundle "$work/none" --data "$work/data"
[ $failures -eq 0 ]
