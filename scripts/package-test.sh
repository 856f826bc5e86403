#!/usr/bin/env bash
# Builds the Debian package twice and checks that both are the same bytes, checks it with lintian
# (an error or a warning fails) and its AppStream metainfo with appstreamcli, unpacks it into a
# temporary root and checks the program there: the installed layout (nothing in /etc), the manual
# pages (English and Russian, their commands as --help lists them), the dependencies dpkg-shlibdeps
# worked out, the hardening of the programs, the unpacked stumpex-cli finding its program folder
# through its link in bin/ and working on a document (handing `report` over to stumpex-cli-report
# beside it), a rate table added by a user who cannot write the program folder, a table an
# administrator sets for every user reaching a new user and one of long standing, the manners of
# stumpex on the command line, the desktop entry and the document type.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export CCACHE_BASEDIR=$PWD
# File times, the resources' times included, are those of the last commit.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
export SOURCE_DATE_EPOCH
# Release in build-package/, as the package ships. On a busy machine STUMPEX_PACKAGE_BUILD_TYPE=Debug and
# STUMPEX_PACKAGE_BUILD_DIR=build check the same things on what a test build has compiled already.
build_type=${STUMPEX_PACKAGE_BUILD_TYPE:-Release}
build=${STUMPEX_PACKAGE_BUILD_DIR:-build-package}
# Each time from clean: what an earlier commit left in the folder (resources stamped with its time) plays
# no part; the compiler cache gives the unchanged objects back.
build_package() {
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DSTUMPEX_TESTS=OFF >/dev/null
  cmake --build "$build" --target clean >/dev/null
  cmake --build "$build" -j 2 >/dev/null
  rm -f "$build"/stumpex_*.deb
  (cd "$build" && cpack -G DEB >/dev/null)
}
build_package
deb=$(ls "$build"/stumpex_*.deb)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg-deb -x "$deb" "$root"

fail() { echo "FAILED: $*" >&2; exit 1; }

