#!/bin/sh
# A save that fails as the program ends (a preloaded shim holds its write until the end has come, then
# fails it with ENOSPC or EIO, a disk full or broken): in a window closed by the player or ended by
# SIGTERM, and headless ended by SIGTERM, the line says every time that the answers since the last save
# are lost, also when the same cause was said during play; in a window a box says it, standing alone
# (the window has gone), and the program waits for it until the player closes it or the limit has nearly
# run out, then ends with status 0; the store keeps what was saved before. A save still held when the
# tear-down's limit cuts it says that the last answers may not have been saved.
# Usage: save-fails-at-close.sh QUILL BUNDLE HELD_FAILING_SAVES_LIBRARY WORK_DIR [ROUNDS]; needs Xvfb,
# openbox, xdotool, xwininfo, xprop.
quill=$1 bundle=$2 shim=$3 work=$4 rounds=${5:-2}
rm -rf "$work" && mkdir -p "$work" || exit 1
. "$(dirname "$0")/window-runs.sh"
needs Xvfb openbox xdotool xwininfo xprop

. "$(dirname "$0")/private-display.sh"
start_private_display "$work" 1024x768x24 || exit 1
trap 'kill $wm $xvfb 2>/dev/null' EXIT
start_window_manager "$work" || exit 1

end_line="the answers since the last save are lost"
stalled_note="the last answers may not have been saved"
asan="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0"

# launch NAME ERRNO [--headless ...]: starts quill with the shim (saves work until WORK/NAME.h/arm is
# there); sets pid, hold (the shim's folder) and, in a window, game.
launch() {
    name=$1 errno=$2
    shift 2
    hold="$work/$name.h"
    rm -rf "$work/data" "$hold" && mkdir -p "$work/data" "$hold"
    env DISPLAY=:$n XDG_RUNTIME_DIR="$work" ASAN_OPTIONS="$asan" LD_PRELOAD="$shim" QUILL_HELD_SAVES="$hold" \
        QUILL_HELD_SAVES_ERRNO=$errno "$quill" --scale 1 --bundle "$bundle" --data "$work/data" "$@" \
        >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
    game=
    case " $* " in *" --headless "*) return ;; esac
    wait_game $pid
}

# wait_for FILE: true once FILE is there (two minutes at most, while quill runs).
wait_for() {
    tries=0
    while [ ! -e "$1" ] && kill -0 $pid 2>/dev/null && [ $tries -lt 1200 ]; do
        tries=$((tries + 1))
        sleep 0.1
    done
    [ -e "$1" ]
}

# ends_quill SECONDS: waits for quill to end (SECONDS at most, only a hang takes that long); sets status,
# 137 when the guard ended it.
ends_quill() {
    (sleep $1 && kill -KILL $pid) >/dev/null 2>&1 &
    guard=$!
    wait $pid
    status=$?
    kill $guard 2>/dev/null
}

# The answer the shim holds: in a window a click on the middle answer, retried (a slow machine loses a
# click) until the save is held.
answer_held() {
    tries=0
    while [ ! -e "$hold/held" ] && kill -0 $pid 2>/dev/null && [ $tries -lt 30 ]; do
        DISPLAY=:$n timeout 30 xdotool mousemove --window "$game" 200 163 click 1
        sleep 2
        tries=$((tries + 1))
    done
    [ -e "$hold/held" ]
}

# The box the end shows: sets box (its process), boxwin and said (its text); empty when none came.
end_box_text="Quill could not save your last answers as it closed"
wait_end_box() {
    box= boxwin= said=
    tries=0
    while [ -z "$boxwin" ] && kill -0 $pid 2>/dev/null && [ $tries -lt 600 ]; do
        # The end's box by what it says (a notice of the play may still be going), read while it is
        # there: a box still drawing when the limit runs out goes with the program.
        others=
        for child in $(pgrep -P $pid -f -- --message-box); do
            text=$(tr '\0' '\n' <"/proc/$child/cmdline" 2>/dev/null | tail -n +5)
            if printf '%s' "$text" | grep -qF "$end_box_text"; then box=$child said=$text; else others=1; fi
        done
        # Its window is told from the game's once the play's notices, closed with the window, have gone.
        [ -n "$box" ] && [ -z "$others" ] && boxwin=$(DISPLAY=:$n timeout 30 xwininfo -root -tree 2>/dev/null |
            sed -n 's/^ *\(0x[0-9a-f]*\) "Quill":.*/\1/p' | grep -vx "$game" | head -1)
        tries=$((tries + 1))
        [ -z "$boxwin" ] && sleep 0.1
    done
}

