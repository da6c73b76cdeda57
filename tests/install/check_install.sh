#!/usr/bin/env bash
# The install and the Debian package. Builds the package as scripts/package.sh does, installs
# the same build into a temporary prefix and checks that it holds the program, the menu
# entry, the icon at every theme size, the software-centre entry, the manual page and the
# documents, and that the desktop's validators accept them; then checks the package's file
# list and fields, and runs lintian on it. Usage: tests/install/check_install.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${1:-build-package}
bash scripts/package.sh "$build_dir"
package=$(ls "$build_dir"/vorlent_*.deb)

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null

passed=0
failed=0
# Runs the command quietly; reports what it checked when it fails, and its output.
check() {
    local what=$1 output
    shift
    if output=$("$@" 2>&1); then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $what"
        [ -n "$output" ] && echo "$output"
    fi
    return 0
}

icon_sizes=(16 22 24 32 48 64 128 256)
desktop_entry=share/applications/vorlent.desktop
metainfo=share/metainfo/org.vorlent.Vorlent.metainfo.xml
manual=share/man/man1/vorlent.1.gz
installed=(bin/vorlent "$desktop_entry" "$metainfo" "$manual"
    share/icons/hicolor/scalable/apps/vorlent.svg share/doc/vorlent/vorlent.html
    share/doc/vorlent/copyright share/doc/vorlent/changelog.gz)
for size in "${icon_sizes[@]}"; do
    installed+=("share/icons/hicolor/${size}x$size/apps/vorlent.png")
done

for file in "${installed[@]}"; do
    check "the install holds $file" test -s "$prefix/$file"
done
check "the installed program can be run" test -x "$prefix/bin/vorlent"
for size in "${icon_sizes[@]}"; do
    icon=$prefix/share/icons/hicolor/${size}x$size/apps/vorlent.png
    check "the ${size}x$size icon is $size pixels square" \
        grep -q "PNG image data, $size x $size," <(file -b "$icon")
done
check "the scalable icon is an SVG picture" \
    grep -q "SVG" <(file -b "$prefix/share/icons/hicolor/scalable/apps/vorlent.svg")

check "desktop-file-validate accepts the menu entry" desktop-file-validate "$prefix/$desktop_entry"
check "the menu entry starts the program" grep -qx "Exec=vorlent" "$prefix/$desktop_entry"
check "the menu entry shows the theme icon" grep -qx "Icon=vorlent" "$prefix/$desktop_entry"
check "the menu entry is a disk usage analyser" \
    grep -qx "GenericName=Disk Usage Analyzer" "$prefix/$desktop_entry"
check "the menu entry files the program under System and Filesystem" \
    grep -qxE "Categories=(.*;)?System;(.*;)?Filesystem;(.*;)?" "$prefix/$desktop_entry"

check "appstreamcli accepts the software-centre entry" \
    appstreamcli validate --no-net "$prefix/$metainfo"
check "the software-centre entry launches the menu entry" \
    grep -q '<launchable type="desktop-id">vorlent.desktop</launchable>' "$prefix/$metainfo"
check "the software-centre entry shows a screenshot" \
    grep -qE '<image>https://[^<]+\.png</image>' "$prefix/$metainfo"

# What man itself reports while it formats the page (bad requests, lines it cannot set).
manual_warnings() {
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$1" \
        2>&1 >/dev/null
}
check "the manual page formats without warnings" test -z "$(manual_warnings "$prefix/$manual")"
for option in --report --folders --top20 --help --version; do
    check "the manual page describes $option" \
        grep -qF -- "${option//-/\\-}" <(zcat "$prefix/$manual")
done

contents=$(dpkg-deb -c "$package")
for file in usr/bin/vorlent "usr/$desktop_entry" usr/share/icons/hicolor/48x48/apps/vorlent.png \
    usr/share/icons/hicolor/scalable/apps/vorlent.svg "usr/$metainfo" "usr/$manual"; do
    check "the package holds /$file" grep -q " \./$file\$" <<<"$contents"
done
field() { dpkg-deb -f "$package" "$1"; }
check "the package is filed under utils" test "$(field Section)" = utils
check "the package names its maintainer" \
    grep -qE '^.+ <[^@ ]+@[^@ ]+\.[^@ ]+>$' <<<"$(field Maintainer)"
check "the package depends on the Qt libraries the program links" \
    grep -q "libqt6widgets6" <<<"$(field Depends)"
check "the package describes the program beyond its summary" \
    test "$(field Description | wc -l)" -gt 2
check "lintian finds no error in the package" lintian --fail-on error "$package"

echo "install and package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