echo "== the same commit gives the same package"
# Everything built a second time from clean (the compiler cache gives the objects back; the links,
# the generated files and the package are made anew): the same bytes, or what differs is shown.
deb_first=$work/first-$(basename "$deb")
cp "$deb" "$deb_first"
build_package
deb_again=$(realpath "$deb")
deb=$deb_first
if ! cmp -s "$deb" "$deb_again"; then
  if command -v diffoscope >/dev/null; then
    diffoscope "$deb" "$deb_again" | head -n 60 || true
  else
    mkdir "$work/a" "$work/b"
    (cd "$work/a" && ar x "$deb") && (cd "$work/b" && ar x "$deb_again")
    for member in "$work"/a/*; do cmp "$member" "$work/b/$(basename "$member")" || true; done
  fi
  fail "two builds of the same commit gave different packages"
fi
echo "$(basename "$deb"): both builds sha256 $(sha256sum <"$deb" | cut -c1-16)..., $(stat -c %s "$deb") bytes"
times=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time | awk '{print $4" "$5}' | sort -u)
[ "$(wc -l <<<"$times")" -eq 1 ] || fail "the files of the package bear more than one time: $times"
[ "$(date -u -d "$times" +%s)" = "$SOURCE_DATE_EPOCH" ] || fail "the files are dated $times, not from the last commit"
for program in Stumpex stumpex-cli stumpex-cli-report; do
  if readelf -SW "$root/usr/lib/stumpex/$program" | grep -q '\.comment'; then fail "$program has a .comment section"; fi
done
echo "file times from the last commit ($times UTC), no .comment sections"

echo "== lintian"
# Run as root, lintian only says it would rather not be.
lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v '^running with root privileges' || true)
if [ -n "$lintian_out" ]; then echo "$lintian_out"; else echo "lintian: no errors, no warnings"; fi
if grep -Eq '^[EW]: ' <<<"$lintian_out"; then fail "lintian reports errors or warnings"; fi

echo "== AppStream metainfo"
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli finds the metainfo faulty"
for words in '<mediatype>application/x-stumpex-document</mediatype>' \
  '<launchable type="desktop-id">stumpex.desktop</launchable>' '<content_rating type="oars-1.1"/>' \
  '<category>Office</category>' '<caption>' "<release version=\"$(dpkg-deb -f "$deb" Version)\""; do
  grep -qF "$words" "$metainfo" || fail "the metainfo lacks $words"
done

echo "== package $(basename "$deb")"
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 zlib1g libhyphen0; do
  grep -q "\b$library\b" <<<"$depends" || fail "the package does not depend on $library"
done
# The report hyphenates by the Russian patterns of the hyphen dictionaries.
grep -q "\bhyphen-ru\b" <<<"$depends" || fail "the package does not depend on hyphen-ru"
# The report's face: Liberation Serif has the metrics of Times New Roman; another face breaks lines elsewhere.
grep -q "\bfonts-liberation2\b" <<<"$depends" || fail "the package does not depend on fonts-liberation2"

echo "== installed layout"
(cd "$root" && find . -mindepth 1 ! -type d | sort | while read -r path; do
  if [ -L "$path" ]; then echo "$path -> $(readlink "$path")"; else echo "$path"; fi
done)
for path in usr/lib/stumpex/Stumpex usr/lib/stumpex/stumpex-cli usr/lib/stumpex/stumpex-cli-report \
  usr/lib/stumpex/Stumpex.default.ini \
  usr/lib/stumpex/TaxesRanks.txt usr/lib/stumpex/SpicesTable.cds usr/lib/stumpex/help/index.html \
  usr/share/applications/stumpex.desktop usr/share/icons/hicolor/scalable/apps/stumpex.svg \
  usr/share/mime/packages/stumpex.xml usr/share/man/man1/stumpex.1.gz usr/share/man/man1/stumpex-cli.1.gz \
  usr/share/man/ru/man1/stumpex.1.gz usr/share/man/ru/man1/stumpex-cli.1.gz \
  usr/share/doc/stumpex/copyright usr/share/doc/stumpex/changelog.gz; do
  [ -f "$root/$path" ] || fail "$path is not in the package"
done
# Nothing in /etc and no conffile: the office settings are the administrator's, rewritten by
# `taxes add --system`, and a conffile so rewritten would stop every later upgrade at dpkg's question.
[ ! -e "$root/etc" ] || fail "the package installs into /etc: $(cd "$root" && find etc | tr '\n' ' ')"
if dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -q conffiles; then fail "the package has conffiles"; fi
settings_of() { sed '1s/^\xEF\xBB\xBF//' "$1" | tr -d '\r' | grep -v '^;' | grep -v '^$'; }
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

echo "== manual pages"
cli=$root/usr/bin/stumpex-cli
# English is the page of any language but Russian: no groff complaint under LANG=C.
for page in stumpex stumpex-cli; do
  for file in "$root/usr/share/man/man1/$page.1.gz" "$root/usr/share/man/ru/man1/$page.1.gz"; do
    lang=C
    case $file in */ru/*) lang=C.UTF-8 ;; esac
    complaints=$(LANG=$lang LC_ALL=$lang MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null || true)
    [ -z "$complaints" ] || fail "man -l $file under LANG=$lang: $complaints"
  done
done
# The commands part of both pages of stumpex-cli lists every command that --help lists, in its order.
help_commands=$(XDG_CONFIG_HOME=$work/help XDG_DATA_HOME=$work/help "$cli" --help | awk '/^  stumpex-cli /{print $2}')
for file in "$root/usr/share/man/man1/stumpex-cli.1.gz" "$root/usr/share/man/ru/man1/stumpex-cli.1.gz"; do
  page_commands=$(zcat "$file" | awk '/^\.TP$/ { getline; if ($1 == ".B") print $2 }' | grep -v '^[0-9]')
  [ "$page_commands" = "$help_commands" ] || fail "$file lists «$page_commands», --help «$help_commands»"
done
echo "commands in both pages of stumpex-cli as --help lists them: $(tr '\n' ' ' <<<"$help_commands")"

echo "== the unpacked stumpex-cli, through its link in bin/"
# The office folders: the settings of the unpacked package and a data folder of the test.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CONFIG_DIRS=$root/etc/xdg XDG_DATA_DIRS=$work/office/share
mkdir -p "$XDG_DATA_DIRS"
"$cli" files
[ -f "$XDG_CONFIG_HOME/Stumpex/Config/Stumpex.ini" ] || fail "the settings were not made on the first start"
cmp -s "$XDG_CONFIG_HOME/Stumpex/Config/Stumpex.ini" "$root/usr/lib/stumpex/Stumpex.default.ini" \
  || fail "a new user's settings do not start from the program's defaults"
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

echo "== an administrator sets next year's table for every user"
if [ "$(id -u)" -eq 0 ]; then
  if run_user "$cli" taxes add --system "$table" 2>"$work/system.err"; then fail "a user could add a table for everyone"; fi
  grep -q 'администратор' "$work/system.err" || fail "refusing a user, taxes add --system did not say who may"
fi
office_table=$work/Taxes2027.txt
cp "$root/usr/lib/stumpex/Taxes/Taxes2025.txt" "$office_table"
own_settings=$(md5sum <"$XDG_CONFIG_HOME/Stumpex/Config/Stumpex.ini")
"$cli" taxes add --system "$office_table"
[ "$(md5sum <"$XDG_CONFIG_HOME/Stumpex/Config/Stumpex.ini")" = "$own_settings" ] \
  || fail "taxes add --system changed the settings of whoever ran it"
[ -f "$XDG_DATA_DIRS/Stumpex/Taxes/Taxes2027.txt" ] || fail "taxes add --system did not copy the table into the office folder"
office_settings=$(settings_of "$root/etc/xdg/Stumpex/Stumpex.ini")
grep -qx 'Таксы 2027=Taxes2027.txt' <<<"$office_settings" || fail "the office settings do not name it"
grep -qx 'Taxes=Таксы 2027' <<<"$office_settings" || fail "the office settings do not choose it"
grep -qx 'Таксы 2024=Taxes2024.txt' <<<"$office_settings" \
  || fail "the office settings, made by taxes add --system, do not start from the program's defaults"
chmod -R a+rX "$work/office" "$root/etc"
# The user of long standing, who chose a table of their own above, and a new user.
newuser=$work/newuser
mkdir -p "$newuser"
if [ "$(id -u)" -eq 0 ]; then chown nobody:nogroup "$newuser"; fi
for home in "$user" "$newuser"; do
  files_out=$(env -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    "${as_user[@]}" "$cli" files)
  grep -Eq "^\* Таксы 2027 +$XDG_DATA_DIRS/Stumpex/Taxes/Taxes2027\.txt  \(копия организации\)$" <<<"$files_out" \
    || { echo "$files_out"; fail "the office's table is not chosen for $(basename "$home")"; }
  grep -qF "Настройки организации: $XDG_CONFIG_DIRS/Stumpex/Stumpex.ini (таблица такс для всех: «Таксы 2027»)" \
    <<<"$files_out" || { echo "$files_out"; fail "stumpex-cli files does not show the office settings"; }
done
grep -E '^(Папка|Настройки организации)' <<<"$files_out"
echo "Таксы 2027 (Taxes2027.txt) chosen for a user of long standing and for a new user"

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
