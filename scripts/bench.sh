#!/usr/bin/env bash
# Times what the user waits for, each beside what reading or writing the same bytes (or another
# program doing the same job) costs, and prints the table with the ratios and the aims. Every time
# is the median of RUNS runs, page cache warm; processor time beside wall time, since on a machine
# shared with others the wall time also holds the waits for a processor.
#
#   scripts/bench.sh [BUILD_DIR] [CUTS] [RUNS]
#
# BUILD_DIR is a Release build with benchmarks (cmake -DCMAKE_BUILD_TYPE=Release
# -DSTUMPEX_BENCHMARKS=ON; targets stumpex-cli, stumpex-cli-report, stumpex-bench and
# stumpex-window-bench); CUTS the cuts of the document (ten species lines each, 100000 by default);
# RUNS at least 5. The documents: CUTS cuts with half the lines valued by assortments, the same with
# one line of ten valued, three times CUTS cuts, 60 % of CUTS for the .xls export (a worksheet holds
# at most 65535 rows) and 1000 cuts for the report. The spreadsheet conversion is timed when a
# spreadsheet program (LibreOffice's soffice) is installed, else its rows show no ratio.
set -euo pipefail
build=${1:-build-rel}
cuts=${2:-100000}
runs=${3:-5}
cli=$build/bin/stumpex-cli
bench=$build/bin/stumpex-bench
window=$build/bin/stumpex-window-bench
for tool in "$cli" "$bench" "$window" "$build/bin/stumpex-cli-report"; do
  [[ -x $tool ]] || { echo "Нет программы $tool: соберите её в $build." >&2; exit 2; }
done
(( runs >= 5 )) || { echo "Нужно не меньше 5 запусков." >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/runtime}
mkdir -p "$XDG_RUNTIME_DIR"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

doc=$work/document.stx
few=$work/few.stx
large=$work/large.stx
xlsdoc=$work/xls.stx
reportdoc=$work/report.stx
xlscuts=$(( cuts * 6 / 10 ))
(( xlscuts <= 65535 )) || xlscuts=60000
"$bench" --make-document "$doc" "$cuts"
"$bench" --make-document "$few" "$cuts" 1
"$bench" --make-document "$large" $(( cuts * 3 ))
"$bench" --make-document "$xlsdoc" "$xlscuts"
"$bench" --make-document "$reportdoc" 1000

# Medians of RUNS runs of a command: "WALL CPU" in seconds. The processor time (user and system,
# from perf stat when it can count, else from /usr/bin/time) is what the command itself costs. A
# failing command counts when EXPECT_FAIL=1 (the refused export); any other failure stops the
# script.
measure() {
  local walls=() cpus=() start end status cpu
  for ((i = 0; i < runs; ++i)); do
    start=$(date +%s.%N)
    set +e
    if [[ $use_perf == 1 ]]; then
      perf stat -x, -e task-clock -o "$work/cpu" "$@" > /dev/null 2> "$work/stderr"
    else
      /usr/bin/time -f '%U %S' -o "$work/cpu" "$@" > /dev/null 2> "$work/stderr"
    fi
    status=$?
    set -e
    end=$(date +%s.%N)
    if [[ ${EXPECT_FAIL:-0} == 1 ]]; then
      (( status != 0 )) || { echo "Команда должна была отказать: $*" >&2; exit 1; }
    elif (( status != 0 )); then
      echo "Команда не удалась: $*" >&2; cat "$work/stderr" >&2; exit 1
    fi
    if [[ $use_perf == 1 ]]; then
      cpu=$(awk -F, '/task-clock/ { printf "%.6f", $1 / 1000 }' "$work/cpu")
    else
      cpu=$(awk 'END { printf "%.6f", $1 + $2 }' "$work/cpu")
    fi
    walls+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')")
    cpus+=("$cpu")
  done
  echo "$(printf '%s\n' "${walls[@]}" | middle) $(printf '%s\n' "${cpus[@]}" | middle)"
}
middle() {
  sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f", m }'
}
use_perf=0
if command -v perf > /dev/null && perf stat -x, -e task-clock -o /dev/null true 2> /dev/null; then
  use_perf=1
fi

# Peak resident memory of a command in bytes, the median of RUNS runs.
peak() {
  for ((i = 0; i < runs; ++i)); do
    /usr/bin/time -f '%M' -o "$work/peak" "$@" > /dev/null 2>&1 || true
    awk '{ printf "%.0f\n", $1 * 1024 }' "$work/peak"
  done | middle
}

