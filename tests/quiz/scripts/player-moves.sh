#!/bin/sh
# A returning player's session, the program itself, headless: New Test, three wrong answers (each one
# saved) and the end, met by what a player does to the data folder. A start shows the progress saved
# last (or, after a kill, the one being saved), or a new player's once rs_1 or the folder went, and
# anything else only with a word on stderr; every answer played after a deletion is found by the next
# start; after a normal end the folder holds the store alone.
#   player-moves.sh QUILL BUNDLE WORK PART
# PART is one of:
#   reference   the returning player's progress (a first session), and the session traced whole (strace),
#               for the others, in WORK;
#   kills-1, kills-2, kills-3
#               the session killed (SIGKILL, injected by strace) right before each call of save 1, 2, or
#               3 and the end, that changes the folder (a kill anywhere leaves what one of these leaves,
#               or what the normal end leaves), then rs_1 left or deleted before the next start; kills-3
#               also starts after the normal end with rs_1 left or deleted;
#   deletions   rs_1 or the whole folder deleted while the game runs, before each of the three saves
#               (strace holds the program between two script steps), and the folder deleted between
#               two sessions.
set -e
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
quill=$(absolute "$1") bundle=$(absolute "$2") part=$4
command -v strace > /dev/null || { echo "strace is not installed"; exit 77; }
mkdir -p "$3"
# strace -P compares paths as written: none with a symbolic link on the way.
work=$(cd "$3" && pwd -P)
# Sessions run at once; each mostly sleeps through its answer delays.
jobs=4
# LeakSanitizer cannot run under ptrace.
traced_asan="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# run FOLDER SCRIPT [strace options...]: the program on data folder FOLDER, from the folder above it,
# where the script's snapshots land; traced when strace options are given.
run() {
    folder=$1 script=$2
    shift 2
    if [ $# -eq 0 ]; then
        (cd "$(dirname "$folder")" && "$quill" --headless --bundle "$bundle" --data "$folder" --scale 1 \
            --timeout-ms 30000 --script "$script")
    else
        (cd "$(dirname "$folder")" && ASAN_OPTIONS=$traced_asan exec strace -f -qq "$@" "$quill" \
            --headless --bundle "$bundle" --data "$folder" --scale 1 --timeout-ms 30000 --script "$script")
    fi
}

# The progress a start on FOLDER shows, its stderr kept as FOLDER.err: S0 the returning player's (a
# test running, one right answer), S1 to S3 the session's after that many of its answers (a new test,
# that many wrong), "new" a new player's. The run ends with its tear-down, also when an expectation
# fails; the first one that fails names the progress.
shown() {
    status=0
    run "$1" "$work/check.txt" > /dev/null 2> "$1.err" || status=$?
    found=$(sed -n 's/^script:[0-9]*: expected \([a-z-]*\) [a-z0-9]*, found \(.*\)$/\1=\2/p' "$1.err")
    case $status:$found in
        0:) echo S3 ;;
        1:test-right=1) echo S0 ;;
        1:no-test-running=1) echo new ;;
        1:test-wrong=[0-2]) echo "S${found#test-wrong=}" ;;
        *) echo "something else (exit $status${found:+, $found})" ;;
    esac
}

# What the program said on stderr FILE beyond the script's lines and the missing sound.
words() { grep -v -e '^script:' -e 'no audio device' "$1" | head -3 | tr '\n' ' '; }

# What stands in FOLDER beside the store (a lock file of the program's would be hidden).
beside() { if [ -d "$1" ]; then (cd "$1" && ls -A | grep -v -e '^rs_1$' -e '^\.' | tr '\n' ' '); fi; }

# check_start WHAT FOLDER ALLOWED: a start on FOLDER shows one of ALLOWED (names separated by spaces),
# or says something; after its normal end nothing stands beside the store.
check_start() {
    state=$(shown "$2")
    case " $3 " in
        *" $state "*) echo "$1: $state shown" ;;
        *)
            if [ -n "$(words "$2.err")" ]; then
                echo "$1: $state shown, said: $(words "$2.err")"
            else
                echo "FAIL $1: $state shown (expected $3), nothing said"
            fi
            ;;
    esac
    left=$(beside "$2")
    if [ -n "$left" ]; then echo "FAIL $1: after a normal end beside the store: $left"; fi
}

