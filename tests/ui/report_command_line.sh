#!/usr/bin/env bash
# The real program's command line, without any display: it scans a fixture directory and
# writes the report byte for byte as the save dialog would, and a report that cannot be
# written ends it with a non-zero exit code and the error box's message on standard error; a
# fifo gets the whole report through one open, and a directory on a file system without a
# drive letter is refused.
# Usage: report_command_line.sh PATH_TO_VORLENT
set -uo pipefail

program=$(realpath "$1")
work=$(mktemp -d /tmp/vorlent-command-line-XXXXXX)
trap 'rm -rf "$work"' EXIT

fixture=$work/fixture
mkdir -p "$fixture/docs/letters" "$fixture/photos"
head -c 3000 /dev/zero >"$fixture/docs/report.txt"
head -c 700 /dev/zero >"$fixture/docs/letters/readme.txt"
head -c 90000 /dev/zero >"$fixture/photos/holiday.jpg"
printf 'hello\n' >"$fixture/readme.txt"

# No display of any kind: the command line must not need one.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@"; }
fail() {
    echo "FAIL: $*"
    exit 1
}

run --report "$work/report.txt" "$fixture" 2>"$work/err.txt" || fail "exit code $? for the fixture"
[ -s "$work/err.txt" ] && fail "unexpected output on standard error: $(cat "$work/err.txt")"

# The fixture lies on the volume whose drive letter the header names; its captions name it by
# its path below that volume's mount point.
letter=$(sed -n 's/^Top 20 - Largest Files on \([a-z]\):\r$/\1/p' "$work/report.txt")
[ -n "$letter" ] || fail "no Top 20 header in $(cat -A "$work/report.txt")"
mount_point=$(stat -c %m "$fixture")
below=${fixture#"${mount_point%/}"}
place="${letter^^}:${below//\//\\}"

printf '%s\r\n' \
    "$place - 91.5 kb" \
    $'\t'"photos - 87.9 kb" \
    $'\t'"docs - 3.6 kb" \
    $'\t\t'"letters - 700 b" \
    "" \
    "Top 20 - Largest Files on $letter:" \
    "" \
    "     87.9 kb - $place\\photos\\holiday.jpg" \
    "      2.9 kb - $place\\docs\\report.txt" \
    "       700 b - $place\\docs\\letters\\readme.txt" \
    "         6 b - $place\\readme.txt" >"$work/expected.txt"
cmp "$work/expected.txt" "$work/report.txt" ||
    fail "the report differs: $(diff <(cat -A "$work/expected.txt") <(cat -A "$work/report.txt"))"

run --report "$work/missing/report.txt" "$fixture" 2>"$work/err.txt"
code=$?
[ $code -ne 0 ] || fail "a report into a missing folder ended with exit code 0"
expected_err="vorlent: Cannot create file $work/missing/report.txt."
[ "$(cat "$work/err.txt")" = "$expected_err" ] || fail "message: $(cat "$work/err.txt")"

run --report "$work/x.txt" --no-such-option 2>"$work/err.txt"
[ $? -eq 2 ] || fail "a wrong option did not end with exit code 2"
grep -q "^vorlent: unknown option --no-such-option$" "$work/err.txt" || fail "$(cat "$work/err.txt")"

# A fifo's reader gets both sections before the end (the writer would wait for ever for a
# second reader, so it gets a time limit).
mkfifo "$work/fifo"
cat "$work/fifo" >"$work/from-fifo.txt" &
reader=$!
timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" \
    --report "$work/fifo" "$fixture" 2>"$work/err.txt" || fail "exit code $? writing into a fifo"
wait $reader
cmp "$work/expected.txt" "$work/from-fifo.txt" ||
    fail "the fifo's reader got: $(cat -A "$work/from-fifo.txt")"

# The machine's own file systems without a letter, below drive c's root.
for directory in /proc/self /sys/kernel /dev; do
    [ -d "$directory" ] || continue
    run --report "$work/none.txt" "$directory" 2>"$work/err.txt"
    code=$?
    [ $code -eq 2 ] || fail "exit code $code for $directory"
    [ "$(cat "$work/err.txt")" = "vorlent: $directory lies on no drive" ] ||
        fail "message for $directory: $(cat "$work/err.txt")"
done
[ -e "$work/none.txt" ] && fail "a report was written of a directory on no drive"

run --version | grep -qx "vorlent 1.0" || fail "--version"
run --help | grep -q "^Usage: vorlent --report FILE" || fail "--help"

echo "the command line wrote the fixture's report without a display and named its failures"
exit 0
