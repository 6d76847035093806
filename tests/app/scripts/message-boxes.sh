#!/bin/sh
# The program's message boxes, drawn by the windowing library on a real X display with a window manager
# (Xvfb 640 pixels wide, openbox). However the program ends (its window closed, SIGTERM, SIGINT, SIGKILL,
# a crash, the display gone), no process of its boxes is left once it has gone; a box the player closes
# is reaped at once, not left a zombie; a box writes nothing where the program writes. A save refused by
# a read-only and by a full data folder (failures preloaded into the program) is said in one box for
# many saves, in the player's words (no "/"), in the middle of the game's window and no wider than it. The
# window shows the application's icon; a box is the window's dialog (its transient, of its class and with
# its own process id), kept above it when the player clicks the window.
# Usage: message-boxes.sh QUILL BUNDLE FAILING_SAVES_LIBRARY WORK_DIR; needs Xvfb, openbox, xdotool, xwininfo,
# xprop and perl.
quill=$1 bundle=$2 shim=$3 work=$4
rm -rf "$work" && mkdir -p "$work" || exit 1
for tool in Xvfb openbox xdotool xwininfo xprop perl; do
    command -v $tool >/dev/null || { echo "needs $tool"; exit 77; }
done
failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

. "$(dirname "$0")/private-display.sh"
start_private_display "$work" 640x800x24 || exit 1
trap 'kill $wm $xvfb 2>/dev/null' EXIT
start_window_manager "$work" || exit 1
screen_width=640

# launch NAME [VARIABLE=VALUE...]: starts quill in the window, every process of the run marked with
# QUILL_BOX_RUN=NAME and this script's own id; sets pid. The sanitizer's report of the crash sent here is
# not symbolized: the symbolizer it would start carries the mark and may outlive the boxes under load.
launch() {
    name=$1
    shift
    # A command started in the background by a shell without job control ignores SIGINT: perl puts
    # it back as a program started from a terminal has it.
    perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or exit 127' env QUILL_BOX_RUN=$name-$$ DISPLAY=:$n XDG_RUNTIME_DIR="$work" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0:symbolize=0" "$@" \
        "$quill" --scale 1 --bundle "$bundle" --data "$work/data" >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
}

# A data folder whose store is damaged (a store's magic, then bytes of no header), written a while ago (a
# file written a moment ago may not be whole yet): the first menu sets it aside and says so in a box.
damaged_data() {
    rm -rf "$work/data" && mkdir -p "$work/data" && printf 'tssf, then no record store' >"$work/data/rs_1" && touch -d '1 minute ago' "$work/data/rs_1"
}

# wait_box: waits for the program's box and the process the library draws it with; sets box, drawer
# (every child of the box once its window is there), boxes (their identities) and boxwin (the box's
# window), empty when they did not come.
wait_box() {
    box= drawer= boxwin=
    tries=0
    while [ -z "$drawer" ] && kill -0 $pid 2>/dev/null && [ $tries -lt 1200 ]; do
        box=$(pgrep -P $pid -f -- --message-box | head -1)
        [ -n "$box" ] && drawer=$(pgrep -P $box | head -1)
        tries=$((tries + 1))
        sleep 0.1
    done
    # Asked again when it fails: a search dies of a window that goes while it looks.
    game=
    tries=0
    while [ -n "$drawer" ] && [ -z "$game" ] && [ $tries -lt 100 ]; do
        game=$(DISPLAY=:$n timeout 30 xdotool search --pid $pid --name '^Quill$' 2>/dev/null | head -1)
        tries=$((tries + 1))
        [ -z "$game" ] && sleep 0.1
    done
    game=$(printf '0x%x' "$game")
    tries=0
    while [ -n "$drawer" ] && [ -z "$boxwin" ] && [ $tries -lt 600 ]; do
        # The box's window carries the title as the desktop's name only, which xwininfo reads.
        boxwin=$(DISPLAY=:$n timeout 30 xwininfo -root -tree 2>/dev/null |
            sed -n 's/^ *\(0x[0-9a-f]*\) "Quill":.*/\1/p' | grep -vx "$game" | head -1)
        tries=$((tries + 1))
        sleep 0.1
    done
    # The first child is not always the one that draws: the library may first start a helper that
    # ends at once (a session bus launcher). With the window up, the drawer is among the children.
    [ -n "$boxwin" ] && drawer=$(pgrep -P $box | tr '\n' ' ')
    boxes=$(for p in $box $drawer; do identity $p; done | tr '\n' ' ')
}

# A process as its id and start time, which no later process given the same id shares; nothing for
# a process that has gone (it has no start time to read).
identity() {
    start=$(cut -d')' -f2 /proc/$1/stat 2>/dev/null | cut -d' ' -f21)
    [ -n "$1" ] && [ -n "$start" ] && echo "$1:$start"
}

