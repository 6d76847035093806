#!/bin/sh
# The end signals as the desktop means them, in a window and headless:
# - SIGTERM, SIGINT or SIGHUP as the host starts (the main thread held by a preloaded shim just after it
#   started the thread that takes the signals, before the host's loop runs): the program ends through its
#   tear-down, exit 0 and no line, not running on until a second signal;
# - SIGINT started ignored (as a shell starts a background job), SIGHUP started ignored (nohup): the signal
#   ends nothing and starts no limit (the game still takes answers, and is still there past the 30 s limit
#   and its 3 s of grace), then SIGTERM ends it through its tear-down, exit 0 and no line;
# - a start-up failure's box of a program started with SIGINT ignored stays up through SIGINT;
# - SDL_NO_SIGNAL_HANDLERS=1 in the environment: SIGTERM still ends the window through its tear-down;
# - the terminal a window run was started from closes (a pty whose other end is closed, SIGHUP): the
#   program ends through its tear-down, exit 0 and no line, its answer found at the next start.
# Usage: end-signals.sh QUILL BUNDLE HELD_START_LIBRARY WORK_DIR; needs Xvfb, xdotool, perl, python3.
quill=$1 bundle=$2 held_start=$3 work=$4
rm -rf "$work" && mkdir -p "$work" || exit 1
. "$(dirname "$0")/window-runs.sh"
needs Xvfb xdotool perl python3 flock
. "$(dirname "$0")/private-display.sh"
displays= pids=
trap 'kill $displays 2>/dev/null; [ -n "$pids" ] && kill -KILL $pids 2>/dev/null' EXIT
asan="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0"

# launch NAME HOW DISPLAY [VARIABLE=VALUE...]: the program (a window on display :DISPLAY, or headless when
# DISPLAY is empty) started with its signals as HOW says (default, int-ignored, hup-ignored); sets pid.
launch() {
    name=$1 how=$2 on=$3
    shift 3
    mkdir -p "$work/data-$name"
    case $how in
        default) wrapper='$SIG{INT} = $SIG{TERM} = $SIG{HUP} = "DEFAULT"' ;;
        int-ignored) wrapper='$SIG{INT} = "IGNORE"; $SIG{TERM} = $SIG{HUP} = "DEFAULT"' ;;
        hup-ignored) wrapper='$SIG{INT} = $SIG{TERM} = "DEFAULT"' ;;
    esac
    # nohup as a user runs it; its input is no terminal, so it says nothing.
    env QUILL_BOX_RUN=$name-$$ DISPLAY=${on:+:$on} XDG_RUNTIME_DIR="$work" ASAN_OPTIONS="$asan" "$@" \
        $([ $how = hup-ignored ] && echo nohup) perl -e "$wrapper; exec @ARGV or die" -- \
        "$quill" $([ -z "$on" ] && echo --headless) --scale 1 --bundle "$bundle" --data "$work/data-$name" \
        </dev/null >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
    pids="$pids $pid"
}
# ended NAME PID: the program ends with exit 0 and no line on stderr (the sound device's aside), within
# the 30 s limit and a margin load does not eat (a program that runs on is ended by the guard at 90 s).
ended() {
    start=$(date +%s)
    (sleep 90 && kill -KILL $2) >/dev/null 2>&1 &
    guard=$!
    wait $2
    status=$?
    took=$(($(date +%s) - start))
    kill $guard 2>/dev/null
    grep -v -e "no audio device" "$work/$1.err" >"$work/$1.lines"
    echo "$1: exit $status ${took}s later$(head -1 "$work/$1.lines" | sed 's/^/, /')"
    [ $took -le 60 ] || fail "$1: ended ${took}s after its end was asked (run on until the test's guard at 90 s?)"
    if [ $status -ne 0 ] || [ -s "$work/$1.lines" ]; then
        fail "$1: exit $status (want 0), stderr (want nothing):"
        cat "$work/$1.err"
    fi
    gone_within 30 "$1" || fail "$1: processes left after the program ended: $(left "$1" | tr '\n' ' ')"
}
# counted COUNTER DATA: the counter as the next start finds it.
counted() {
    printf 'wait-state MAIN_MENU\nexpect %s -1\nquit\n' "$1" >"$work/check.txt"
    "$quill" --headless --scale 1 --bundle "$bundle" --data "$2" --timeout-ms 60000 --script "$work/check.txt" \
        >"$work/check-out" 2>&1
    sed -n "s/.*expected $1 -1, found \([0-9]*\).*/\1/p" "$work/check-out" | head -1
}
# answers DATA: the answers of the test under way that the next start finds.
answers() {
    right=$(counted test-right "$1")
    wrong=$(counted test-wrong "$1")
    echo $((${right:-0} + ${wrong:-0}))
}

start_private_display "$work" 1024x768x24 || exit 1
displays="$displays $xvfb" first=$n

