#!/usr/bin/env bash
# The real program on a virtual X server: it starts, the start dialog appears, Enter begins a
# scan of a small fixture volume, the main window appears, a double-click on the Duplicates
# page lists the copies of a name in the duplicate files dialog, which deletes the one chosen
# and offers a re-scan, and "Close" ends the process with exit code 0.
# Then the same program with the duplicate search held at the drive's root (HELD_PROGRAM),
# at the screen's own scale and at QT_SCALE_FACTOR=2: while the retrieval waits, the dialog's
# list must be drawn (empty, header included), not left black; once it goes on, the copies
# are listed. The screenshots go to OUTPUT_FOLDER as .xwd and, through XWD_PICTURE, as .png.
# Usage: xvfb_smoke.sh PATH_TO_VORLENT OUTPUT_FOLDER [HELD_PROGRAM XWD_PICTURE]
# Exit code 77 (skipped) when no fixture volume can be mounted or a tool is missing.
set -uo pipefail

program=$(realpath "$1")
output=$2
held_program=${3:+$(realpath "$3")}
xwd_picture=${4:+$(realpath "$4")}
skip=77
default_timeout_seconds=30
timeout_seconds=$default_timeout_seconds

for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed"
        exit $skip
    fi
done
# The program scans the whole volume of its current directory, so the fixture must be a
# volume of its own.
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: mounting the fixture volume needs root"
    exit $skip
fi

work=$(mktemp -d)
fixture=$work/volume
mkdir -p "$fixture"
xvfb_pid=
program_pid=
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    mountpoint -q "$fixture" && umount "$fixture"
    rm -rf "$work"
}
trap cleanup EXIT

if ! mount -t tmpfs -o size=4m vorlent-smoke "$fixture" 2>/dev/null; then
    echo "skipped: cannot mount a tmpfs fixture volume"
    exit $skip
fi
mkdir -p "$fixture/docs/letters" "$fixture/photos"
head -c 3000 /dev/zero >"$fixture/docs/report.txt"
head -c 700 /dev/zero >"$fixture/docs/letters/readme.txt"
head -c 90000 /dev/zero >"$fixture/photos/holiday.jpg"
echo "hello" >"$fixture/readme.txt"

# Waits until the command succeeds; fails after the timeout.
wait_for() {
    local waited=0
    until "$@" >/dev/null 2>&1; do
        sleep 0.2
        waited=$((waited + 1))
        if [ $waited -gt $((timeout_seconds * 5)) ]; then
            return 1
        fi
    done
}

# The server picks a free display itself and tells its number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
if ! wait_for test -s "$work/display"; then
    echo "FAIL: Xvfb did not start"
    cat "$work/xvfb.log"
    exit 1
fi
export DISPLAY=":$(head -n 1 "$work/display")"
unset QT_QPA_PLATFORM

(cd "$fixture" && exec "$program") >"$work/program.log" 2>&1 &
program_pid=$!

# Running, and not merely waiting to be reaped.
is_running() {
    local state
    state=$(ps -o stat= -p "$1")
    [ -n "$state" ] && [ "${state:0:1}" != Z ]
}

find_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
window_shown() { [ -n "$(find_window "$1")" ]; }

# The start dialog carries the program's title, which the task bar shows.
if ! wait_for window_shown "^Hadrin's Vorlent$"; then
    echo "FAIL: the start dialog did not appear"
    cat "$work/program.log"
    exit 1
fi
opener=$(find_window "^Hadrin's Vorlent$")
if command -v xwd >/dev/null; then
    xwd -root -silent >"$output/xvfb_smoke_start_dialog.xwd"
fi
xdotool windowfocus --sync "$opener"
xdotool key Return

if ! wait_for window_shown '^Vorlent - v1\.0$'; then
    echo "FAIL: the main window did not appear"
    cat "$work/program.log"
    exit 1
fi
main_window=$(find_window '^Vorlent - v1\.0$')
# The fixture holds a handful of files: its scan is over long before this.
sleep 1
if command -v xwd >/dev/null; then
    xwd -root -silent >"$output/xvfb_smoke_main_window.xwd"
fi

# The Duplicates page: a double-click on its one row, readme.txt, opens the duplicate files
# dialog, which lists the two copies, the one in the volume's root first.
# On a busy machine a click may reach the window before it has taken up the page; the page
# and the double-click are tried again a few times.
dialog_shown=false
for attempt in 1 2 3 4 5; do
    xdotool mousemove --window "$main_window" 240 47 click 1
    sleep 0.5
    xdotool mousemove --window "$main_window" 40 83 click --repeat 2 --delay 80 1
    timeout_seconds=4
    if wait_for window_shown '^Duplicate Files$'; then
        dialog_shown=true
        break
    fi
done
timeout_seconds=$default_timeout_seconds
if [ "$dialog_shown" != true ]; then
    echo "FAIL: a double-click on the Duplicates page opened no duplicate files dialog"
    cat "$work/program.log"
    exit 1
fi
dialog=$(find_window '^Duplicate Files$')
sleep 1
if command -v xwd >/dev/null; then
    xwd -id "$dialog" -silent >"$output/xvfb_smoke_duplicates.xwd"
fi
# The first row (just below the header) selected, Delete, Yes: exactly that copy goes.
xdotool mousemove --window "$dialog" 30 22 click 1
xdotool mousemove --window "$dialog" 448 33 click 1
if ! wait_for window_shown '^Confirm Delete$'; then
    echo "FAIL: Delete asked no question"
    exit 1
fi
xdotool key alt+y
if ! wait_for bash -c "! test -e '$fixture/readme.txt'"; then
    echo "FAIL: the dialog did not list and delete the copy in the volume's root"
    exit 1
