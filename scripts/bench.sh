#!/usr/bin/env bash
# Times what the user waits for, each beside the time of reading or writing the same bytes, and
# prints the table with the ratios. Every figure is the median of RUNS runs, page cache warm.
#
#   scripts/bench.sh [BUILD_DIR] [CUTS] [RUNS]
#
# BUILD_DIR is a Release build with benchmarks (cmake -DCMAKE_BUILD_TYPE=Release
# -DSTUMPEX_BENCHMARKS=ON, targets stumpex-cli and stumpex-bench); CUTS the cuts of the document
# (ten species lines each, 100000 by default); RUNS at least 5. The .xls export is timed on a
# document of 60 % of the cuts (60000 by default), since a worksheet holds at most 65535 rows.
set -euo pipefail
build=${1:-build-rel}
cuts=${2:-100000}
runs=${3:-5}
cli=$build/bin/stumpex-cli
bench=$build/bin/stumpex-bench
for tool in "$cli" "$bench"; do
  [[ -x $tool ]] || { echo "Нет программы $tool: соберите stumpex-cli и stumpex-bench в $build." >&2; exit 2; }
done
(( runs >= 5 )) || { echo "Нужно не меньше 5 запусков." >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

doc=$work/document.stx
xlsdoc=$work/xls.stx
xlscuts=$(( cuts * 6 / 10 ))
(( xlscuts <= 65535 )) || xlscuts=60000
"$bench" --make-document "$doc" "$cuts"
"$bench" --make-document "$xlsdoc" "$xlscuts"

# Medians of RUNS runs of a command: "WALL CPU" in seconds. The processor time (user and system,
# from perf stat when it can count, else from /usr/bin/time) is what the command itself costs; the
# wall time also holds the waits for a processor, which on a machine shared with others can be
# many times longer. A failing command counts when EXPECT_FAIL=1 (the refused export); any other
# failure stops the script.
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

# Peak resident memory of one run, in bytes.
peak() {
  /usr/bin/time -f '%M' "$@" 2>&1 > /dev/null | tail -n 1 | awk '{ printf "%.0f\n", $1 * 1024 }'
}

mb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1e6 }'; }
ratio() { echo "$1 $2" | awk '{ if ($2 > 0) printf "%.1f×", $1 / $2; else print "—" }'; }

cat "$doc" "$xlsdoc" > /dev/null # warm the page cache
read_doc=$(measure cat "$doc")
open_doc=$(measure "$cli" info "$doc")

"$cli" export "$doc" "$work/list.csv"
csv=$(measure "$cli" export "$doc" "$work/list.csv")
write_csv=$(measure cp "$work/list.csv" "$work/copy.csv")

"$cli" export "$xlsdoc" "$work/list.xls"
xls=$(measure "$cli" export "$xlsdoc" "$work/list.xls")
open_xlsdoc=$(measure "$cli" info "$xlsdoc")
write_xls=$(measure cp "$work/list.xls" "$work/copy.xls")

refuse=""
if (( cuts > 65535 )); then
  refuse=$(EXPECT_FAIL=1 measure "$cli" export "$doc" "$work/refused.xls")
fi

file_bytes=$(stat -c %s "$doc")
open_peak=$(peak "$cli" info "$doc")

# The list building alone, in a warm process (median of the benchmark's repetitions, processor time).
build_list=$("$bench" --benchmark_filter='BM_BuildList' --benchmark_repetitions="$runs" \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2> /dev/null |
  awk -F, '/BM_BuildList_median/ { printf "%.3f\n", $4 / 1000 }')

wall() { echo "${1% *}"; }
cpu() { echo "${1#* }"; }
row() { # what, measured, anchor text, anchor
  printf '| %s | %s с (%s с) | %s %s с (%s с) | %s (%s) |\n' "$1" "$(cpu "$2")" "$(wall "$2")" "$3" \
    "$(cpu "$4")" "$(wall "$4")" "$(ratio "$(cpu "$2")" "$(cpu "$4")")" "$(ratio "$(wall "$2")" "$(wall "$4")")"
}

printf '\nДокумент: %s лесосек, %s строк пород, %s МБ; медианы %s запусков, кэш страниц прогрет.\n' \
  "$cuts" "$(( cuts * 10 ))" "$(mb "$file_bytes")" "$runs"
printf 'Машина: %s ядер, средняя нагрузка %s. Время процессора (в скобках: по часам).\n\n' \
  "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '| что | сейчас | опора | отношение |\n|---|---|---|---|\n'
row "открыть документ в новом процессе (stumpex-cli info)" "$open_doc" "cat ФАЙЛ > /dev/null" "$read_doc"
row "экспорт списка $cuts лесосек в CSV (stumpex-cli export)" "$csv" "запись тех же байтов (cp)" "$write_csv"
row "экспорт списка $xlscuts лесосек в .xls" "$xls" "запись тех же байтов (cp)" "$write_xls"
row "  то же: открытие документа $xlscuts лесосек" "$open_xlsdoc" "запись .xls (cp)" "$write_xls"
if [[ -n $refuse ]]; then
  row "отказ в экспорте $cuts строк в .xls" "$refuse" "открытие документа" "$open_doc"
fi
printf '| построение списка 100000 лесосек (в процессе, stumpex-bench) | %s с | — | — |\n' "${build_list:-?}"
printf '| пиковая память открытия | %s МБ | файл %s МБ | %s |\n' "$(mb "$open_peak")" "$(mb "$file_bytes")" \
  "$(ratio "$open_peak" "$file_bytes")"