# The processes marked for run NAME, and those of the identities given (zombies too) still there. One
# grep reads every environment: a pipeline per process made a scan take half a minute under load.
left() {
    name=$1
    shift
    grep -l -a -z -x -F -- "QUILL_BOX_RUN=$name-$$" /proc/[0-9]*/environ 2>/dev/null |
        sed -n 's|^/proc/\([0-9]*\)/environ$|\1|p'
    for known in "$@"; do [ "$(identity ${known%%:*})" = "$known" ] && echo "${known%%:*}"; done
}

# gone_within SECONDS NAME [IDENTITY...]: waits until nothing of left NAME IDENTITY... is there in two
# scans a second apart, at most SECONDS of the clock (a bound of tries is none when load slows each
# try). One empty scan is not enough: a process in the middle of its exit has no environment to match,
# and its zombie is there until it is reaped.
gone_within() {
    limit=$(($(date +%s) + $1))
    shift
    while [ "$(date +%s)" -lt $limit ]; do
        if [ -z "$(left "$@")" ]; then
            sleep 1
            [ -z "$(left "$@")" ] && return 0
        fi
        sleep 0.1
    done
    return 1
}

# ends_quill: waits for quill to end (two minutes at most); sets status.
ends_quill() {
    (sleep 120 && kill -KILL $pid) >/dev/null 2>&1 &
    guard=$!
    wait $pid
    status=$?
    kill $guard 2>/dev/null
}

