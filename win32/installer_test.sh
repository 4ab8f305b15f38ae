#!/usr/bin/env bash
# installer_test.sh BUILD_DIR: makes the Windows packages, installs the
# installer silently into a fresh Wine prefix, checks the installed files,
# the Start-menu shortcut and the uninstall entry, starts the program
# through the shortcut (which starts it in the book's folder) under Xvfb and
# checks that the 450 x 479 entry window comes up with no error box, then
# uninstalls silently and checks that nothing is left.
set -euo pipefail
build=$(cd "$1" && pwd)
"$(dirname "${BASH_SOURCE[0]}")/package.sh" "$build" >/dev/null
installer=$(ls "$build"/packages/nivara-*-setup.exe)

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
# The program runs as a user's would: no host Qt settings, no DLL path.
unset WINEPATH QT_QPA_PLATFORM WINEQT_QPA_PLATFORM
cleanup() { wineserver -k 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "$*"; exit 1; }

wineboot -i >/dev/null 2>&1
wineserver -w
# What a fresh prefix holds, to compare with what the uninstaller leaves.
snapshot() { (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -print | sort); }
before=$(snapshot)

wine "$installer" /S
wineserver -w
program_dir="$WINEPREFIX/drive_c/Program Files/Nivara"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/نیوارا (Nivara).lnk"
for expected in nivara.exe nivara-jet2sqlite.exe namaz.mdb uninstall.exe Qt6Core.dll sqlite3.dll \
                platforms/qwindows.dll sqldrivers/qsqlite.dll translations/qtbase_fa.qm; do
  [ -f "$program_dir/$expected" ] || fail "not installed: $expected"
done
[ -f "$shortcut" ] || fail "no Start-menu shortcut: $shortcut"
# The shortcut names the installed program and, as its working folder, the
# folder that holds the book.
strings -el "$shortcut" | grep -qx 'C:\\Program Files\\Nivara' || fail "the shortcut's working folder is not the program folder"
grep -q 'Uninstall\\\\Nivara' "$WINEPREFIX/system.reg" || fail "no uninstall entry"

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  shortcut=$1
  fail() { echo "$*"; exit 1; }
  # The windows of the program that are on the screen, as "ID SIZE".
  shown() {
    xwininfo -root -tree 2>/dev/null | sed -n "s/^ *\(0x[0-9a-f]*\) .*(\"nivara.exe\" \"nivara.exe\")  \([0-9]*x[0-9]*\)+.*/\1 \2/p" |
      while read -r id size; do
        xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable" && echo "$id $size"
      done
  }
  wine start /unix "$shortcut"
  for _ in $(seq 120); do
    sleep 0.5
    windows=$(shown)
    if grep -q " 450x479$" <<<"$windows"; then
      others=$(grep -v " 450x479$" <<<"$windows" || true)
      [ -z "$others" ] || fail "beside the entry window: $others"
      echo "the entry window came up from the shortcut"
      exit 0
    fi
  done
  fail "no entry window appeared; on the screen: $windows"' _ "$shortcut" 2>/dev/null
wineserver -k
wineserver -w

wine "C:\\Program Files\\Nivara\\uninstall.exe" /S
# The uninstaller runs on from a copy of itself in the temporary folder.
sleep 2
wineserver -w
[ ! -e "$program_dir" ] || fail "left behind: $(cd "$program_dir" && find .)"
[ ! -e "$shortcut" ] || fail "the shortcut is left behind"
! grep -q 'Uninstall\\\\Nivara' "$WINEPREFIX/system.reg" || fail "the uninstall entry is left behind"
left=$(comm -13 <(echo "$before") <(snapshot) | grep -v '^./users/[^/]*/Temp' || true)
[ -z "$left" ] || fail "left behind: $left"
echo "installed, started and uninstalled with nothing left"
