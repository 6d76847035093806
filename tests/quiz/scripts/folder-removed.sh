#!/bin/sh
# The data folder removed while the game runs, the program itself, headless: a returning player's
# session (New Test, three wrong answers, each saved) on a store the start read soundly or could not
# read, the folder removed by a preloaded helper right before a chosen file call of the program's.
#   folder-removed.sh QUILL BUNDLE SHIM WORK PART
# PART is one of:
#   sound        the store read soundly; the folder removed before each file call of the second answer's
#                save, one run each;
#   held-EIO, held-EACCES
#                the start cannot read the store (its reads fail, or its opens are refused as for a file
#                of another account) and holds it; the folder removed before the session's first save,
#                between two saves, and before each file call of the second answer's save, which reads
#                the store again;
#   random       for each of the three starts, sessions with the folder removed before a file call drawn
#                at random among all the session's calls (its start, its saves and its end);
#   store-folder-saves
#                the folder stays, and the store's file rs_1 is replaced by an empty folder (another
#                program's) before each answer's save of the session, and before its end, one run each;
#   store-folder-sweep
#                the same before every file call of the session, from its start to its end.
# Each run: the next start finds the game the session ended with (its own three answers, or the stored
# progress it read again and the answers after that), or the session said its answers were not saved; the
# folder the session made again is the player's alone (0700), and what the session said is true: the
# removal said as one, never as another program's change nor as progress kept as it is.
set -e
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
quill=$(absolute "$1") bundle=$(absolute "$2") shim=$(absolute "$3") part=$5
mkdir -p "$4"
work=$(cd "$4" && pwd -P)
rm -rf "${work:?}"/*
# Sessions run at once; each mostly sleeps through its answer delays.
jobs=4
preload_asan="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:verify_asan_link_order=0"

cat > "$work/seed.txt" << 'EOF'
wait-state MAIN_MENU
tap 159 200
wait-state GAME_RUNNING
answer right
quit
EOF
# The marks: arm.png starts the helper's count (or is the moment of the removal), disarm.png ends it.
session() {
    echo "wait-state MAIN_MENU"
    [ "$1" != first ] || echo "snapshot arm.png"
    echo "tap 159 200"
    echo "wait-state GAME_RUNNING"
    echo "answer wrong"
    echo "wait-state GAME_RUNNING"
    [ "$1" = first ] || echo "snapshot arm.png"
    echo "answer wrong"
    echo "snapshot disarm.png"
    echo "wait-state GAME_RUNNING"
    echo "answer wrong"
    echo "wait-state GAME_RUNNING"
    # What the session ends with, for the next start to show: the first of these fails and says it.
    echo "expect test-right 0"
    echo "expect test-wrong 99"
}
session first > "$work/session-first.txt"
session second > "$work/session-second.txt"
# at MOMENT: the session with the mark right before answer MOMENT (1 to 3), or before its end (4).
at() {
    echo "wait-state MAIN_MENU"
    echo "tap 159 200"
    for answer in 1 2 3; do
        echo "wait-state GAME_RUNNING"
        [ "$1" != "$answer" ] || echo "snapshot arm.png"
        echo "answer wrong"
    done
    echo "wait-state GAME_RUNNING"
    [ "$1" != 4 ] || echo "snapshot arm.png"
    echo "expect test-right 0"
    echo "expect test-wrong 99"
}
for moment in 1 2 3 4; do at $moment > "$work/session-at-$moment.txt"; done

# The returning player's folder, copied for each run.
mkdir -p "$work/seed"
(cd "$work/seed" && "$quill" --headless --bundle "$bundle" --data "$work/seed/data" --scale 1 \
    --timeout-ms 30000 --script "$work/seed.txt" > /dev/null 2>&1)
[ -f "$work/seed/data/rs_1" ] || { echo "FAIL: the seed session saved nothing"; exit 1; }

# play RUN SCRIPT [VARIABLE=VALUE...]: the session in folder RUN (data folder RUN/data), the helper
# preloaded with the variables given; its stderr in RUN/err, the helper's log in RUN/calls.
play() {
    run=$1 script=$2
    shift 2
    mkdir -p "$run"
    cp -a "$work/seed/data" "$run/data"
    (cd "$run" && env LD_PRELOAD="$shim" ASAN_OPTIONS="$preload_asan" QUILL_DATA="$run/data" \
        QUILL_CALLS_LOG="$run/calls" "$@" "$quill" --headless --bundle "$bundle" --data "$run/data" \
        --scale 1 --timeout-ms 30000 --script "$script" > "$run/out" 2> "$run/err") || true
}

# The calls the helper counted in the session RUN, and what the Nth of them was.
calls() { grep -c '^[0-9]' "$1/calls" 2> /dev/null || echo 0; }
nth() { awk -v n="$2" '$1 == n { print $2, $3; exit }' "$1/calls" 2> /dev/null; }

# ended RUN: "RIGHT WRONG", the counts the session in RUN ended with (the wrong ones "?" when its end
# said only the right ones).
ended() {
    right=$(sed -n 's/^script:[0-9]*: expected test-right 0, found \([0-9]*\)$/\1/p' "$1/err")
    if [ -n "$right" ]; then
        echo "$right ?"
    else
        echo "0 $(sed -n 's/^script:[0-9]*: expected test-wrong 99, found \([0-9]*\)$/\1/p' "$1/err")"
    fi
}

# found RUN RIGHT WRONG: whether the next start on RUN's folder shows that game.
found() {
    printf 'wait-state MAIN_MENU\nexpect no-test-running false\nexpect test-right %s\nexpect test-wrong %s\nquit\n' \
        "$2" "$3" > "$1/check-$2-$3.txt"
    (cd "$1" && "$quill" --headless --bundle "$bundle" --data "$1/data" --scale 1 --timeout-ms 30000 \
        --script "$1/check-$2-$3.txt" > /dev/null 2>> "$1/check.err")
}

# judge RUN WHAT: the verdict on a session, one line, "FAIL" first when it failed.
judge() {
    run=$1 what=$2
    mode=$(stat -c %a "$run/data" 2> /dev/null || echo none)
    set -- $(ended "$run")
    right=${1:-} wrong=${2:-} shown=""
    for w in $(if [ "$wrong" = "?" ]; then echo 0 1 2 3; else echo "$wrong"; fi); do
        if [ -z "$shown" ] && found "$run" "$right" "$w"; then shown="$right right, $w wrong"; fi
    done
    said=$(grep '^quill: ' "$run/err" | grep -v 'no audio device' || true)
    problems=""
    if [ -z "$wrong" ]; then
        # The folder removed as the program set it up: it ends there, saying why, before any answer.
        start=$(grep -E "^quill: (cannot lock the data directory|cannot (read|create) $run/data)" "$run/err" || true)
        if [ -n "$start" ]; then
            echo "$what: the start ended, said: $start"
            return
        fi
        problems="$problems; the session did not reach its end"
    fi
    # Removed before the program made it at its start (its first call) is a folder a player removed
    # between two sessions: a new player's, with nothing to say.
    before=$(awk '/^removed$/ { print prev } { prev = $0 }' "$run/calls" 2> /dev/null)
    if grep -q '^removed$' "$run/calls" 2> /dev/null && [ "${before#1 mkdir}" = "$before" ]; then
        printf '%s\n' "$said" | grep -q 'was removed \(while the game ran\|as the game started\)' ||
            problems="$problems; the removal not said"
        printf '%s\n' "$said" | grep -q 'No such file or directory).*kept as it is' &&
            problems="$problems; a removed store said to be kept"
        printf '%s\n' "$said" | grep -q 'another program' && problems="$problems; said as another program's"
        [ "$mode" = 700 ] || problems="$problems; the folder made again has mode $mode"
    fi
    if [ -z "$shown" ]; then
        # A store file another program replaced by a folder after the session's last save: said by the
        # next start.
        found_said=$(grep '^quill: the saved progress in .* was not found: .* is not a file' "$run/check.err" 2> /dev/null | head -1)
        [ -z "$found_said" ] || shown="not found, said at the next start: $found_said"
    fi
    # A folder in the store file's place takes none of the answers the session saved before it: the
    # session's saving stopping says nothing of those.
    if [ -z "$shown" ] && [ "${part#store-folder}" != "$part" ]; then
        problems="$problems; answers lost (ended with $right right, $wrong wrong, not found next)"
        shown="not found"
    fi
    if [ -z "$shown" ]; then
        # Said lost: the last thing the session said of its saves is that they failed.
        last=$(printf '%s\n' "$said" | grep -E 'not saved|could not be saved|saved again|written anew|read now' | tail -1)
        case $last in
            *"not saved"* | *"could not be saved"*) shown="not found, said: $last" ;;
            *) problems="$problems; answers lost unsaid (ended with $right right, $wrong wrong, not found next)" ;;
        esac
    fi
    if [ -n "$problems" ]; then
        echo "FAIL $what${problems}; the session said: $(printf '%s' "$said" | tr '\n' '|')"
    else
        echo "$what: $shown found; said: $(printf '%s' "$said" | tr '\n' '|')"
    fi
}

results=$work/results
mkdir -p "$results"
index=0
running=0
# case WHAT SCRIPT [VARIABLE=VALUE...]: one run, judged in the background, at most $jobs at once.
case_run() {
    index=$((index + 1))
    what=$1 script=$2
    shift 2
    (
        play "$work/run-$index" "$script" "$@"
        removal=$(nth "$work/run-$index" "${remove_at:-0}")
        judge "$work/run-$index" "$what${removal:+ ($removal)}" > "$results/$index"
    ) &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait
        running=0
    fi
}

# count SCRIPT [VARIABLE=VALUE...]: the calls the helper counts in a session that removes nothing.
count() {
    dir=$work/count-$(printf '%s' "$*" | cksum | cut -d' ' -f1)
    rm -rf "$dir"
    play "$dir" "$@"
    calls "$dir"
}

case $part in
    sound)
        total=$(count "$work/session-second.txt")
        echo "the second answer's save makes $total file calls"
        [ "$total" -gt 0 ] || { echo "FAIL: no call counted"; exit 1; }
        n=1
        while [ "$n" -le "$total" ]; do
            remove_at=$n case_run "sound store, removed before call $n of $total" "$work/session-second.txt" \
                QUILL_REMOVE_AT=$n
            n=$((n + 1))
        done
        ;;
    held-EIO | held-EACCES)
        errno=${part#held-}
        remove_at=0 case_run "held ($errno), removed before the first save" "$work/session-first.txt" \
            QUILL_HOLD_ERRNO=$errno QUILL_REMOVE_AT=0
        remove_at=0 case_run "held ($errno), removed between two saves" "$work/session-second.txt" \
            QUILL_HOLD_ERRNO=$errno QUILL_REMOVE_AT=0
        total=$(count "$work/session-second.txt" QUILL_HOLD_ERRNO=$errno)
        echo "the second answer's save, which reads the held store again, makes $total file calls"
        [ "$total" -gt 0 ] || { echo "FAIL: no call counted"; exit 1; }
        n=1
        while [ "$n" -le "$total" ]; do
            remove_at=$n case_run "held ($errno), removed before call $n of $total of a save" \
                "$work/session-second.txt" QUILL_HOLD_ERRNO=$errno QUILL_REMOVE_AT=$n
            n=$((n + 1))
        done
        ;;
    store-folder-saves)
        for moment in 1 2 3 4; do
            what="rs_1 made a folder before answer $moment's save"
            [ "$moment" != 4 ] || what="rs_1 made a folder before the end"
            remove_at=0 case_run "$what" "$work/session-at-$moment.txt" QUILL_FOLDER_FOR=rs_1 QUILL_REMOVE_AT=0
        done
        ;;
    store-folder-sweep)
        total=$(count "$work/session-second.txt" QUILL_ARMED=1)
        echo "a session makes $total file calls"
        [ "$total" -gt 0 ] || { echo "FAIL: no call counted"; exit 1; }
        n=1
        while [ "$n" -le "$total" ]; do
            remove_at=$n case_run "rs_1 made a folder before call $n of $total of the session" \
                "$work/session-second.txt" QUILL_ARMED=1 QUILL_FOLDER_FOR=rs_1 QUILL_REMOVE_AT=$n
            n=$((n + 1))
        done
        ;;
    random)
        for hold in none EIO EACCES; do
            set -- QUILL_ARMED=1
            [ "$hold" = none ] || set -- "$@" QUILL_HOLD_ERRNO=$hold
            total=$(count "$work/session-second.txt" "$@")
            echo "a session ($hold) makes $total file calls"
            [ "$total" -gt 0 ] || { echo "FAIL: no call counted"; exit 1; }
            for draw in 1 2 3 4 5 6; do
                n=$(($(od -An -N2 -tu2 /dev/urandom) % total + 1))
                remove_at=$n case_run "start $hold, removed before call $n of $total of the session" \
                    "$work/session-second.txt" "$@" QUILL_REMOVE_AT=$n
            done
        done
        ;;
    *)
        echo "unknown part $part"
        exit 64
        ;;
esac
wait
for result in $(ls "$results" | sort -n); do cat "$results/$result"; done
failures=$(cat "$results"/* | grep -c '^FAIL' || true)
echo "$index runs, $failures failures"
[ "$failures" -eq 0 ]
