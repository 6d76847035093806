#!/bin/sh
# The program refusing to start, as a user sees it: for each case the exit status and the one line on
# stderr that says why. Usage: start-up-failures.sh QUILL BUNDLE WORK_DIR
quill=$1 bundle=$2 work=$3
rm -rf "$work" && mkdir -p "$work" || exit 1
failures=0

# check NAME STATUS TEXT -- COMMAND...: COMMAND exits with STATUS and writes exactly one line to stderr,
# which holds TEXT. timeout only catches a program that starts when it should not. The checks run side by
# side, each in a folder of its own ($case, made by case_dir; its data folder is $case/data), and are
# judged at the end: one after another, a loaded machine takes many seconds to start the sanitizer build
# each time.
cases=0
case_dir() {
    cases=$((cases + 1))
    case="$work/case-$cases"
    mkdir -p "$case"
}
check() {
    name=$1 status=$2 text=$3
    shift 4
    (
        timeout 120 "$@" >"$case/out" 2>"$case/err"
        got=$?
        lines=$(wc -l <"$case/err")
        if [ "$got" -ne "$status" ] || [ "$lines" -ne 1 ] || ! grep -qF -- "$text" "$case/err"; then
            echo "FAIL $name: exit $got (want $status), $lines lines on stderr (want 1 holding '$text'):"
            cat "$case/err"
        fi
    ) >"$case/verdict" 2>&1 &
}

# A copy of the bundle in the case's folder ($case/bundle) with one file damaged by the command given.
damaged() {
    cp -r "$bundle" "$case/bundle" && (cd "$case/bundle" && sh -c "$1")
}

case_dir
check "bundle is a device" 3 "the bundle directory /dev/null is not a directory" -- \
    "$quill" --headless --bundle /dev/null --data "$case/data"
case_dir
check "bundle missing" 3 "the bundle directory $work/none does not exist" -- \
    "$quill" --headless --bundle "$work/none" --data "$case/data"
# A file where the data folder, or a folder above it, should be: the line names the path.
printf 'a file' >"$work/in-the-way"
case_dir
check "data folder a file" 3 "quill: $work/in-the-way is not a directory" -- \
    "$quill" --headless --bundle "$bundle" --data "$work/in-the-way"
case_dir
check "data folder below a file" 3 "quill: cannot create $work/in-the-way/data: Not a directory" -- \
    "$quill" --headless --bundle "$bundle" --data "$work/in-the-way/data"

# The quiz refusing its bundle says so on the program's own stderr, in the player's words.
cannot="quill: The quiz cannot start:"
case_dir
damaged 'dd if=/dev/zero of=pk0 bs=64 count=1 conv=notrunc 2>/dev/null'
check "thresholds zeroed" 4 "$cannot pk0 is damaged: level threshold 0 is 0, not positive and rising" -- \
    "$quill" --headless --bundle "$case/bundle" --data "$case/data"
case_dir
damaged 'printf "\377\377\377\377\000\000\000\001" | dd of=pk0 conv=notrunc 2>/dev/null'
check "thresholds negative" 4 "$cannot pk0 is damaged: level threshold 0 is -1" -- \
    "$quill" --headless --bundle "$case/bundle" --data "$case/data"
case_dir
damaged 'printf "\000\000\000\011\000\000\000\010" | dd of=pk0 conv=notrunc 2>/dev/null'
check "thresholds falling" 4 "$cannot pk0 is damaged: level threshold 1 is 8" -- \
    "$quill" --headless --bundle "$case/bundle" --data "$case/data"
case_dir
damaged 'truncate -s 1000 pk0'
check "pack cut short" 4 "$cannot pk0 is damaged: 1000 bytes, block 0 needs" -- \
    "$quill" --headless --bundle "$case/bundle" --data "$case/data"
# In a window too (SDL's offscreen driver, asked for by name; with no display behind it the message
# box cannot be shown, and stderr's line stands). The driver's GL libraries keep what they allocate
# until the process ends: the leak check is the headless runs'.
cut_short="$case/bundle"
case_dir
check "pack cut short, in a window" 4 "$cannot pk0 is damaged: 1000 bytes, block 0 needs" -- \
    env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen XDG_RUNTIME_DIR="$case" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "$quill" --scale 1 --bundle "$cut_short" --data "$case/data"
case_dir
damaged 'rm topics.dat'
check "topics missing" 4 "$cannot \"topics.dat\" is missing or unreadable" -- \
    "$quill" --headless --bundle "$case/bundle" --data "$case/data"

# Without a display, a window is not opened in one of SDL's invisible drivers.
case_dir
check "no display" 3 "no display available (SDL found only its offscreen driver); run with --headless" -- \
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$case" \
    "$quill" --bundle "$bundle" --data "$case/data"

# A second copy on the data directory of a running one.
"$quill" --headless --bundle "$bundle" --data "$work/shared" 2>"$work/first-err" &
first=$!
tries=0
while [ ! -d "$work/shared" ] || flock -n "$work/shared" true; do
    tries=$((tries + 1))
    if [ $tries -gt 2400 ]; then echo "FAIL the first copy never locked its data directory"; exit 1; fi
    sleep 0.1
done
case_dir
check "second copy" 3 "the data directory $work/shared is in use by another quill" -- \
    "$quill" --headless --bundle "$bundle" --data "$work/shared"
# The first copy is ended once the second has been refused.
wait $!
kill -TERM $first
wait $first
status=$?
if [ $status -ne 0 ]; then
    echo "FAIL the first copy ended with $status after SIGTERM"
    cat "$work/first-err"
    failures=$((failures + 1))
fi

wait
for verdict in "$work"/case-*/verdict; do
    if [ -s "$verdict" ]; then
        cat "$verdict"
        failures=$((failures + 1))
    fi
done
[ $failures -eq 0 ]