# In a window: a round of play, the save held, the end, the save failed; said-before: the same cause
# already said (a save failed in play) before the save at the end. The box is closed by the player,
# except in the last round, where it is left to the limit.
window_round() {
    name=$1 ending=$2 errno=$3 before=$4 leave_box=$5
    launch $name $errno
    if [ -z "$game" ] || ! answer_until_saved "$game" "$work/data"; then
        fail "$name: no window, or no answer saved ('$game')"
        kill -KILL $pid 2>/dev/null
        return
    fi
    # The answer's save and the next question's have settled.
    sleep 3
    if [ $before = said-before ]; then
        touch "$hold/arm"
        tries=0
        while [ ! -s "$hold/refused" ] && [ $tries -lt 30 ]; do
            DISPLAY=:$n timeout 30 xdotool mousemove --window "$game" 200 163 click 1
            sleep 2
            tries=$((tries + 1))
        done
        grep -q "could not be saved" "$work/$name.err" || fail "$name: a save failed in play and was not said"
        kept=$(cat "$work"/data/rs_[0-9]* 2>/dev/null | cksum)
        touch "$hold/hold"
    else
        kept=$(cat "$work"/data/rs_[0-9]* 2>/dev/null | cksum)
        touch "$hold/hold" "$hold/arm"
    fi
    if ! answer_held; then
        fail "$name: the save was never held"
        kill -KILL $pid 2>/dev/null
        return
    fi
    ended_at=$(date +%s)
    case $ending in
        close) close_by_title_bar "$game" ;;
        term) kill -TERM $pid ;;
    esac
    # The end has come (the window has gone) while the save is held; then it fails.
    tries=0
    while DISPLAY=:$n timeout 30 xwininfo -id "$game" 2>/dev/null | grep -q IsViewable && [ $tries -lt 600 ]; do
        tries=$((tries + 1))
        sleep 0.1
    done
    touch "$hold/release"
    wait_end_box
    if [ -z "$boxwin" ] && ! kill -0 $pid 2>/dev/null && [ $(($(date +%s) - ended_at)) -ge 25 ] &&
        [ -n "$said" ]; then
        # Asked for, and still drawing when the end's limit ran out: on a loaded machine a box of the
        # sanitizer build can take that long, and the program does not outlive its limit for it.
        echo "note: $name: the box was asked for, and not yet drawn when the program ended at its limit"
    elif [ -z "$boxwin" ]; then
        fail "$name: no box said the failed save at the end"
    else
        printf '%s' "$said" | grep -qF "$end_box_text" || fail "$name: the box says '$said'"
        [ $errno = ENOSPC ] && ! printf '%s' "$said" | grep -qF "the disk is full" &&
            fail "$name: the box does not say the disk is full: '$said'"
        DISPLAY=:$n timeout 30 xprop -id "$boxwin" WM_TRANSIENT_FOR 2>/dev/null | grep -q "window id" &&
            fail "$name: the box is the transient of a window that has gone"
        kill -0 $pid 2>/dev/null || fail "$name: the program ended under its box"
        [ $leave_box = leave ] || DISPLAY=:$n timeout 30 xdotool windowactivate --sync "$boxwin" key Return
    fi
    ends_quill 120
    [ $status -eq 0 ] || fail "$name: status $status (want 0)"
    count=$(grep -c -F "$end_line" "$work/$name.err")
    [ "$count" -eq 1 ] || fail "$name: $count lines say the save at the end failed (want 1)"
    [ "$(cat "$work"/data/rs_[0-9]* 2>/dev/null | cksum)" = "$kept" ] ||
        fail "$name: the store does not hold what was saved before"
    [ $failures -eq 0 ] || cat "$work/$name.err"
}

round=0
while [ $round -lt $rounds ]; do
    round=$((round + 1))
    window_round close-$round close ENOSPC fresh keep
    window_round term-$round term EIO fresh keep
    window_round close-said-$round close EIO said-before keep
    window_round term-said-$round term ENOSPC said-before keep
done
# Left alone, the box goes with the program within the limit.
window_round close-box-left close ENOSPC fresh leave

# Headless, ended by SIGTERM while the first save is held.
printf '%s\n' "wait-state MAIN_MENU" "tap 159 200" "wait-state GAME_RUNNING" "answer wrong" \
    "wait-frames 1000000" >"$work/answer.txt"
round=0
while [ $round -lt $rounds ]; do
    round=$((round + 1))
    for errno in ENOSPC EIO; do
        name=headless-$errno-$round
        launch $name $errno --headless --timeout-ms 3600000 --script "$work/answer.txt"
        touch "$hold/hold" "$hold/arm"
        if ! wait_for "$hold/held"; then
            fail "$name: the save was never held"
            kill -KILL $pid 2>/dev/null
            continue
        fi
        kill -TERM $pid
        sleep 1
        touch "$hold/release"
        ends_quill 120
        [ $status -eq 0 ] || fail "$name: status $status (want 0)"
        count=$(grep -c -F "$end_line" "$work/$name.err")
        [ "$count" -eq 1 ] || { fail "$name: $count lines say the save at the end failed (want 1)"; cat "$work/$name.err"; }
    done
done

# Held past the tear-down's limit: the end cuts the save and says what may be lost.
for ending in close term headless; do
    name=stalled-$ending
    if [ $ending = headless ]; then
        launch $name ENOSPC --headless --timeout-ms 3600000 --script "$work/answer.txt"
        touch "$hold/hold" "$hold/arm"
        wait_for "$hold/held" || { fail "$name: the save was never held"; kill -KILL $pid; continue; }
        kill -TERM $pid
    else
        launch $name ENOSPC
        if [ -z "$game" ] || ! answer_until_saved "$game" "$work/data"; then
            fail "$name: no window, or no answer saved ('$game')"
            kill -KILL $pid 2>/dev/null
            continue
        fi
        sleep 3
        touch "$hold/hold" "$hold/arm"
        answer_held || { fail "$name: the save was never held"; kill -KILL $pid; continue; }
        case $ending in
            close) close_by_title_bar "$game" ;;
            term) kill -TERM $pid ;;
        esac
    fi
    ends_quill 180
    touch "$hold/release"
    if [ $status -ne 2 ] || ! grep -q "within .* ms.*; $stalled_note\$" "$work/$name.err"; then
        fail "$name: status $status (want 2, and a line of the limit that says '$stalled_note'):"
        cat "$work/$name.err"
    fi
done
[ $failures -eq 0 ]