mib() { awk -v b="$1" 'BEGIN { printf "%.0f МиБ", b / 1048576 }'; }
mb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1e6 }'; }
ratio() { echo "$1 $2" | awk '{ if ($2 > 0) printf "%.1f×", $1 / $2; else print "—" }'; }
wall() { echo "${1% *}"; }
cpu() { echo "${1#* }"; }
seconds() { printf '%s с (%s с)' "$(cpu "$1")" "$(wall "$1")"; }
size() { stat -c %s "$1"; }

cat "$doc" "$few" "$large" "$xlsdoc" > /dev/null # the page cache warm
read_doc=$(measure cat "$doc")
open_doc=$(measure "$cli" info "$doc")
write_doc=$(measure dd if="$doc" of="$work/copy.stx" bs=1M conv=fsync status=none)
convert=$(measure "$cli" convert "$doc" "$work/converted.stx")
cmp -s "$doc" "$work/converted.stx" || { echo "convert changed the document's bytes" >&2; exit 1; }

"$cli" export "$doc" "$work/list.csv"
csv=$(measure "$cli" export "$doc" "$work/list.csv")
xlsx=$(measure "$cli" export "$doc" "$work/list.xlsx")
"$cli" export "$xlsdoc" "$work/list.xls"
xls=$(measure "$cli" export "$xlsdoc" "$work/list.xls")
write_xls=$(measure cp "$work/list.xls" "$work/copy.xls")
refuse=""
if (( cuts > 65535 )); then
  refuse=$(EXPECT_FAIL=1 measure "$cli" export "$doc" "$work/refused.xls")
fi

# The anchor of the exports: a spreadsheet program reading the same list and writing it as .xlsx.
convert_sheet=""
if command -v soffice > /dev/null; then
  convert_sheet=$(measure soffice -env:UserInstallation="file://$work/office" --headless \
    --infilter=CSV:59,34,76,1 --convert-to xlsx --outdir "$work/office-out" "$work/list.csv")
fi

peak_open=$(peak "$cli" info "$doc")
peak_few=$(peak "$cli" info "$few")
peak_large=$(peak "$cli" info "$large")
peak_csv=$(peak "$cli" export "$doc" "$work/list.csv")

report=$(measure "$cli" report "$reportdoc" "$work/report.pdf")
pages=$(pdfinfo "$work/report.pdf" 2> /dev/null | awk '/^Pages:/ { print $2 }')
peak_report=$(peak "$cli" report "$reportdoc" "$work/report.pdf")
peak_report_open=$(peak "$cli" info "$reportdoc")

delete_doc=$("$window" "$doc" 9 2> /dev/null | awk '/^median/ { print $2 }')
delete_large=$("$window" "$large" 9 2> /dev/null | awk '/^median/ { print $2 }')

# The exports and the summary, each beside its anchor in paired runs: the command and its anchor
# one after the other, RUNS times, the ratio taken in each pair and its median reported, so that a
# change in the machine's load falls on both alike.
cpu_of() {
  if [[ $use_perf == 1 ]]; then
    perf stat -x, -e task-clock -o "$work/cpu1" "$@" > /dev/null 2> "$work/stderr1" ||
      { echo "Команда не удалась: $*" >&2; cat "$work/stderr1" >&2; exit 1; }
    awk -F, '/task-clock/ { printf "%.6f", $1 / 1000 }' "$work/cpu1"
  else
    /usr/bin/time -f '%U %S' -o "$work/cpu1" "$@" > /dev/null 2> "$work/stderr1" ||
      { echo "Команда не удалась: $*" >&2; cat "$work/stderr1" >&2; exit 1; }
    awk 'END { printf "%.6f", $1 + $2 }' "$work/cpu1"
  fi
}
# paired FIRST SECOND: two functions that each run one command; prints the medians of the
# processor times of each and of FIRST / SECOND per pair.
paired() {
  local a=() b=() r=() x y
  for ((i = 0; i < runs; ++i)); do
    x=$("$1")
    y=$("$2")
    a+=("$x") b+=("$y")
    r+=("$(awk -v x="$x" -v y="$y" 'BEGIN { printf "%.6f", (y > 0) ? x / y : 0 }')")
  done
  echo "$(printf '%s\n' "${a[@]}" | middle) $(printf '%s\n' "${b[@]}" | middle) $(printf '%s\n' "${r[@]}" | middle)"
}
verdict() { awk -v v="$1" -v aim="$2" -v op="$3" 'BEGIN { ok = (op == "le") ? v <= aim : v >= aim; print ok ? "выполнена" : "не выполнена" }'; }
field() { echo "$1" | cut -d' ' -f"$2"; }