fi
if [ ! -e "$fixture/docs/letters/readme.txt" ]; then
    echo "FAIL: deleting one copy removed the other too"
    exit 1
fi
# Close: the dialog hides and offers a re-scan, which Enter accepts.
xdotool mousemove --window "$dialog" 448 63 click 1
if ! wait_for window_shown '^Drive Information Changed$'; then
    echo "FAIL: Close after a deletion offered no re-scan"
    exit 1
fi
xdotool key Return
if ! wait_for bash -c "$(declare -f find_window); [ -z \"\$(find_window '^Drive Information Changed$')\" ]"; then
    echo "FAIL: the re-scan question stayed"
    exit 1
fi
sleep 1

# "Close", in the main window's client area, and the program's end with exit code 0.
close_and_wait() {
    local window=$1 scale=$2
    xdotool mousemove --window "$window" $((493 * scale)) $((347 * scale)) click 1
    if ! wait_for bash -c "$(declare -f is_running); ! is_running $program_pid"; then
        echo "FAIL: the program did not end after Close"
        return 1
    fi
    wait "$program_pid"
    local exit_code=$?
    program_pid=
    if [ $exit_code -ne 0 ]; then
        echo "FAIL: the program ended with exit code $exit_code"
        cat "$work/program.log"
        return 1
    fi
}
close_and_wait "$main_window" 1 || exit 1
echo "the program started, scanned the fixture volume, deleted one duplicate and ended with exit code 0"

if [ -z "$held_program" ] || [ -z "$xwd_picture" ]; then
    exit 0
fi
if ! command -v xwd >/dev/null; then
    echo "skipped: xwd is not installed for the screenshots of a held retrieval"
    exit $skip
fi

# The screenshot of a window as PNG (and xwd), with the share of black pixels in a part of
# it when one is given; fails when that part is mostly black.
screenshot() {
    local window=$1 name=$2
    shift 2
    xwd -id "$window" -silent >"$output/$name.xwd" || return 1
    XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=offscreen \
        "$xwd_picture" "$output/$name.xwd" "$output/$name.png" "$@" 2>/dev/null
}

# The held program at a scale: the start dialog, the main window after its scan, the dialog
# while its retrieval waits and after it has gone on, and Close.
held_run() {
    local scale=$1 name=xvfb_smoke_scale$1
    local release=$work/release$scale
    rm -f "$release"
    echo "hello" >"$fixture/readme.txt"
    (cd "$fixture" && QT_SCALE_FACTOR=$scale exec "$held_program" "$release") \
        >"$work/program.log" 2>&1 &
    program_pid=$!
    if ! wait_for window_shown "^Hadrin's Vorlent$"; then
        echo "FAIL: the start dialog did not appear (scale $scale)"
        cat "$work/program.log"
        return 1
    fi
    local opener main_window dialog
    opener=$(find_window "^Hadrin's Vorlent$")
    sleep 0.5
    screenshot "$opener" "${name}_start_dialog" >/dev/null || return 1
    xdotool windowfocus --sync "$opener"
    xdotool key Return
    if ! wait_for window_shown '^Vorlent - v1\.0$'; then
        echo "FAIL: the main window did not appear (scale $scale)"
        return 1
    fi
    main_window=$(find_window '^Vorlent - v1\.0$')
    sleep 1
    screenshot "$main_window" "${name}_main_window" >/dev/null || return 1

    local shown=false attempt
    for attempt in 1 2 3 4 5; do
        xdotool mousemove --window "$main_window" $((240 * scale)) $((47 * scale)) click 1
        sleep 0.5
        xdotool mousemove --window "$main_window" $((40 * scale)) $((83 * scale)) \
            click --repeat 2 --delay 80 1
        timeout_seconds=4
        if wait_for window_shown '^Duplicate Files$'; then
            shown=true
            break
        fi
    done
    timeout_seconds=$default_timeout_seconds
    if [ "$shown" != true ]; then
        echo "FAIL: no duplicate files dialog (scale $scale)"
        return 1
    fi
    dialog=$(find_window '^Duplicate Files$')
    # The first double-click after start: the search waits at the root meanwhile.
    sleep 1
    local painted
    if ! painted=$(screenshot "$dialog" "${name}_retrieving" 0 0 $((396 * scale)) \
        $((221 * scale))); then
        echo "FAIL: the dialog's list is not drawn while the retrieval waits (scale $scale): $painted"
        return 1
    fi
    echo "scale $scale, list while retrieving: $painted"
    touch "$release"
    sleep 1
    screenshot "$dialog" "${name}_retrieved" >/dev/null || return 1
    # The dialog's Close hides it (nothing was deleted, so nothing is asked); at scale 2 it
    # would cover the main window's Close.
    xdotool mousemove --window "$dialog" $((448 * scale)) $((63 * scale)) click 1
    if ! wait_for bash -c "$(declare -f find_window); [ -z \"\$(find_window '^Duplicate Files$')\" ]"; then
        echo "FAIL: the dialog's Close did not hide it (scale $scale)"
        return 1
    fi
    close_and_wait "$main_window" "$scale" || return 1
}

# A screen large enough for the windows at twice their size.
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
Xvfb -displayfd 3 -screen 0 2400x1800x24 -nolisten tcp 3>"$work/display2" 2>"$work/xvfb.log" &
xvfb_pid=$!
if ! wait_for test -s "$work/display2"; then
    echo "FAIL: the second Xvfb did not start"
    exit 1
fi
export DISPLAY=":$(head -n 1 "$work/display2")"
held_run 1 || exit 1
held_run 2 || exit 1
echo "a held retrieval showed a drawn, empty list at scale 1 and 2; the screenshots are in $output"
exit 0
