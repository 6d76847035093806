#!/bin/sh
# Every exit status the README names is named by --help too. Usage: help-exit-statuses.sh QUILL README
quill=$1 readme=$2
# The README's paragraph of exit statuses: "Exit status: 0 after ..., 1 when ..., ..., 64 for ...".
named=$(sed -n '/Exit status: 0/,/64 for a bad flag/p' "$readme" | tr '\n' ' ' |
    sed 's/.*Exit status: //' | grep -oE '(^|, )[0-9]+ (after|when|for|on)' | grep -oE '[0-9]+')
[ -n "$named" ] || { echo "FAIL the README names no exit status"; exit 1; }
help=$("$quill" --help | sed -n '/^Exit status:/,/^$/p' | tr '\n' ' ' | tr -s ' ' | sed -n 's/.*Exit status: //p')
failures=0
for status in $named; do
    case " $help" in
        *" $status "* | *";$status "*) ;;
        *)
            echo "FAIL --help does not name exit status $status: $help"
            failures=$((failures + 1))
            ;;
    esac
done
echo "README names: $(echo $named)"
[ $failures -eq 0 ]
