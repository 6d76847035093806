#!/bin/sh
# Saving that stops and comes back, again and again in one session (a preloaded helper refusing the
# saves the test chooses): each stop and each return is said where the player looks, every time, and
# what is said last is true of the latest save. Each cause of a stop is said once for as long as saving
# stays stopped, however the causes take turns (a read-only folder, a refused permission), and the box up
# names the cause of the latest failure.
#   saving-stops-and-returns.sh QUILL BUNDLE FAILING_SAVES_LIBRARY WORK_DIR MODE
# MODE headless: the lines on stderr, one for each change and for each cause while it lasts; window: on
# a private X display with a window manager (Xvfb, openbox; needs xdotool, xwininfo), one box up at each
# moment, saying what holds now, and the same lines.
quill=$1 bundle=$2 shim=$3 work=$4 mode=$5
rm -rf "$work" && mkdir -p "$work" || exit 1
failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}
data=$work/data
stopped_rofs="quill: the progress could not be saved in $data: Read-only file system; the next save tries again"
stopped_acces="quill: the progress could not be saved in $data: Permission denied; the next save tries again"
stopped_full="quill: the progress could not be saved in $data: No space left on device; the next save tries again"
again="quill: the progress is saved again in $data"
# The lines on saving, in the order said.
saving_lines() { grep -e '^quill: the progress' "$1"; }

if [ "$mode" = headless ]; then
    # Each answer saves; a save the helper refuses tries two opens (the kept file, then a new one), one
    # that works one. The first save makes the store (two opens that work).
    plan="ok ok  EROFS EROFS  ok  EROFS EROFS  ok  EROFS EROFS EACCES EACCES EROFS EROFS EACCES EACCES  ok"
    {
        echo "wait-state MAIN_MENU"
        echo "tap 159 200"
        for answer in 1 2 3 4 5 6 7 8 9 10 11 12; do
            echo "wait-state GAME_RUNNING"
            echo "answer wrong"
        done
        echo "wait-state GAME_RUNNING"
        echo "quit"
    } >"$work/session.txt"
    (cd "$work" && env LD_PRELOAD="$shim" QUILL_FAIL_SAVES_PLAN="$plan" QUILL_FAIL_SAVES_LOG="$work/saves" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0" \
        "$quill" --headless --bundle "$bundle" --data "$data" --scale 1 --timeout-ms 30000 \
        --script "$work/session.txt" >"$work/out" 2>"$work/err")
    status=$?
    [ $status -eq 0 ] || fail "the session ended with status $status: $(cat "$work/err")"
    printf '%s\n' "$stopped_rofs" "$again" "$stopped_rofs" "$again" "$stopped_rofs" "$stopped_acces" "$again" \
        >"$work/want"
    saving_lines "$work/err" >"$work/said"
    cmp -s "$work/want" "$work/said" ||
        fail "stderr said on saving (the saves: $(tr '\n' ' ' <"$work/saves")):
$(cat "$work/said")
wanted:
$(cat "$work/want")"
    [ $failures -eq 0 ]
    exit
fi

for tool in Xvfb openbox xdotool xwininfo; do
    command -v $tool >/dev/null || { echo "needs $tool"; exit 77; }
done
. "$(dirname "$0")/private-display.sh"
start_private_display "$work" 640x800x24 || exit 1
trap 'kill $wm $xvfb 2>/dev/null' EXIT
start_window_manager "$work" || exit 1

echo ok >"$work/control"
env LD_PRELOAD="$shim" QUILL_FAIL_SAVES_FILE="$work/control" QUILL_FAIL_SAVES_LOG="$work/saves" DISPLAY=:$n \
    XDG_RUNTIME_DIR="$work" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0" \
    "$quill" --scale 1 --bundle "$bundle" --data "$data" >"$work/out" 2>"$work/err" &
pid=$!
wait_window $pid
game=$window
[ -n "$game" ] || { fail "no window came up: $(cat "$work/err")"; exit 1; }
answer_until_saved "$game" "$data" || fail "the first answer was never saved"

# The texts of the boxes of the program up now, one a line (their process's arguments: the text last).
boxes_up() {
    for box in $(pgrep -P $pid -f -- --message-box); do
        tr '\0' '\n' <"/proc/$box/cmdline" 2>/dev/null | tail -n +5 | tr '\n' ' '
        echo
    done
}

# Box windows (the program's besides the game's) moved below the game's window, where the answers'
# clicks do not land on them.
move_boxes_away() {
    for other in $(DISPLAY=:$n timeout 30 xwininfo -root -tree 2>/dev/null |
        sed -n 's/^ *\(0x[0-9a-f]*\) "Quill":.*/\1/p'); do
        [ "$((other))" = "$((game))" ] || DISPLAY=:$n timeout 30 xdotool windowmove "$other" 0 560 2>/dev/null
    done
}

# phase NAME WORD BOX: the helper answers every save with WORD (ok or an errno's name) and the player
# answers until a save has met it; then, within two minutes (only a hang takes that long), exactly one
# box is up and it says BOX.
phase() {
    name=$1
    echo "$2" >"$work/control"
    seen=$(grep -c "^$2 " "$work/saves" 2>/dev/null)
    tries=0
    while [ "$(grep -c "^$2 " "$work/saves" 2>/dev/null)" -le "${seen:-0}" ] && [ $tries -lt 60 ] &&
        kill -0 $pid 2>/dev/null; do
        move_boxes_away
        new_test_and_answer "$game"
        tries=$((tries + 1))
    done
    [ "$(grep -c "^$2 " "$work/saves" 2>/dev/null)" -gt "${seen:-0}" ] || fail "$name: no save met $2"
    limit=$(($(date +%s) + 120))
    while :; do
        up=$(boxes_up)
        [ "$(printf '%s\n' "$up" | grep -c .)" -eq 1 ] && printf '%s' "$up" | grep -qF -- "$3" && break
        if [ "$(date +%s)" -ge $limit ]; then
            fail "$name: the boxes up say (one a line):
$up
wanted one box saying: $3"
            break
        fi
        sleep 0.2
    done
}

stopped="Your progress is not being saved: the folder Quill keeps it in cannot be written to."
resumed="Your progress is being saved again."
full="Your progress is not being saved: the disk is full."
phase "saving stopped" EROFS "$stopped"
phase "saving works" ok "$resumed"
phase "saving stopped again" EROFS "$stopped"
phase "saving works again" ok "$resumed"
phase "stopped: read-only" EROFS "$stopped"
phase "stopped: permission refused" EACCES "$stopped"
phase "stopped: read-only again" EROFS "$stopped"
phase "stopped: permission refused again" EACCES "$stopped"
# A cause said already while saving stays stopped, back after another: no line again, but the box up
# names it, not the full disk that came between.
phase "stopped: disk full" ENOSPC "$full"
phase "stopped: read-only after the full disk" EROFS "$stopped"
phase "saving works at last" ok "$resumed"
kill -TERM $pid
(sleep 120 && kill -KILL $pid) >/dev/null 2>&1 &
guard=$!
wait $pid
kill $guard 2>/dev/null
printf '%s\n' "$stopped_rofs" "$again" "$stopped_rofs" "$again" "$stopped_rofs" "$stopped_acces" "$stopped_full" \
    "$again" >"$work/want"
saving_lines "$work/err" >"$work/said"
cmp -s "$work/want" "$work/said" || fail "stderr said on saving:
$(cat "$work/said")
wanted:
$(cat "$work/want")"
[ $failures -eq 0 ]
