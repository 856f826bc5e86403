#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a temporary root and checks the program there: the
# installed layout, the dependencies dpkg-shlibdeps worked out, the unpacked stumpex-cli finding
# its program folder through its link in bin/ and working on a document (handing `report` over to
# stumpex-cli-report beside it), the desktop entry and the document type.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_BASEDIR=$PWD
build=build-package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSTUMPEX_TESTS=OFF >/dev/null
cmake --build "$build"
rm -f "$build"/stumpex_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/stumpex_*.deb)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg-deb -x "$deb" "$root"

fail() { echo "FAILED: $*" >&2; exit 1; }

echo "== package $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libxlsxwriter4 libhyphen0; do
  grep -q "\b$library\b" <<<"$depends" || fail "the package does not depend on $library"
done
# The report hyphenates by the Russian patterns of the hyphen dictionaries.
grep -q "\bhyphen-ru\b" <<<"$depends" || fail "the package does not depend on hyphen-ru"

echo "== installed layout"
(cd "$root" && find . -mindepth 1 ! -type d | sort | while read -r path; do
  if [ -L "$path" ]; then echo "$path -> $(readlink "$path")"; else echo "$path"; fi
done)
for path in usr/lib/stumpex/Stumpex usr/lib/stumpex/stumpex-cli usr/lib/stumpex/stumpex-cli-report \
  usr/lib/stumpex/Stumpex.default.ini \
  usr/lib/stumpex/TaxesRanks.txt usr/lib/stumpex/SpicesTable.cds usr/lib/stumpex/help/index.html \
  usr/share/applications/stumpex.desktop usr/share/icons/hicolor/scalable/apps/stumpex.svg \
  usr/share/mime/packages/stumpex.xml; do
  [ -f "$root/$path" ] || fail "$path is not in the package"
done
[ -L "$root/usr/bin/stumpex" ] && [ -x "$root/usr/bin/stumpex" ] || fail "usr/bin/stumpex is no link to the program"
[ -L "$root/usr/bin/stumpex-cli" ] && [ -x "$root/usr/bin/stumpex-cli" ] || fail "usr/bin/stumpex-cli is no link"
[ -x "$root/usr/lib/stumpex/stumpex-cli-report" ] || fail "stumpex-cli-report is not executable"
# Only the report program sets text in fonts: stumpex-cli itself stays on Qt Core.
if readelf -d "$root/usr/lib/stumpex/stumpex-cli" | grep -Eq 'NEEDED.*libQt6(Gui|Widgets)'; then
  fail "the installed stumpex-cli links more than Qt Core"
fi

echo "== the unpacked stumpex-cli, through its link in bin/"
export XDG_CONFIG_HOME=$work/config
cli=$root/usr/bin/stumpex-cli
"$cli" files
[ -f "$XDG_CONFIG_HOME/Stumpex/Config/Stumpex.ini" ] || fail "the default settings were not copied on the first start"
cmp -s "$XDG_CONFIG_HOME/Stumpex/Config/Stumpex.ini" "$root/usr/lib/stumpex/Stumpex.default.ini" \
  || fail "the settings file differs from the shipped defaults"
document=tests/fuzz/corpus/StxFile/two-cuts-utf8.stx
"$cli" info "$document"
"$cli" dump "$document" >"$work/dump.json"
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print("dump:", {k: len(v) for k, v in d.items() if isinstance(v, list)})' "$work/dump.json"
for format in csv xls xlsx; do
  "$cli" export "$document" "$work/list.$format"
  [ -s "$work/list.$format" ] || fail "export to .$format wrote nothing"
  echo "export .$format: $(stat -c %s "$work/list.$format") bytes"
done

# `report` is handed over to stumpex-cli-report in the program folder, found through the link too.
mkdir -m 700 "$work/runtime"
env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/runtime" "$cli" report "$document" "$work/report.pdf"
[ "$(head -c 5 "$work/report.pdf")" = "%PDF-" ] || fail "report wrote no PDF"
pages=$(pdfinfo "$work/report.pdf" | awk '/^Pages:/ {print $2}')
[ "${pages:-0}" -ge 2 ] || fail "the report of two cuts has ${pages:-no} pages"
report_text=$(pdftotext "$work/report.pdf" -)
for words in 'РАСЧЕТ' 'ИТОГО:' 'Расчет выполнил'; do
  grep -q "$words" <<<"$report_text" || fail "the report's PDF lacks «$words»"
done
echo "report .pdf: $pages pages, $(stat -c %s "$work/report.pdf") bytes"

echo "== desktop entry"
desktop-file-validate "$root/usr/share/applications/stumpex.desktop"
grep -qx 'Name=Таксомер' "$root/usr/share/applications/stumpex.desktop" || fail "the desktop entry has no Russian name"
echo "desktop-file-validate: no complaints"

echo "== document type"
mime=$work/mime
mkdir -p "$mime/packages"
cp "$root/usr/share/mime/packages/stumpex.xml" "$mime/packages/"
XDG_DATA_DIRS=$work update-mime-database "$mime"
[ -f "$mime/application/x-stumpex-document.xml" ] || fail "update-mime-database did not take the document type"
grep -q 'STX1' "$mime/magic" || fail "the magic of the document type is missing"
grep -q 'x-stumpex-document:\*\.stx' "$mime/globs" || fail "the pattern *.stx is missing"
echo "application/x-stumpex-document: magic STX1 at 0, glob *.stx"

echo "package test passed"
