#!/bin/sh
# The data folder deleted while the game runs, the program itself, headless. Quill A starts a test (a
# save); strace holds it at a snapshot that marks the point while the folder is deleted, and again
# right after its next answer, whose save has then been made.
#   folder-made-anew.sh QUILL BUNDLE WORK
# mine:   A's next save makes the folder again and locks it: B, started on it while A runs, is refused
#         (exit 3, "in use by another quill"); after A's normal end a start finds its answer.
# theirs: B starts on the deleted folder first and so makes and locks it: A's next save and its end
#         write nothing in it, and A says "another quill".
set -e
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
quill=$(absolute "$1") bundle=$(absolute "$2")
command -v strace > /dev/null || { echo "strace is not installed"; exit 77; }
mkdir -p "$3"
# strace -P compares paths as written: none with a symbolic link on the way.
work=$(cd "$3" && pwd -P)
rm -rf "${work:?}"/*
# LeakSanitizer cannot run under ptrace.
traced_asan="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
cat > "$work/a.txt" << 'EOF'
wait-state MAIN_MENU
tap 159 200
wait-state GAME_RUNNING
snapshot mark-1.png
answer wrong
snapshot mark-2.png
quit
EOF
cat > "$work/menu.txt" << 'EOF'
wait-state MAIN_MENU
quit
EOF
cat > "$work/b.txt" << 'EOF'
wait-state MAIN_MENU
snapshot b-ready.png
wait-frames 1000000
EOF
cat > "$work/check.txt" << 'EOF'
wait-state MAIN_MENU
expect no-test-running false
expect test-wrong 1
quit
EOF

# quill DATA SCRIPT: the program on data folder DATA, from the current folder.
quill() {
    "$quill" --headless --bundle "$bundle" --data "$1" --scale 1 --timeout-ms 30000 --script "$2"
}

# Starts A in folder $1 (its data folder $1/data), held by strace at the opening of each mark's file;
# its trace in $1/trace, its stderr in $1/err.
start_a() {
    (cd "$1" && ASAN_OPTIONS=$traced_asan exec strace -f -qq -o "$1/trace" -e trace=openat \
        -P mark-1.png.tmp -P mark-2.png.tmp -e inject=openat:signal=SIGSTOP:when=1+ \
        "$quill" --headless --bundle "$bundle" --data "$1/data" --scale 1 --timeout-ms 30000 \
        --script "$work/a.txt" > "$1/out" 2> "$1/err") &
    tracer=$!
}

# held FOLDER N: waits until A (traced by $tracer) is held at mark N, the whole program stopped, and
# sets $held to the thread held; false when A ended without it. The bound only catches a hang.
held() {
    tries=0
    while kill -0 "$tracer" 2> /dev/null && [ "$tries" -lt 6000 ]; do
        # strace pads the thread number; the thread given the signal is stopped once for each mark.
        held=$(awk -v n="$2" '$2 == "---" && $3 == "SIGSTOP" && ++given == n { print $1; exit }' \
            "$1/trace" 2> /dev/null)
        if [ -n "$held" ]; then
            stops=$(awk -v held="$held" '$1 == held && $3 == "stopped" { ++n } END { print n + 0 }' "$1/trace")
            [ "$stops" -lt "$2" ] || return 0
        fi
        tries=$((tries + 1))
        sleep 0.05
    done
    return 1
}

# What stands in folder $1: the folder's times, its entries' names, sizes and times, and their bytes.
contents() {
    (cd "$1" && stat -c '%y %z' . && ls -lA --time-style=full-iso && find . -type f -exec cksum {} +) 2>&1 || true
}

# What the program said on stderr FILE beyond the script's lines and the missing sound.
said() { grep -v -e '^script:' -e 'no audio device' "$1" | tr '\n' ' '; }

# mine FOLDER: A makes the deleted folder again and keeps it.
mine() {
    start_a "$1"
    if ! held "$1" 1; then
        echo "FAIL mine: A was never held in its test: $(said "$1/err")"
    else
        rm -rf "$1/data"
        kill -CONT "$held"
        if ! held "$1" 2; then
            echo "FAIL mine: A was never held after its answer past the deletion: $(said "$1/err")"
        else
            mode=$(stat -c %a "$1/data" 2> /dev/null || echo "none: the folder is not there")
            [ "$mode" = 700 ] || echo "FAIL mine: the folder A's save made again has mode $mode"
            status=0
            (cd "$1" && quill "$1/data" "$work/menu.txt") > "$1/b.out" 2> "$1/b.err" || status=$?
            if [ "$status" -ne 3 ] ||
                ! grep -qxF "quill: the data directory $1/data is in use by another quill" "$1/b.err"; then
                echo "FAIL mine: B on the folder A made again: exit $status, said: $(said "$1/b.err")"
            fi
            kill -CONT "$held"
        fi
    fi
    status=0
    wait "$tracer" || status=$?
    [ "$status" -eq 0 ] || echo "FAIL mine: A ended with exit $status: $(said "$1/err")"
    anew="quill: the saved progress in $1/data was removed while the game ran: it is written anew from"
    anew="$anew the game as it stands"
    anew=$(grep -cxF "$anew" "$1/err" || true)
    [ "$anew" -eq 1 ] || echo "FAIL mine: A said $anew times that the folder was removed: $(said "$1/err")"
    status=0
    (cd "$1" && quill "$1/data" "$work/check.txt") > "$1/c.out" 2> "$1/c.err" || status=$?
    [ "$status" -eq 0 ] ||
        echo "FAIL mine: the next start does not show A's answer: $(tr '\n' ' ' < "$1/c.err")"
}

# theirs FOLDER: B makes the deleted folder first; A never writes in it.
theirs() {
    start_a "$1"
    if ! held "$1" 1; then
        echo "FAIL theirs: A was never held in its test: $(said "$1/err")"
        wait "$tracer" || true
        return
    fi
    rm -rf "$1/data"
    # B settles at the menu, says so by its mark and runs on until SIGTERM.
    (cd "$1" && exec "$quill" --headless --bundle "$bundle" --data "$1/data" --scale 1 --timeout-ms 600000 \
        --script "$work/b.txt") > "$1/b.out" 2> "$1/b.err" &
    b=$!
    tries=0
    while [ ! -e "$1/b-ready.png" ] && kill -0 "$b" 2> /dev/null && [ "$tries" -lt 6000 ]; do
        tries=$((tries + 1))
        sleep 0.05
    done
    before=
    if [ -e "$1/b-ready.png" ]; then
        before=$(contents "$1/data")
    else
        echo "FAIL theirs: B never came to its menu: $(said "$1/b.err")"
    fi
    kill -CONT "$held"
    if held "$1" 2; then
        if [ -n "$before" ] && [ "$(contents "$1/data")" != "$before" ]; then
            echo "FAIL theirs: A's save wrote in the folder B made"
        fi
        kill -CONT "$held"
    else
        echo "FAIL theirs: A was never held after its answer past the deletion: $(said "$1/err")"
    fi
    status=0
    wait "$tracer" || status=$?
    [ "$status" -eq 0 ] || echo "FAIL theirs: A ended with exit $status: $(said "$1/err")"
    grep -q "another quill" "$1/err" ||
        echo "FAIL theirs: A did not say that another quill has the folder: $(said "$1/err")"
    if [ -n "$before" ] && [ "$(contents "$1/data")" != "$before" ]; then
        echo "FAIL theirs: A's end wrote in the folder B made"
    fi
    kill -TERM "$b" 2> /dev/null || true
    status=0
    wait "$b" || status=$?
    [ "$status" -eq 0 ] || echo "FAIL theirs: B ended with exit $status: $(said "$1/b.err")"
}

mkdir "$work/mine" "$work/theirs"
mine "$work/mine" > "$work/mine.result" &
theirs "$work/theirs" > "$work/theirs.result"
wait
cat "$work/mine.result" "$work/theirs.result"
failures=$(cat "$work/mine.result" "$work/theirs.result" | grep -c '^FAIL' || true)
echo "$failures failures"
[ "$failures" -eq 0 ]