# check_starts WHAT FOLDER ALLOWED: check_start on FOLDER as it is (WHAT, rs_1 left) and on a copy
# without rs_1 (WHAT, rs_1 deleted), where only a new player's progress may show unsaid.
check_starts() {
    cp -a "$2" "$2-deleted"
    rm -f "$2-deleted/rs_1"
    check_start "$1, rs_1 deleted" "$2-deleted" new > "$2-deleted.result" &
    check_start "$1, rs_1 left" "$2" "$3"
    wait
    cat "$2-deleted.result"
}

# Runs "$@" in the background, at most $jobs at once.
running=0
start_job() {
    "$@" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait
        running=0
    fi
}

# Prints the results of a part, $results/lines/1 ... in order, and fails when one failed.
report() {
    for result in $(ls "$results/lines" | sort -n); do cat "$results/lines/$result"; done
    failures=$(cat "$results"/lines/* | grep -c '^FAIL' || true)
    echo "$failures failures"
    [ "$failures" -eq 0 ]
}

# The data folder's paths that a line of a strace -y trace names, as strings or as a descriptor's path
# (the two ways strace -P matches a call); a deleted file's descriptor names none. folderPaths answers
# them as they are, and leaves them in "named" as DATA/... .
folder_paths='
function folderPaths(line, data,    out, rest, at, end, path, before, after) {
    out = named = ""
    rest = line
    while ((at = index(rest, data)) > 0) {
        before = at > 1 ? substr(rest, at - 1, 1) : ""
        rest = substr(rest, at)
        end = match(rest, /["<>]/)
        if (end == 0) break
        path = substr(rest, 1, end - 1)
        after = substr(rest, end, 1)
        rest = substr(rest, end)
        if ((before == "\"" && after == "\"") || (before == "<" && after == ">"))
            if (path == data || index(path, data "/") == 1) {
                out = out " " path
                named = named " DATA" substr(path, length(data) + 1)
            }
    }
    named = substr(named, 2)
    return substr(out, 2)
}'

# The calls of a session's trace (TRACE, strace -f -y) that change data folder DATA, from the first
# mark on, one a line: its region (1 to 3 the saves, 4 the end), the call, its number among its
# thread's calls of it that name the folder (what an injection counts under strace -P), "alone" when
# no other thread's call of it with that number comes first, and the folder's paths it names (as
# DATA/...). Writes every folder path the trace names to PATHS.
changing_calls() {
    awk -v data="$2" -v paths="$3" "$folder_paths"'
        $2 ~ /^(<\.\.\.|---|\+\+\+)/ { next }
        {
            tid = $1
            line = $0
            sub(/^[0-9]+ +/, "", line)
            call = line
            sub(/\(.*/, "", call)
            if (!sub(/ *<unfinished \.\.\.>$/, "", line)) sub(/\) += [^"]*$/, ")", line)
            if (match(line, /"mark-[0-3]\.png\.tmp"/)) region = substr(line, RSTART + 6, 1) + 1
            folder = folderPaths(line, data)
            if (folder == "") next
            n = split(folder, each, " ")
            for (i = 1; i <= n; ++i)
                if (!(each[i] in seen)) {
                    seen[each[i]] = 1
                    print each[i] > paths
                }
            count = ++calls[tid, call]
            if (!((call, count) in first)) first[call, count] = NR
            if (region == "") next
            changes = call ~ ("^(write|pwrite64|writev|pwritev2?|ftruncate|truncate|fallocate|" \
                              "copy_file_range|sendfile|creat|rename|renameat2?|link|linkat|unlink|" \
                              "unlinkat|symlink|symlinkat|mkdir|mkdirat|rmdir|chmod|fchmod|fchmodat|" \
                              "utimensat|utimes)$")
            if (call ~ /^open(at2?)?$/ && line ~ /O_CREAT|O_TRUNC/) changes = 1
            if (!changes) next
            print region, call, count, (first[call, count] == NR ? "alone" : "shared"), named
        }' "$1"
}

