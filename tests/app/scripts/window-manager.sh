#!/bin/sh
# The window among others on a real X display with a window manager (Xvfb, openbox). The first click on
# the window after another program's window had the focus is the player's: one click starts a test and
# one more answers (the progress store changes). Closed by the player or ended by SIGTERM while a thread
# of the game is held in a file call (its first open of the saved progress, held by a preloaded shim), the
# window leaves the display and the window manager's list (a minimised one too, which must not stay in
# the task bar) while the program still runs and the call is still held; the program then ends as it
# would have, status 2 with its line. Boxes shown at once over a window each carry their own process id.
# The window comes up with a picture, never black. Usage: window-manager.sh QUILL BUNDLE HELD_OPENS_LIBRARY
# WORK_DIR; needs Xvfb, openbox, xdotool, xwininfo, xprop, perl.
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
start_private_display "$work" 1024x768x24 || exit 1
trap 'kill $wm $xvfb $other 2>/dev/null' EXIT
start_window_manager "$work" || exit 1

# launch NAME [VARIABLE=VALUE...]: starts quill in a window; sets pid and game (its window).
launch() {
    name=$1
    shift
    env DISPLAY=:$n XDG_RUNTIME_DIR="$work" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0" "$@" \
        "$quill" --scale 1 --bundle "$bundle" --data "$work/data" >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
    game=
    tries=0
    # Asked again when it fails: a search dies of a window that goes while it looks.
    while [ -z "$game" ] && kill -0 $pid 2>/dev/null && [ $tries -lt 1200 ]; do
        game=$(DISPLAY=:$n timeout 30 xdotool search --onlyvisible --pid $pid --name '^Quill$' 2>/dev/null | head -1)
        tries=$((tries + 1))
        [ -z "$game" ] && sleep 0.1
    done
    [ -n "$game" ] && game=$(printf '0x%x' "$game")
}

# ends_quill: waits for quill to end (two minutes at most); sets status.
ends_quill() {
    (sleep 120 && kill -KILL $pid) >/dev/null 2>&1 &
    guard=$!
    wait $pid
    status=$?
    kill $guard 2>/dev/null
}

# Whether the window is on the display (mapped, not withdrawn).
viewable() {
    DISPLAY=:$n timeout 30 xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# Whether the window manager still lists the window (on the display, or minimised in the task bar).
listed() {
    DISPLAY=:$n timeout 30 xprop -root _NET_CLIENT_LIST | sed 's/.*#//; s/,/ /g' | tr ' ' '\n' | grep -qx "$1"
}

# Another program's window, clear of the game's: a box of the program's own, standing alone, kept up by
# its lifeline (a pipe this script holds open).
mkfifo "$work/lifeline"
DISPLAY=:$n "$quill" --message-box information Other "Another program" <"$work/lifeline" >/dev/null 2>&1 &
other=$!
exec 7>"$work/lifeline"
otherwin=
tries=0
while [ -z "$otherwin" ] && [ $tries -lt 600 ]; do
    # The box's window carries its title as the desktop's name only, which xwininfo reads.
    otherwin=$(DISPLAY=:$n timeout 30 xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Other":.*/\1/p' | head -1)
    tries=$((tries + 1))
    [ -z "$otherwin" ] && sleep 0.1
done
[ -n "$otherwin" ] || { echo "FAIL the other window did not come up"; exit 1; }
DISPLAY=:$n timeout 30 xdotool windowmove --sync "$otherwin" 0 0

# Boxes shown at once over one window look alike to the window manager: each is tagged with its own
# process's id, whose end takes that window away and leaves the others. They share a turn, as the
# program hands its boxes one (an open file, descriptor 3).
exec 3<>"$work/turn"
alike() {
    DISPLAY=:$n timeout 30 xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Alike":.*/\1/p'
}
tagged_pid() {
    DISPLAY=:$n timeout 30 xprop -id "$1" _NET_WM_PID 2>/dev/null | sed -n 's/.* = //p'
}
boxes=
for text in one two three four; do
    DISPLAY=:$n "$quill" --message-box information Alike "$text" $((otherwin)) 3 <"$work/lifeline" >/dev/null 2>&1 &
    boxes="$boxes $!"
done
tries=0
until [ "$(for window in $(alike); do tagged_pid "$window"; done | sort -u | grep -c .)" -eq 4 ] || [ $tries -gt 200 ]; do
    tries=$((tries + 1))
    sleep 0.1
done
for box in $boxes; do
    mine=
    for window in $(alike); do
        [ "$(tagged_pid "$window")" = "$box" ] && mine=$window
    done
    left=$(alike | grep -vx "$mine")
    kill -TERM $box
    wait $box
    if [ -z "$mine" ]; then
        fail "alike boxes: no window carries the id of box $box (their ids: $(for w in $(alike); do tagged_pid "$w"; done))"
        continue
    fi
    tries=0
    while DISPLAY=:$n timeout 30 xwininfo -id "$mine" >/dev/null 2>&1 && [ $tries -lt 600 ]; do
        tries=$((tries + 1))
        sleep 0.1
    done
    DISPLAY=:$n timeout 30 xwininfo -id "$mine" >/dev/null 2>&1 && fail "alike boxes: box $box ended, and the window with its id stayed"
    for window in $left; do
        DISPLAY=:$n timeout 30 xwininfo -id "$window" >/dev/null 2>&1 || fail "alike boxes: box $box ended, and another's window went ($window)"
    done
done

# The first click counts: each click comes with the other window active. Tried again while the store
# stays the same (a slow start-up loses the first clicks); a dropped first click loses every try.
rm -rf "$work/data"
launch first-click
[ -n "$game" ] || fail "first click: no window came up"
DISPLAY=:$n timeout 30 xdotool windowmove --sync "$game" 500 100
saved() { cat "$work"/data/rs_* 2>/dev/null | cksum; }
before=$(saved)
tries=0
while [ -n "$game" ] && [ "$(saved)" = "$before" ] && [ $tries -lt 60 ]; do
    for click in "159 200" "200 163"; do
        DISPLAY=:$n timeout 30 xdotool windowactivate --sync "$otherwin"
        active=$(printf '0x%x' "$(DISPLAY=:$n xdotool getactivewindow 2>/dev/null)")
        [ "$active" = "$game" ] && fail "first click: the game kept the focus"
        DISPLAY=:$n timeout 30 xdotool mousemove --window "$game" $click click 1
        sleep 1.5
    done
    tries=$((tries + 1))
done
[ "$(saved)" = "$before" ] && fail "first click: $tries times New Test and an answer, each one click after another window had the focus, and no answer was taken"
kill -TERM $pid
ends_quill

# A closed window goes at once, whatever a thread is doing: closed by the player, or ended by SIGTERM as
# it is and once minimised.
for ending in close term minimised-term; do
    rm -rf "$work/data" "$work/hold-$ending" && mkdir -p "$work/data" "$work/hold-$ending"
    printf 'not a record store' >"$work/data/rs_1"
    launch held-$ending LD_PRELOAD="$shim" QUILL_HOLD_OPENS="$work/hold-$ending"
    tries=0
    while [ ! -e "$work/hold-$ending/held" ] && [ $tries -lt 1200 ]; do
        tries=$((tries + 1))
        sleep 0.1
    done
    if [ -z "$game" ] || [ ! -e "$work/hold-$ending/held" ]; then
        fail "$ending: the window ('$game') or the held open did not come"
        kill -KILL $pid 2>/dev/null
        continue
    fi
    case $ending in
        close) close_by_title_bar "$game" ;;
        term) kill -TERM $pid ;;
        minimised-term)
            DISPLAY=:$n timeout 30 xdotool windowminimize --sync "$game"
            kill -TERM $pid
            ;;
    esac
    # Nothing lets the open go before this ends: until then the program cannot end cleanly, so a window
    # found gone here went while the thread was still held.
    tries=0
    while { viewable "$game" || listed "$game"; } && kill -0 $pid 2>/dev/null && [ $tries -lt 600 ]; do
        tries=$((tries + 1))
        sleep 0.1
    done
    if ! kill -0 $pid 2>/dev/null; then
        fail "$ending: the program ended with its window (the thread held; it went in its tear-down's time)"
    elif viewable "$game"; then
        fail "$ending: the window stayed on the display for a minute while a thread was held"
    elif listed "$game"; then
        fail "$ending: the window stayed in the window manager's list for a minute while a thread was held"
    fi
    ends_quill
    touch "$work/hold-$ending/release"
    if [ $status -ne 2 ] || ! grep -q "within 20000 ms" "$work/held-$ending.err"; then
        fail "$ending: status $status (want 2, the tear-down's limit, and its line):"
        cat "$work/held-$ending.err"
    fi