run_csv() { cpu_of "$cli" export "$doc" "$work/list.csv"; }
run_xlsx() { cpu_of "$cli" export "$doc" "$work/list.xlsx"; }
run_sheet() {
  cpu_of soffice -env:UserInstallation="file://$work/office" --headless --infilter=CSV:59,34,76,1 \
    --convert-to xlsx --outdir "$work/office-out" "$work/list.csv"
}

export_rows() {
  if ! command -v soffice > /dev/null; then
    printf '| экспорт %s лесосек в CSV | %s | нет LibreOffice (soffice) на этой машине | — | ≥ 25× быстрее: не измерено |\n' \
      "$cuts" "$(seconds "$csv")"
    printf '| экспорт %s лесосек в .xlsx | %s | нет LibreOffice (soffice) на этой машине | — | ≥ 20× быстрее: не измерено |\n' \
      "$cuts" "$(seconds "$xlsx")"
    return
  fi
  run_sheet > /dev/null # its profile made once, outside the timing
  local c x
  c=$(paired run_sheet run_csv)
  x=$(paired run_sheet run_xlsx)
  printf '| экспорт %s лесосек в CSV | %s с | LibreOffice переводит этот CSV в .xlsx без окна: %s с | в %s× быстрее (парные запуски) | ≥ 25× быстрее: %s |\n' \
    "$cuts" "$(field "$c" 2)" "$(field "$c" 1)" "$(field "$c" 3)" "$(verdict "$(field "$c" 3)" 25 ge)"
  printf '| экспорт %s лесосек в .xlsx | %s с | то же преобразование %s с | в %s× быстрее (парные запуски) | ≥ 20× быстрее: %s |\n' \
    "$cuts" "$(field "$x" 2)" "$(field "$x" 1)" "$(field "$x" 3)" "$(verdict "$(field "$x" 3)" 20 ge)"
}

# The summary of many documents beside reading each of them (stumpex-cli info, one process each),
# and its peak memory beside opening the one document, at 10, 25 and 50 documents.
summary_docs=${SUMMARY_DOCUMENTS:-50}
summary_cuts=${SUMMARY_CUTS:-2000}
summary_dir=$work/summary
mkdir -p "$summary_dir"
"$bench" --make-document "$summary_dir/00.stx" "$summary_cuts"
for ((k = 1; k < summary_docs; ++k)); do
  cp "$summary_dir/00.stx" "$summary_dir/$(printf '%02d' "$k").stx"
done
run_summary() { cpu_of "$cli" summary "$work/summary.xlsx" "$summary_dir"; }
run_infos() { cpu_of bash -c 'for f in "$1"/*.stx; do "$0" info "$f" > /dev/null || exit 1; done' "$cli" "$summary_dir"; }
summary_part() { # the first N documents in a folder of their own
  local part=$work/summary-$1
  mkdir -p "$part"
  for ((k = 0; k < $1; ++k)); do ln -sf "$summary_dir/$(printf '%02d' "$k").stx" "$part/"; done
  echo "$part"
}

summary_rows() {
  local s peak_one peaks=() n
  s=$(paired run_summary run_infos)
  printf '| сводка, %s × %s лесосек в .xlsx | %s с | %s × info %s с | %s× (парные запуски) | ≤ 1.3× чтения документов: %s |\n' \
    "$summary_docs" "$summary_cuts" "$(field "$s" 1)" "$summary_docs" "$(field "$s" 2)" "$(field "$s" 3)" \
    "$(verdict "$(field "$s" 3)" 1.3 le)"
  peak_one=$(peak "$cli" info "$summary_dir/00.stx")
  for n in 10 25 "$summary_docs"; do
    peaks+=("$(peak "$cli" summary "$work/summary-$n.xlsx" "$(summary_part "$n")")")
  done
  printf '| пиковая память сводки при 10 / 25 / %s документах | %s / %s / %s | открытие одного документа %s | %s при %s | ≈ память одного документа (≤ 1.5× его открытия): %s |\n' \
    "$summary_docs" "$(mib "${peaks[0]}")" "$(mib "${peaks[1]}")" "$(mib "${peaks[2]}")" "$(mib "$peak_one")" \
    "$(ratio "${peaks[2]}" "$peak_one")" "$summary_docs" \
    "$(verdict "$(awk -v a="${peaks[2]}" -v b="$peak_one" 'BEGIN { printf "%.3f", a / b }')" 1.5 le)"
}