# check_box NAME WANT: the box's text says WANT, has no "/", and its window, in the middle of the game's,
# is no wider than the game's window (which is narrower than 60% of the screen).
check_box() {
    said=$(tr '\0' '\n' <"/proc/$box/cmdline" | tail -n +5)
    printf '%s' "$said" | grep -qF -- "$2" || fail "$1: the box says '$said' (want '$2')"
    case $said in */*) fail "$1: the box's text has a '/': $said" ;; esac
    wait_centred "$boxwin" "$game" ||
        fail "$1: the box ($bw x $bh at $bx, $by) is not in the middle of the window ($ww x $wh at $wx, $wy): off by $off_x, $off_y"
    if [ -z "$bw" ] || [ -z "$ww" ] || [ "$bw" -gt "$ww" ] || [ $((bw * 100)) -gt $((screen_width * 60)) ]; then
        fail "$1: the box is '$bw' pixels wide over a window '$ww' wide on a screen $screen_width wide"
    fi
}

# A box waits for nothing outside its program: another program holds a lock on the program's file
# throughout.
sh -c 'exec 9<"$1" && flock -x 9 && exec sleep 100000' sh "$quill" &
holder=$!
while flock -n "$quill" true; do sleep 0.1; done
trap 'kill $wm $xvfb $holder 2>/dev/null' EXIT

# Each way of ending, with a notice's box up. Endings the program serves itself leave nothing at the
# moment it has gone; after SIGKILL, a crash or the display gone, the boxes notice by themselves (a
# few seconds) and are given two minutes, which only a hang outlasts.
for ending in close term int kill crash display; do
    damaged_data
    launch $ending
    wait_box
    if [ -z "$drawer" ]; then
        fail "$ending: no box came up"
        cat "$work/$ending.err"
        kill -KILL $pid 2>/dev/null
        continue
    fi
    if [ $ending = close ]; then
        check_box "damaged store" "Your saved progress was damaged"
        # The window's icon is the application's own, at each size the desktop may ask for.
        icons=$(DISPLAY=:$n timeout 30 xprop -id "$game" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)')
        for size in 16 32 48 64 128; do
            printf '%s\n' "$icons" | grep -qx "Icon ($size x $size)" ||
                fail "the window has no icon of $size x $size (it has: $(echo $icons))"
        done
        # The box is the window's own dialog: a click on the window leaves it above, where the player
        # reads it.
        DISPLAY=:$n timeout 30 xdotool mousemove --window "$game" 300 20 click 1
        sleep 1
        stacking=$(DISPLAY=:$n timeout 30 xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//; s/,/ /g')
        at_window=$(printf '%s\n' $stacking | grep -nx "$game" | cut -d: -f1)
        at_box=$(printf '%s\n' $stacking | grep -nx "$boxwin" | cut -d: -f1)
        [ -n "$at_window" ] && [ -n "$at_box" ] && [ "$at_box" -gt "$at_window" ] || fail "after a click on the window the box is not above it (bottom to top: $stacking; the window $game, the box $boxwin)"
        tags=$(DISPLAY=:$n timeout 30 xprop -id "$boxwin" WM_TRANSIENT_FOR WM_CLASS _NET_WM_PID)
        class=$(DISPLAY=:$n timeout 30 xprop -id "$game" WM_CLASS)
        for want in "WM_TRANSIENT_FOR(WINDOW): window id # $game" "$class" "_NET_WM_PID(CARDINAL) = $box"; do
            printf '%s\n' "$tags" | grep -qxF "$want" || fail "the box lacks '$want' (it has: $tags)"
        done
        for p in $box $drawer; do
            for fd in 1 2; do
                [ "$(readlink /proc/$p/fd/$fd)" = "$(readlink /proc/$pid/fd/$fd)" ] &&
                    fail "box process $p writes its fd $fd where quill does ($(readlink /proc/$pid/fd/$fd))"
            done
        done
    fi
    case $ending in
        # The box is the window's dialog, which takes its keys: the window is closed from its title bar.
        close) close_by_title_bar "$game" ;;
        term) kill -TERM $pid ;;
        int) kill -INT $pid ;;
        kill) kill -KILL $pid ;;
        crash) kill -SEGV $pid ;;
        display) kill -TERM $xvfb ;;
    esac
    ends_quill
    # Its exit status is other tests' business (a loaded machine may stretch the tear-down past its
    # limit); here it must only have ended by itself.
    case $ending in
        close | term | int | display) [ $status -ne 137 ] || fail "$ending: quill did not end within two minutes" ;;
    esac
    still=
    case $ending in
        close | term | int)
            # A scan can catch a process in its last moment of exit: only one there a second later is left.
            still=$(left $ending $boxes | sort -u)
            [ -n "$still" ] && sleep 1 && still=$(left $ending $boxes | sort -u | grep -Fx "$still")
            ;;
        # Left only when they have not gone within the time given: an exiting process can flicker in
        # and out of a scan under load.
        *) gone_within 120 $ending $boxes || still=$(left $ending $boxes | sort -u) ;;
    esac
    still=$(printf '%s' "$still" | tr '\n' ' ')
    if [ -n "$still" ]; then
        fail "$ending: box processes left after quill ended: $still"
        ps -o pid,ppid,stat,args -p "$(echo $still | tr ' ' ',')"
    fi
    [ $ending = display ] && break
done

# The display went away in the last case (or goes now, when that case could not begin): a new one
# for the rest.
kill $xvfb 2>/dev/null
wait $xvfb 2>/dev/null
kill $wm 2>/dev/null
start_private_display "$work" 640x800x24 || exit 1
start_window_manager "$work" || exit 1

# The player closes the box while the program runs: its processes are reaped at once, no zombie stays.
damaged_data
launch closed-by-player
wait_box
if [ -z "$boxwin" ]; then
    fail "closed by the player: no box came up"
else
    DISPLAY=:$n timeout 30 xdotool windowactivate --sync "$boxwin" key Return
    limit=$(($(date +%s) + 120))
    while [ -n "$(left closed-by-player $boxes | grep -vx $pid)" ] && [ "$(date +%s)" -lt $limit ]; do
        sleep 0.1
    done
    still=$(left closed-by-player $boxes | grep -vx $pid | sort -u | tr '\n' ' ')
    [ -n "$still" ] && fail "closed by the player: left while quill runs: $(ps -o pid=,stat=,args= -p "$(echo $still | tr ' ' ',')")"
    if ! kill -0 $pid 2>/dev/null; then
        wait $pid
        fail "closed by the player: quill ended with the box (status $?, its window $game, the box's $boxwin)"
        cat "$work/closed-by-player.err"
    fi
fi
kill -TERM $pid
ends_quill

# Saves refused: a box once, however many saves fail, in the player's words.
for refusal in EROFS:"cannot be written to" ENOSPC:"the disk is full"; do
    errno=${refusal%%:*}
    want=${refusal#*:}
    rm -rf "$work/data" && mkdir -p "$work/data"
    rm -f "$work/refused"
    launch refused-$errno LD_PRELOAD="$shim" QUILL_FAIL_SAVES=$errno QUILL_FAIL_SAVES_LOG="$work/refused"
    DISPLAY=:$n timeout 120 xdotool search --sync --pid $pid --name '^Quill$' >/dev/null
    # New Test, then an answer, until a save is refused (a slow start-up loses the first clicks). The
    # window is looked up at each try, as a search dies of a window that goes while it looks.
    tries=0
    while [ ! -s "$work/refused" ] && [ $tries -lt 60 ]; do
        window=$(DISPLAY=:$n timeout 30 xdotool search --pid $pid --name '^Quill$' 2>/dev/null | head -1)
        new_test_and_answer "$window"
        tries=$((tries + 1))
    done
    wait_box
    # The answer's save and the next question's.
    tries=0
    while [ "$(wc -l <"$work/refused" 2>/dev/null || echo 0)" -lt 2 ] && [ $tries -lt 300 ]; do
        tries=$((tries + 1))
        sleep 0.1
    done
    refused=$(wc -l <"$work/refused" 2>/dev/null || echo 0)
    count=$(pgrep -P $pid -f -- --message-box | wc -l)
    if [ -z "$boxwin" ] || [ "$count" -ne 1 ] || [ "$refused" -lt 2 ]; then
        fail "$errno: $count boxes for $refused refused saves (want one box for two or more; box '$box', its drawer '$drawer', its window '$boxwin')"
        cat "$work/refused-$errno.err"
    else
        check_box "$errno" "$want"
    fi
    grep -q "quill: the progress could not be saved in $work/data" "$work/refused-$errno.err" ||
        fail "$errno: stderr lacks the technical line: $(cat "$work/refused-$errno.err")"
    kill -TERM $pid
    ends_quill
done
[ $failures -eq 0 ]