done
# The window comes up with something to show: the launch picture at once, or without one (a bundle that
# lacks it) only with the first frame; never black while the game starts (held in its first read of the
# bundle, so that it has drawn nothing).
for picture in launch none; do
    hold="$work/hold-start-$picture"
    rm -rf "$work/data" "$hold" && mkdir -p "$hold"
    from=$bundle
    if [ $picture = none ]; then
        from="$work/bundle-$picture"
        rm -rf "$from" && cp -r "$bundle" "$from" && rm -f "$from/Default_png" "$from/Default@2x_png"
    fi
    env DISPLAY=:$n XDG_RUNTIME_DIR="$work" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0" \
        LD_PRELOAD="$shim" QUILL_HOLD_OPENS="$hold" QUILL_HOLD_NAME=resmap \
        "$quill" --scale 1 --bundle "$from" --data "$work/data" >"$work/start-$picture.out" 2>"$work/start-$picture.err" &
    pid=$!
    tries=0
    while [ ! -e "$hold/held" ] && kill -0 $pid 2>/dev/null && [ $tries -lt 1200 ]; do
        tries=$((tries + 1))
        sleep 0.1
    done
    visible() {
        game=$(DISPLAY=:$n timeout 30 xdotool search --onlyvisible --pid $pid --name '^Quill$' 2>/dev/null | head -1)
        [ -n "$game" ]
    }
    if [ ! -e "$hold/held" ]; then
        fail "start with picture $picture: the game's first read of its bundle never came"
    elif [ $picture = none ]; then
        # The window manager maps a window a moment after the program asks: looked at for a while, as
        # long as the start is held.
        shown=0
        for _ in $(seq 15); do
            if visible; then shown=1 && break; fi
            sleep 0.2
        done
        [ $shown = 1 ] && fail "start without a launch picture: the window came up before the game had drawn anything"
    else
        # Looked at until it shows its picture, a minute at most (only a hang takes that long).
        limit=$(($(date +%s) + 60))
        lit=0 all=0
        while [ "$(date +%s)" -lt $limit ]; do
            if visible; then
                window_geometry "$game"
                pixels=$(screen_pixels "$wx" "$wy" "$ww" "$wh")
                lit=${pixels% *} all=${pixels#* }
                [ "$all" -gt 0 ] && [ $((2 * lit)) -gt "$all" ] && break
            fi
            sleep 0.2
        done
        [ "$all" -gt 0 ] && [ $((2 * lit)) -gt "$all" ] ||
            fail "start with the launch picture: the window ('$game') shows black while the game starts ($lit of $all pixels lit)"
    fi
    touch "$hold/release"
    kill -TERM $pid
    ends_quill
done
exec 7>&-
[ $failures -eq 0 ]