printf '\nДокумент: %s лесосек, %s строк пород, %s МБ (%s МБ при одной оценке из десяти строк; %s лесосек: %s МБ).\n' \
  "$cuts" "$(( cuts * 10 ))" "$(mb "$(size "$doc")")" "$(mb "$(size "$few")")" "$(( cuts * 3 ))" "$(mb "$(size "$large")")"
printf 'Медианы %s запусков, кэш страниц прогрет. Машина: %s ядер, средняя нагрузка %s в начале, %s в конце.\n' \
  "$runs" "$(nproc)" "$load_before" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'Время процессора (в скобках: по часам).\n\n'
printf '| что | сейчас | опора | отношение | цель |\n|---|---|---|---|---|\n'
printf '| открыть документ в новом процессе (stumpex-cli info) | %s | cat %s | %s процессора (%s по часам) | ≤ 4× процессора |\n' \
  "$(seconds "$open_doc")" "$(seconds "$read_doc")" "$(ratio "$(cpu "$open_doc")" "$(cpu "$read_doc")")" \
  "$(ratio "$(wall "$open_doc")" "$(wall "$read_doc")")"
printf '| пиковая память открытия | %s; %s; %s | файл %s МБ; %s МБ; %s МБ | %s; %s; %s | ≤ 1.25× |\n' \
  "$(mib "$peak_open")" "$(mib "$peak_few")" "$(mib "$peak_large")" \
  "$(mb "$(size "$doc")")" "$(mb "$(size "$few")")" "$(mb "$(size "$large")")" \
  "$(ratio "$peak_open" "$(size "$doc")")" "$(ratio "$peak_few" "$(size "$few")")" "$(ratio "$peak_large" "$(size "$large")")"
limit=$(awk -v o="$(cpu "$open_doc")" -v w="$(cpu "$write_doc")" 'BEGIN { printf "%.3f", o + 3 * w }')
printf '| convert (открыть и сохранить) | %s | dd conv=fsync тех же байтов %s | %s процессора | ≤ открытие + 3× запись = %s с |\n' \
  "$(seconds "$convert")" "$(seconds "$write_doc")" "$(ratio "$(cpu "$convert")" "$(cpu "$write_doc")")" "$limit"
export_rows
printf '| пиковая память экспорта в CSV | %s | открытие %s | %s | ≤ 1.1× открытия |\n' \
  "$(mib "$peak_csv")" "$(mib "$peak_open")" "$(ratio "$peak_csv" "$peak_open")"
printf '| отчёт по всем 1000 лесосекам в PDF (stumpex-cli report) | %s, %s страниц, пик %s | открытие того же документа, пик %s | %s страниц/с по часам; память сверх открытия %s | ≤ 100 МиБ сверх открытия; ≥ 1000 страниц/с |\n' \
  "$(seconds "$report")" "${pages:-?}" "$(mib "$peak_report")" "$(mib "$peak_report_open")" \
  "$(awk -v p="${pages:-0}" -v t="$(wall "$report")" 'BEGIN { if (t > 0) printf "%.0f", p / t; else print "—" }')" \
  "$(mib "$(awk -v a="$peak_report" -v b="$peak_report_open" 'BEGIN { print a - b }')")"
printf '| удалить одну лесосеку в окне, %s / %s лесосек (stumpex-window-bench) | %s / %s мс процессора | — | — | ≤ 20 мс при любом размере |\n' \
  "$cuts" "$(( cuts * 3 ))" "${delete_doc:-?}" "${delete_large:-?}"
printf '| экспорт %s лесосек в .xls | %s | запись тех же байтов (cp) %s | %s процессора | — |\n' \
  "$xlscuts" "$(seconds "$xls")" "$(seconds "$write_xls")" "$(ratio "$(cpu "$xls")" "$(cpu "$write_xls")")"
if [[ -n $refuse ]]; then
  printf '| отказ в экспорте %s строк в .xls | %s | открытие документа %s | %s процессора | до построения списка |\n' \
    "$cuts" "$(seconds "$refuse")" "$(seconds "$open_doc")" "$(ratio "$(cpu "$refuse")" "$(cpu "$open_doc")")"
fi
summary_rows
