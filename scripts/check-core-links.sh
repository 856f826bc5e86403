#!/usr/bin/env bash
# Fails when one of the given programs links a GUI library of Qt. Run by ctest on stumpex-cli and
# on the test runners of the core libraries: a core library that gains a link to Qt Widgets or
# Gui shows up in its runner.
set -euo pipefail
status=0
for program in "$@"; do
  gui=$(ldd "$program" | grep -oE 'libQt6(Widgets|Gui|DBus|OpenGL|PrintSupport)[^ ]*' | sort -u | tr '\n' ' ' || true)
  if [ -n "$gui" ]; then
    echo "$(basename "$program") links GUI libraries: $gui"
    status=1
  else
    echo "$(basename "$program"): Qt Core only"
  fi
done
exit $status
