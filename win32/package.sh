#!/usr/bin/env bash
# package.sh BUILD_DIR: installs the Windows build into BUILD_DIR/Nivara (the
# program folder) and makes BUILD_DIR/packages/nivara-VERSION-windows-x64.zip
# of it and the installer BUILD_DIR/packages/nivara-VERSION-setup.exe.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "$1" && pwd)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
folder="$build/Nivara"
out="$build/packages"

rm -rf "$folder" "$out"
mkdir -p "$out"
cmake --install "$build" --prefix "$folder" --strip >/dev/null

(cd "$build" && zip -qr9 "$out/nivara-$version-windows-x64.zip" Nivara)

# The installer's file list, and the uninstaller's in reverse: it removes
# what was installed and nothing else.
list="$build/installer-files.nsh"
{
  echo '!macro InstallFiles'
  (cd "$folder" && find . -type d | sort) | while read -r dir; do
    win=${dir#.}; win=${win//\//\\}
    echo "  SetOutPath \"\$INSTDIR$win\""
    (cd "$folder/$dir" && find . -maxdepth 1 -type f | sort) | while read -r file; do
      echo "  File \"$folder/${dir#./}/${file#./}\""
    done
  done
  echo '!macroend'
  echo '!macro RemoveFiles'
  (cd "$folder" && find . -type f | sort) | while read -r file; do
    win=${file#.}; echo "  Delete \"\$INSTDIR${win//\//\\}\""
  done
  (cd "$folder" && find . -mindepth 1 -type d | sort -r) | while read -r dir; do
    win=${dir#.}; echo "  RMDir \"\$INSTDIR${win//\//\\}\""
  done
  echo '!macroend'
} >"$list"

size_kb=$(du -sk "$folder" | cut -f1)
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSIZE_KB="$size_kb" -DFILES="$list" \
  -DOUTFILE="$out/nivara-$version-setup.exe" "$here/nivara.nsi"
echo "Program folder: $folder ($(du -sh "$folder" | cut -f1))"
ls -l "$out"