# The session killed right before one call: kill_at INDEX REGION CALL COUNT PATHS...
kill_at() {
    index=$1 region=$2 call=$3 count=$4
    shift 4
    expected="$*"
    if [ "$region" -le 3 ]; then where="save $region"; else where="the end"; fi
    what="kill $index, at $call #$count ($expected) in $where"
    job=$results/kill-$index
    mkdir "$job"
    cp -a "$work/seed" "$job/data"
    set --
    while read -r path; do
        set -- "$@" -P "$job/data${path#"$work/reference/data"}"
    done < "$work/reference/paths"
    status=0
    run "$job/data" "$work/session.txt" -y -o "$job/trace" -e trace="$call" \
        -e inject="$call":signal=SIGKILL:when="$count" "$@" > "$job/out" 2> "$job/err" || status=$?
    if [ "$status" -ne 137 ]; then
        echo "FAIL $what: the session was not killed (exit $status)"
        return
    fi
    # The call killed is the last one its trace shows begun.
    killed=$(grep -v -e '^[0-9]* *<\.\.\.' -e '^[0-9]* *+++' -e '^[0-9]* *---' "$job/trace" | tail -1)
    named=$(echo "$killed" | awk -v data="$job/data" "$folder_paths"'{ folderPaths($0, data); print named }')
    # A thread killed at a call's entry is at times shown as "???(": its call goes unnamed.
    if [ "$named" != "$expected" ] && ! echo "$killed" | grep -q '^[0-9]* *???('; then
        echo "FAIL $what: killed at another call: $killed"
        return
    fi
    if [ "$region" -le 3 ]; then
        check_starts "$what" "$job/data" "S$((region - 1)) S$region"
    else
        check_starts "$what" "$job/data" S3
    fi
}

# The session with rs_1 or the folder deleted once it has passed mark SAVE - 1, before save SAVE:
# delete_before SAVE rs_1|folder.
delete_before() {
    save=$1 kind=$2
    what="$kind deleted before save $save"
    job=$results/delete-$kind-$save
    mkdir "$job"
    cp -a "$work/seed" "$job/data"
    run "$job/data" "$work/session.txt" -o "$job/stop" -e trace=openat -P "mark-$((save - 1)).png.tmp" \
        -e inject=openat:signal=SIGSTOP:when=1 > "$job/out" 2> "$job/err" &
    tracer=$!
    # Waits for the stop, or for the program to end without it (its own waits bound that).
    while kill -0 "$tracer" 2> /dev/null && ! grep -q 'stopped by SIGSTOP' "$job/stop" 2> /dev/null; do
        sleep 0.1
    done
    # strace pads the thread number.
    stopped=$(awk '$2 == "---" && $3 == "SIGSTOP" { print $1; exit }' "$job/stop" 2> /dev/null)
    if [ -n "$stopped" ]; then
        if [ "$kind" = rs_1 ]; then rm -f "$job/data/rs_1"; else rm -rf "$job/data"; fi
        kill -CONT "$stopped" || true
    fi
    status=0
    wait "$tracer" || status=$?
    if [ -z "$stopped" ] || [ "$status" -ne 0 ]; then
        [ -n "$stopped" ] || status="$status, never held"
        echo "FAIL $what: the session ended with exit $status: $(words "$job/err")"
        return
    fi
    if [ -z "$(words "$job/err")" ]; then echo "FAIL $what: nothing said"; fi
    left=$(beside "$job/data")
    if [ -n "$left" ]; then echo "FAIL $what: after the session's normal end beside the store: $left"; fi
    state=$(shown "$job/data")
    if [ "$state" = S3 ]; then
        echo "$what: every answer kept; the session said: $(words "$job/err")"
    else
        echo "FAIL $what: $state shown at the next start, answers lost; the session said: $(words "$job/err")"
    fi
}