# A signal as the host starts: held just after the thread that takes the signals started (headless the
# first thread the program starts once it has locked its data folder, in a window the second, after the
# end's backstop), sent there, then let go.
for round in headless-TERM headless-INT headless-HUP window-TERM window-INT window-HUP; do
    name=start-$round signal=${round#*-}
    mkdir -p "$work/hold-$name"
    case $round in
        headless-*) launch $name default "" LD_PRELOAD="$held_start" QUILL_HOLD_START="$work/hold-$name" ;;
        *) launch $name default $first LD_PRELOAD="$held_start" QUILL_HOLD_START="$work/hold-$name" \
               QUILL_HOLD_START_THREAD=2 ;;
    esac
    if ! until_there "$work/hold-$name/held" $pid; then
        fail "$name: the program's start was not held"
        cat "$work/$name.err"
        kill -KILL $pid
        wait $pid
        continue
    fi
    kill -$signal $pid
    # A moment for the signal thread to take it before the host runs.
    sleep 1
    touch "$work/hold-$name/release"
    echo "$name: SIG$signal while held $(cat "$work/hold-$name/held")"
    ended $name $pid
done

# Signals started ignored, and an environment that asks the windowing library to leave the signals alone:
# all at once (each window on a display of its own, so that the clicks reach it), the ignored signal sent
# to each, then, past the limit and its grace, SIGTERM.
start_private_display "$work" 1024x768x24 || exit 1
displays="$displays $xvfb" second=$n
launch ignored-INT-window int-ignored $first
pid_int_window=$pid
launch ignored-HUP-window hup-ignored $second
pid_hup_window=$pid
launch ignored-INT-headless int-ignored ""
pid_int_headless=$pid
start_private_display "$work" 1024x768x24 || exit 1
displays="$displays $xvfb" third=$n
launch no-library-handlers default $third SDL_NO_SIGNAL_HANDLERS=1
pid_no_handlers=$pid
n=$first
wait_window $pid_int_window
window_int=$window
n=$second
wait_window $pid_hup_window
window_hup=$window
n=$third
wait_window $pid_no_handlers
window_no_handlers=$window
[ -n "$window_int" ] && [ -n "$window_hup" ] && [ -n "$window_no_handlers" ] ||
    fail "the windows did not all come up ('$window_int' '$window_hup' '$window_no_handlers')"
# The headless run well into its start.
sleep 5
kill -INT $pid_int_window $pid_int_headless
kill -HUP $pid_hup_window
kill -TERM $pid_no_handlers
signalled=$(date +%s)
echo "SIGINT and SIGHUP sent where started ignored; SIGTERM with SDL_NO_SIGNAL_HANDLERS=1"
ended no-library-handlers $pid_no_handlers
# still_there NAME PID: whether the program started ignoring the signal it was sent is still running; when
# it is not, fails with its status.
gone=
still_there() {
    case " $gone " in *" $1 "*) return 1 ;; esac
    kill -0 $2 2>/dev/null && return 0
    wait $2
    fail "$1: ended (exit $?) after a signal it was started ignoring: $(cat "$work/$1.err")"
    gone="$gone $1"
    return 1
}
n=$first
still_there ignored-INT-window $pid_int_window && { answer_until_saved "$window_int" "$work/data-ignored-INT-window" ||
    fail "ignored-INT-window: no answer taken after the ignored SIGINT"; }
n=$second
still_there ignored-HUP-window $pid_hup_window && { answer_until_saved "$window_hup" "$work/data-ignored-HUP-window" ||
    fail "ignored-HUP-window: no answer taken after the ignored SIGHUP"; }
# Past the 30 s limit and its 3 s of grace, with a margin: a limit started by the ignored signal has ended
# the program by then.
while [ $(($(date +%s) - signalled)) -lt 40 ]; do sleep 1; done
for name in ignored-INT-window ignored-HUP-window ignored-INT-headless; do
    case $name in
        ignored-INT-window) p=$pid_int_window ;;
        ignored-HUP-window) p=$pid_hup_window ;;
        ignored-INT-headless) p=$pid_int_headless ;;
    esac
    still_there $name $p || continue
    kill -TERM $p
    ended $name $p
done

# A box of a program started with SIGINT ignored ignores it too: a start-up failure's box (the data folder
# in use by a headless run) stays up through SIGINT to the program and to the box itself; SIGTERM
# then ends the program with the launch's status and nothing left.
name=ignored-INT-box
mkdir -p "$work/data-$name"
env ASAN_OPTIONS="$asan" "$quill" --headless --scale 1 --bundle "$bundle" --data "$work/data-$name" \
    </dev/null >/dev/null 2>"$work/$name-holder.err" &
holder=$!
pids="$pids $holder"
# Until the headless run holds the folder (as long as it takes a loaded machine, while it runs).
tries=0
while kill -0 $holder 2>/dev/null && flock -n "$work/data-$name" true 2>/dev/null && [ $tries -lt 3000 ]; do
    tries=$((tries + 1))
    sleep 0.1
done
if ! kill -0 $holder 2>/dev/null || flock -n "$work/data-$name" true 2>/dev/null; then
    kill -0 $holder 2>/dev/null && said="still running" || { wait $holder; said="exit $?"; }
    fail "$name: the headless run did not come to hold its data folder ($said): $(cat "$work/$name-holder.err")"
