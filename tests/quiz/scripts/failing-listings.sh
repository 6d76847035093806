#!/bin/sh
# The program itself on a data directory whose listings fail, the failure injected into the system calls
# by strace, below every seam of the program: getdents64 (what readdir reads with) answering EIO from its
# first or second call on (the start's first listing, or its end), a new test begun and answered. The
# program says the progress could not be read and writes no store, and the next start, free of the
# fault, finds the seeded progress.
#   failing-listings.sh QUILL BUNDLE WORK
set -e
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
quill=$(absolute "$1") bundle=$(absolute "$2") work=$(absolute "$3")
here=$(cd "$(dirname "$0")" && pwd)
command -v strace > /dev/null || { echo "strace is not installed"; exit 77; }
sh "$here/play-through.sh" --seed-level 28 "$quill" "$bundle" "$work" 1 "$here/menu-at-28.txt"
cp "$work/data/rs_1" "$work/rs_1.seeded"
run() { "$quill" --headless --bundle "$bundle" --data "$work/data" --scale 1 --timeout-ms 30000 --script "$@"; }
for from in 1 2; do
    status=0
    # LeakSanitizer cannot run under ptrace.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq -o /dev/null -e trace=getdents64 -e inject=getdents64:error=EIO:when=$from+ \
        "$quill" --headless --bundle "$bundle" --data "$work/data" --scale 1 --timeout-ms 30000 \
        --script "$here/answer-one.txt" > "$work/out" 2> "$work/err" || status=$?
    if [ "$status" -ne 0 ]; then echo "listings failing from call $from: exit $status"; cat "$work/err"; exit 1; fi
    names=$(cd "$work/data" && ls -A | grep -v '^\.' | tr '\n' ' ')
    if [ "$names" != "rs_1 " ]; then echo "listings failing from call $from left: $names"; cat "$work/err"; exit 1; fi
    if ! cmp -s "$work/data/rs_1" "$work/rs_1.seeded"; then
        # Written only after a reading of it: then the next start must still find it.
        grep -q "could not be read" "$work/err" && { echo "held, yet written over"; exit 1; }
    fi
    run "$here/menu-at-28.txt" > /dev/null
    echo "listings failing from call $from: $(grep -c . "$work/err") lines said"
done
