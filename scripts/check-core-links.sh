#!/usr/bin/env bash
# Fails when a program links a GUI library of Qt it has no business with. Run by ctest on
# stumpex-cli and on the test runners of the core libraries: a core library that gains a link to
# Qt Widgets or Gui shows up in its runner.
#
#   check-core-links.sh [--gui PROGRAM]... PROGRAM...
#
# A plain PROGRAM links Qt Core only: no Qt Gui, Widgets, DBus, OpenGL or PrintSupport, directly or
# through another library.
#
# A program after --gui (stumpex-cli-report, which sets text in fonts and writes PDF) may
# link Qt Gui, but never Widgets, OpenGL or PrintSupport, and it does not link Qt DBus itself.
# Qt DBus may still show up among its libraries only because libQt6Gui needs it (Qt Gui on Linux
# is built with D-Bus for the platform theme and accessibility); that is checked against
# libQt6Gui's own list, so a direct link to Qt DBus or one through any other library still fails.
set -euo pipefail

qt_libraries() { # the Qt GUI-side libraries in a list of names, one per line
  grep -oE 'libQt6(Widgets|Gui|DBus|OpenGL|PrintSupport)[^ ]*' | sed -E 's/\.so.*$//' | sort -u || true
}

direct_needs() { # the libraries a binary names itself
  readelf -d "$1" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p'
}

status=0
fail() {
  echo "$1"
  status=1
}

check_core() {
  local program=$1 found
  found=$(ldd "$program" | qt_libraries | tr '\n' ' ')
  if [ -n "$found" ]; then
    fail "$(basename "$program") links GUI libraries: $found"
  else
    echo "$(basename "$program"): Qt Core only"
  fi
}

check_gui() {
  local program=$1 name direct all gui_path gui_needs bad=""
  name=$(basename "$program")
  direct=$(direct_needs "$program" | qt_libraries)
  all=$(ldd "$program" | qt_libraries)
  for library in $direct; do
    [ "$library" = libQt6Gui ] || bad+="$library (linked directly) "
  done
  gui_path=$(ldd "$program" | sed -nE 's/^\s*libQt6Gui\.so[^ ]* => (\S+).*/\1/p' | head -n 1)
  gui_needs=""
  [ -n "$gui_path" ] && gui_needs=$(direct_needs "$gui_path" | qt_libraries)
  for library in $all; do
    case $library in
      libQt6Gui) ;;
      libQt6DBus)
        grep -qx libQt6DBus <<<"$gui_needs" || bad+="libQt6DBus (not through Qt Gui) " ;;
      *) bad+="$library " ;;
    esac
  done
  if [ -n "$bad" ]; then
    fail "$name links GUI libraries beyond Qt Gui: $bad"
  else
    echo "$name: Qt Core and Qt Gui, no Widgets$(grep -qx libQt6DBus <<<"$all" && echo '; Qt DBus only as a need of libQt6Gui')"
  fi
}

while [ $# -gt 0 ]; do
  case $1 in
    --gui)
      check_gui "$2"
      shift 2 ;;
    *)
      check_core "$1"
      shift ;;
  esac
done
exit $status