if [ "$part" = reference ]; then
    rm -rf "$work"/*
    cat > "$work/seed.txt" << 'EOF'
wait-state MAIN_MENU
tap 159 200
wait-state GAME_RUNNING
answer right
quit
EOF
    # Each snapshot marks a point between two saves: there strace holds the program, and there a
    # region of the trace begins.
    cat > "$work/session.txt" << 'EOF'
wait-state MAIN_MENU
expect test-right 1
expect no-test-running false
tap 159 200
wait-state GAME_RUNNING
expect test-right 0
snapshot mark-0.png
answer wrong
wait-state GAME_RUNNING
snapshot mark-1.png
answer wrong
wait-state GAME_RUNNING
snapshot mark-2.png
answer wrong
wait-state GAME_RUNNING
snapshot mark-3.png
quit
EOF
    cat > "$work/check.txt" << 'EOF'
wait-state MAIN_MENU
expect test-right 0
expect no-test-running false
expect test-wrong 3
quit
EOF
    cat > "$work/play-one.txt" << 'EOF'
wait-state MAIN_MENU
tap 159 200
wait-state GAME_RUNNING
answer wrong
wait-state GAME_RUNNING
quit
EOF
    mkdir "$work/first-session"
    run "$work/first-session/data" "$work/seed.txt" > /dev/null 2> "$work/first-session/err" ||
        { cat "$work/first-session/err"; exit 1; }
    mv "$work/first-session/data" "$work/seed"
    # The session traced whole and ended normally: the calls to kill at.
    mkdir "$work/reference"
    cp -a "$work/seed" "$work/reference/data"
    run "$work/reference/data" "$work/session.txt" -y -o "$work/reference/trace" -e trace=%file,%desc \
        > "$work/reference/out" 2> "$work/reference/err" || { cat "$work/reference/err"; exit 1; }
    changing_calls "$work/reference/trace" "$work/reference/data" "$work/reference/paths" > "$work/calls"
    [ -s "$work/calls" ] || { echo "the session's trace shows no call changing the data folder"; exit 1; }
    cat "$work/calls"
    exit 0
fi

[ -s "$work/calls" ] || { echo "no reference in $work: run the part 'reference' first"; exit 1; }
results=$work/$part
rm -rf "$results"
mkdir -p "$results/lines"
case $part in
    kills-[123])
        region=${part#kills-}
        index=0
        while read -r in call count reach named; do
            index=$((index + 1))
            [ "$in" -eq "$region" ] || { [ "$region" -eq 3 ] && [ "$in" -eq 4 ]; } || continue
            if [ "$reach" = alone ]; then
                start_job kill_at "$index" "$in" "$call" "$count" "$named" > "$results/lines/$index"
            else
                echo "kill $index, at $call #$count ($named): not placed, another thread's call comes first" \
                    > "$results/lines/$index"
            fi
        done < "$work/calls"
        if [ "$region" -eq 3 ]; then
            mkdir "$results/end"
            cp -a "$work/reference/data" "$results/end/data"
            {
                left=$(beside "$results/end/data")
                if [ -n "$left" ]; then echo "FAIL the session's normal end: beside the store: $left"; fi
                check_starts "the session's normal end" "$results/end/data" S3
            } > "$results/lines/999" &
        fi
        wait
        ;;
    deletions)
        for save in 1 2 3; do
            start_job delete_before "$save" rs_1 > "$results/lines/$save"
            start_job delete_before "$save" folder > "$results/lines/$((save + 3))"
        done
        # The folder deleted between two sessions (whatever a kill left in it), then an answer played.
        mkdir "$results/gone"
        status=0
        run "$results/gone/data" "$work/play-one.txt" > /dev/null 2> "$results/gone/err" || status=$?
        {
            what="the folder deleted between sessions, then one answer"
            if [ "$status" -ne 0 ]; then echo "FAIL $what: exit $status"; fi
            left=$(beside "$results/gone/data")
            if [ -n "$left" ]; then echo "FAIL $what: beside the store: $left"; fi
            state=$(shown "$results/gone/data")
            if [ "$state" = S1 ]; then
                echo "$what: kept"
            else
                echo "FAIL $what: $state shown, the answer lost"
            fi
        } > "$results/lines/7"
        wait
        ;;
    *)
        echo "PART is reference, kills-1, kills-2, kills-3 or deletions, not '$part'"
        exit 64
        ;;
esac
report
