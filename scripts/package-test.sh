#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian (when installed; an error fails), unpacks it into
# a temporary root and checks the program there: the installed layout, the dependencies
# dpkg-shlibdeps worked out, the hardening of the programs, the unpacked stumpex-cli finding its
# program folder through its link in bin/ and working on a document (handing `report` over to
# stumpex-cli-report beside it), a rate table added by a user who cannot write the program folder,
# the manners of stumpex on the command line, the desktop entry and the document type.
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

echo "== lintian"
if command -v lintian >/dev/null; then
  # Errors fail the test; warnings are shown. Run as root, lintian only says it would rather not be.
  lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v '^running with root privileges' || true)
  if [ -n "$lintian_out" ]; then echo "$lintian_out"; else echo "lintian: no errors, no warnings"; fi
  if grep -q '^E: ' <<<"$lintian_out"; then fail "lintian reports errors"; fi
else
  echo "lintian is not installed: skipped"
fi

echo "== package $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 zlib1g libhyphen0; do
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
  usr/share/mime/packages/stumpex.xml usr/share/man/man1/stumpex.1.gz usr/share/man/man1/stumpex-cli.1.gz \
  usr/share/doc/stumpex/copyright usr/share/doc/stumpex/changelog.gz; do
  [ -f "$root/$path" ] || fail "$path is not in the package"
done
[ -L "$root/usr/bin/stumpex" ] && [ -x "$root/usr/bin/stumpex" ] || fail "usr/bin/stumpex is no link to the program"
[ -L "$root/usr/bin/stumpex-cli" ] && [ -x "$root/usr/bin/stumpex-cli" ] || fail "usr/bin/stumpex-cli is no link"
[ -x "$root/usr/lib/stumpex/stumpex-cli-report" ] || fail "stumpex-cli-report is not executable"
# Only the report program sets text in fonts: stumpex-cli itself stays on Qt Core.
if readelf -d "$root/usr/lib/stumpex/stumpex-cli" | grep -Eq 'NEEDED.*libQt6(Gui|Widgets)'; then
  fail "the installed stumpex-cli links more than Qt Core"
fi
# Full RELRO and bind now in every program of the package.
for program in Stumpex stumpex-cli stumpex-cli-report; do
  readelf -lW "$root/usr/lib/stumpex/$program" | grep -q GNU_RELRO || fail "$program has no RELRO"
  readelf -dW "$root/usr/lib/stumpex/$program" | grep -Eq 'BIND_NOW|FLAGS.*NOW' || fail "$program is not bound now"
done
installed=$(dpkg-deb -f "$deb" Installed-Size)
counted=$(cd "$root" && find . -mindepth 1 \( -type f -printf '%s\n' \) -o \( ! -type f -printf '1024\n' \) \
  | awk '{ kib += int(($1 + 1023) / 1024) } END { print kib }')
[ "$installed" = "$counted" ] || fail "Installed-Size is $installed KiB, the files take $counted KiB"
echo "Installed-Size: $installed KiB, as the files count"

echo "== the unpacked stumpex-cli, through its link in bin/"
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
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

echo "== a user who cannot write the program folder adds a rate table"
# The program folder is made read-only; run as root, the commands run as nobody, for whom the
# rights hold.
chmod -R a-w "$root/usr/lib/stumpex"
chmod 755 "$work" "$work/root"
user=$work/user
mkdir -p "$user/config" "$user/data"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody:nogroup "$user"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
run_user() {
  env -u QT_QPA_PLATFORM HOME="$user" XDG_CONFIG_HOME="$user/config" XDG_DATA_HOME="$user/data" "${as_user[@]}" "$@"
}
if run_user touch "$root/usr/lib/stumpex/written" 2>/dev/null; then fail "the user can write the program folder"; fi
before=$(cd "$root/usr/lib/stumpex" && find . -type f -exec md5sum {} + | sort)
table=$user/Taxes2026.txt
cp "$root/usr/lib/stumpex/Taxes/Taxes2025.txt" "$table"
if [ "$(id -u)" -eq 0 ]; then chown nobody:nogroup "$table"; fi
run_user "$cli" taxes check "$table"
run_user "$cli" taxes add "$table"
[ -f "$user/data/Stumpex/Taxes/Taxes2026.txt" ] || fail "taxes add did not copy the table into the user's folder"
files_out=$(run_user "$cli" files)
echo "$files_out"
grep -Eq "^\* Таксы 2026 +$user/data/Stumpex/Taxes/Taxes2026\.txt" <<<"$files_out" \
  || fail "the added table is not the chosen one, under its name, in stumpex-cli files"
ini=$user/config/Stumpex/Config/Stumpex.ini
# The settings keep their encoding: UTF-8 after a byte-order mark, else Windows-1251.
if [ "$(head -c3 "$ini" | od -An -tx1 | tr -d ' ')" = efbbbf ]; then
  settings=$(tail -c +4 "$ini" | tr -d '\r')
else
  settings=$(iconv -f WINDOWS-1251 -t UTF-8 <"$ini" | tr -d '\r')
fi
grep -qx 'Taxes=Таксы 2026' <<<"$settings" || fail "the settings file does not choose the added table"
grep -qx 'Таксы 2026=Taxes2026.txt' <<<"$settings" || fail "the settings file does not name the added table"
printf '[100100]\r\n1=40,12;25.50;10.00;2.35\r\n' >"$user/bad.txt"
if run_user "$cli" taxes add "$user/bad.txt" 2>"$work/bad.err"; then fail "a faulty table was added"; fi
grep -q '^строка 2: ' "$work/bad.err" || fail "the faulty table's error names no line"
after=$(cd "$root/usr/lib/stumpex" && find . -type f -exec md5sum {} + | sort)
[ "$before" = "$after" ] || fail "the program folder changed"
echo "added, chosen, and the program folder as it was"

echo "== stumpex on the command line"
stumpex=$root/usr/bin/stumpex
run_user "$stumpex" --version
run_user "$stumpex" --help | head -n 1
status=0
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$user" XDG_CONFIG_HOME="$user/config" XDG_DATA_HOME="$user/data" \
  "${as_user[@]}" "$stumpex" 2>"$work/nodisplay.err" || status=$?
cat "$work/nodisplay.err"
[ "$status" -eq 1 ] || fail "stumpex without a display ended with status $status, not 1"
grep -q 'графический сеанс' "$work/nodisplay.err" || fail "stumpex without a display did not say so in Russian"
chmod -R u+w "$root/usr/lib/stumpex"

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
