#!/usr/bin/env bash
# commandline_test.sh PROGRAM BOOK_DIR [RUNNER]: the reader takes no command
# line. Started with Qt's own options on its command line (another platform,
# another geometry, another title, mirrored), it still comes up on the X
# display with its entry window as it always is; an environment variable Qt
# reads (here the scale factor) still works.
# Without a RUNNER the program runs on Qt's X platform under an Xvfb of its
# own. With one (Wine, for the Windows build) it runs through it on the
# Windows platform, whose windows Wine puts on the X display the tests
# already run in.
set -euo pipefail
program=$1
book_dir=$2
runner=${3:-}

if [ -z "$runner" ] && [ -z "${NIVARA_OWN_XVFB:-}" ]; then
  exec env NIVARA_OWN_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
platform=xcb
[ -z "$runner" ] || platform=windows

cd "$book_dir"
QT_QPA_PLATFORM=$platform QT_SCALE_FACTOR=2 QT_FONT_DPI=96 $runner "$program" \
  -platform offscreen -qwindowgeometry 100x100+5+5 -qwindowtitle Wrong -reverse -style windows \
  >/dev/null 2>&1 & reader=$!
for _ in $(seq 480); do
  sleep 0.25
  kill -0 $reader 2>/dev/null || { echo "the program ended early"; exit 1; }
  windows=$(xwininfo -root -tree 2>/dev/null || true)
  # The entry window, 450 x 479 at twice the scale.
  if grep -q "900x958+" <<<"$windows"; then
    if grep -q "Wrong" <<<"$windows"; then
      kill $reader; echo "a window took the title from the command line"; echo "$windows"; exit 1
    fi
    kill $reader; echo "the entry window came up as always, at the scale the environment asked for"; exit 0
  fi
done
kill $reader; echo "no entry window of 900x958 appeared"; echo "$windows"; exit 1