else
    env QUILL_BOX_RUN=$name-$$ DISPLAY=:$first XDG_RUNTIME_DIR="$work" ASAN_OPTIONS="$asan" \
        perl -e '$SIG{INT} = "IGNORE"; $SIG{TERM} = $SIG{HUP} = "DEFAULT"; exec @ARGV or die' -- \
        "$quill" --scale 1 --bundle "$bundle" --data "$work/data-$name" </dev/null >"$work/$name.out" \
        2>"$work/$name.err" &
    pid=$!
    pids="$pids $pid"
    box= tries=0
    while [ -z "$box" ] && kill -0 $pid 2>/dev/null && [ $tries -lt 3000 ]; do
        box=$(pgrep -P $pid -f -- --message-box | head -1)
        [ -n "$box" ] && ! pgrep -P $box >/dev/null && box=
        tries=$((tries + 1))
        sleep 0.1
    done
    if [ -z "$box" ]; then
        kill -0 $pid 2>/dev/null && said="still running" || { wait $pid; said="exit $?"; }
        fail "$name: no start-up box came up ($said; the headless run $(kill -0 $holder 2>/dev/null &&
            echo "still there" || echo gone)):"
        cat "$work/$name.err"
        kill -KILL $pid 2>/dev/null
    else
        kill -INT $pid $box
        sleep 2
        up=yes
        kill -0 $box 2>/dev/null || { up=no; fail "$name: the box ended at a SIGINT the program was started ignoring"; }
        kill -0 $pid 2>/dev/null || fail "$name: the program ended at a SIGINT it was started ignoring"
        kill -TERM $pid
        wait $pid
        status=$?
        echo "$name: box up 2 s after SIGINT: $up; SIGTERM then: exit $status"
        [ $status -eq 3 ] || fail "$name: exit $status after SIGTERM (want 3, the launch failed)"
        gone_within 30 "$name" || fail "$name: processes left after the program ended: $(left "$name" | tr '\n' ' ')"
    fi
fi
kill -TERM $holder 2>/dev/null
wait $holder

# The terminal closed under a window run: the program leads the session of a pty (as a shell in a terminal
# does) and the pty's other end is closed.
name=hang-up
mkdir -p "$work/data-$name" "$work/pty-$name"
env QUILL_BOX_RUN=$name-$$ DISPLAY=:$first XDG_RUNTIME_DIR="$work" ASAN_OPTIONS="$asan" \
    python3 -c '
import os, pty, signal, sys, time
pid, master = pty.fork()
if pid == 0:
    for fd, path in ((1, sys.argv[2]), (2, sys.argv[3])):
        os.dup2(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644), fd)
    for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(s, signal.SIG_DFL)
    os.execv(sys.argv[4], sys.argv[4:])
with open(sys.argv[1] + "/pid", "w") as f:
    f.write("%d\n" % pid)
# The program writes nothing to its terminal: nothing needs reading.
while not os.path.exists(sys.argv[1] + "/close"):
    time.sleep(0.1)
os.close(master)
_, status = os.waitpid(pid, 0)
said = "exit %d" % os.WEXITSTATUS(status) if os.WIFEXITED(status) else "signal %d" % os.WTERMSIG(status)
with open(sys.argv[1] + "/status", "w") as f:
    f.write(said + "\n")
' "$work/pty-$name" "$work/$name.out" "$work/$name.err" \
    "$quill" --scale 1 --bundle "$bundle" --data "$work/data-$name" &
opener=$!
pids="$pids $opener"
until_there "$work/pty-$name/pid" $opener
pid=$(cat "$work/pty-$name/pid")
pids="$pids $pid"
n=$first
wait_window $pid
if [ -z "$window" ]; then
    fail "$name: no window came up"
    cat "$work/$name.err"
else
    answer_until_saved "$window" "$work/data-$name" || fail "$name: no answer taken"
    touch "$work/pty-$name/close"
    start=$(date +%s)
    tries=0
    while [ ! -s "$work/pty-$name/status" ] && [ $tries -lt 900 ]; do
        tries=$((tries + 1))
        sleep 0.1
    done
    took=$(($(date +%s) - start))
    said=$(cat "$work/pty-$name/status" 2>/dev/null)
    grep -v -e "no audio device" "$work/$name.err" >"$work/$name.lines"
    echo "$name: ${said:-still running} ${took}s after the terminal closed$(head -1 "$work/$name.lines" | sed 's/^/, /')"
    if [ "$said" != "exit 0" ] || [ -s "$work/$name.lines" ]; then
        fail "$name: ${said:-still running 90 s after the terminal closed} (want exit 0), stderr (want nothing):"
        cat "$work/$name.err"
    fi
    gone_within 30 "$name" || fail "$name: processes left after the program ended: $(left "$name" | tr '\n' ' ')"
    kill -KILL $pid 2>/dev/null
    found=$(answers "$work/data-$name")
    [ "$found" -ge 1 ] || fail "$name: the next start finds $found answers of the test, want 1 or more"
fi
wait $opener 2>/dev/null

echo "$failures failed"
[ $failures -eq 0 ]
