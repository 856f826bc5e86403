#!/usr/bin/env bash
# Times what the user waits for, each beside what reading or writing the same bytes (or another
# program doing the same job) costs, and prints the table with the ratios and the aims. Every time
# is the median of RUNS runs, page cache warm; processor time beside wall time, since on a machine
# shared with others the wall time also holds the waits for a processor.
#
#   scripts/bench.sh [BUILD_DIR] [CUTS] [RUNS]
#
# BUILD_DIR is a Release build with benchmarks (cmake -DCMAKE_BUILD_TYPE=Release
# -DSTUMPEX_BENCHMARKS=ON; targets Stumpex, stumpex-cli, stumpex-cli-report, stumpex-bench,
# stumpex-window-bench and stumpex-bare-window); CUTS the cuts of the document (ten species lines each, 100000 by default);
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
program=$build/bin/Stumpex
bare=$build/bin/stumpex-bare-window
for tool in "$cli" "$bench" "$window" "$build/bin/stumpex-cli-report" "$program" "$bare"; do
  [[ -x $tool ]] || { echo "Нет программы $tool: соберите её в $build." >&2; exit 2; }
done
(( runs >= 5 )) || { echo "Нужно не меньше 5 запусков." >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Settings, data and recovery copies of everything timed here go to folders of the run, never the user's.
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/runtime} \
  XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_STATE_HOME=$work/state
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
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

# Processor time a command spends in the kernel (system time) in seconds, the median of RUNS runs.
system_time() {
  for ((i = 0; i < runs; ++i)); do
    /usr/bin/time -f '%S' -o "$work/system" "$@" > /dev/null 2>&1 || true
    cat "$work/system"
  done | middle
}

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
met() { awk -v v="$1" -v l="$2" 'BEGIN { if (v + 0 <= l + 0) print "выполнено"; else print "не выполнено" }'; }
field() { echo "$1" | awk -v n="$2" '{ print $n }'; }

# One run of a command: "WALL CPU" in seconds, as measure() takes them.
time_once() {
  local start end cpu
  start=$(date +%s.%N)
  if [[ $use_perf == 1 ]]; then
    perf stat -x, -e task-clock -o "$work/cpu1" "$@" > /dev/null 2> "$work/stderr1" || { cat "$work/stderr1" >&2; return 1; }
    cpu=$(awk -F, '/task-clock/ { printf "%.6f", $1 / 1000 }' "$work/cpu1")
  else
    /usr/bin/time -f '%U %S' -o "$work/cpu1" "$@" > /dev/null 2> "$work/stderr1" || { cat "$work/stderr1" >&2; return 1; }
    cpu=$(awk 'END { printf "%.6f", $1 + $2 }' "$work/cpu1")
  fi
  end=$(date +%s.%N)
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }') $cpu"
}

# Paired runs of two commands (names of arrays holding them), taking turns, so that a change in
# the machine's load falls on both alike: "WALL_A CPU_A WALL_B CPU_B RATIO", the medians of RUNS
# runs each and the median of the pairs' processor time ratios.
paired() {
  local -n first_command=$1 second_command=$2
  local a b wa=() ca=() wb=() cb=() ratios=()
  for ((i = 0; i < runs; ++i)); do
    a=$(time_once "${first_command[@]}") || { echo "Команда не удалась: ${first_command[*]}" >&2; exit 1; }
    b=$(time_once "${second_command[@]}") || { echo "Команда не удалась: ${second_command[*]}" >&2; exit 1; }
    wa+=("${a% *}"); ca+=("${a#* }"); wb+=("${b% *}"); cb+=("${b#* }")
    ratios+=("$(awk -v x="${a#* }" -v y="${b#* }" 'BEGIN { if (y > 0) printf "%.4f", x / y; else print 0 }')")
  done
  echo "$(printf '%s\n' "${wa[@]}" | middle) $(printf '%s\n' "${ca[@]}" | middle)" \
    "$(printf '%s\n' "${wb[@]}" | middle) $(printf '%s\n' "${cb[@]}" | middle)" \
    "$(printf '%s\n' "${ratios[@]}" | middle)"
}

# Opening, its peak memory, and convert: each beside reading or writing the same bytes.
measure_open_rows() {
  local open_command=("$cli" info "$doc") cat_command=(cat "$doc")
  local convert_command=("$cli" convert "$doc" "$work/converted.stx")
  local dd_command=(dd if="$doc" of="$work/copy.stx" bs=1M conv=fsync status=none)
  open_pair=$(paired open_command cat_command)
  open_doc="$(field "$open_pair" 1) $(field "$open_pair" 2)"
  read_doc="$(field "$open_pair" 3) $(field "$open_pair" 4)"
  convert_pair=$(paired convert_command dd_command)
  convert="$(field "$convert_pair" 1) $(field "$convert_pair" 2)"
  write_doc="$(field "$convert_pair" 3) $(field "$convert_pair" 4)"
  cmp -s "$doc" "$work/converted.stx" || { echo "convert changed the document's bytes" >&2; exit 1; }
  kernel_open=$(system_time "$cli" info "$doc")
  peak_open=$(peak "$cli" info "$doc")
  peak_few=$(peak "$cli" info "$few")
  peak_large=$(peak "$cli" info "$large")
}
print_open_rows() {
  printf '| открыть документ в новом процессе (stumpex-cli info) | %s | cat %s | %s процессора (медиана пар %s×; %s по часам) | ≤ 4× процессора: %s |\n' \
    "$(seconds "$open_doc")" "$(seconds "$read_doc")" "$(ratio "$(cpu "$open_doc")" "$(cpu "$read_doc")")" \
    "$(awk -v r="$(field "$open_pair" 5)" 'BEGIN { printf "%.1f", r }')" \
    "$(ratio "$(wall "$open_doc")" "$(wall "$read_doc")")" "$(met "$(field "$open_pair" 5)" 4)"
  # What the kernel alone does for an open: copying the file out of the page cache, handing out
  # zeroed pages for the rows and taking them back at exit. The rows are kept in a form of their
  # own, so none of it can be spared; it bounds the open from below.
  printf '| из него время ядра (копия файла из кэша, чистые страницы для строк, их возврат) | %s с | cat %s с (всего) | %s | — (для сведения: нижняя граница открытия при нынешнем хранении строк) |\n' \
    "$kernel_open" "$(cpu "$read_doc")" "$(ratio "$kernel_open" "$(cpu "$read_doc")")"
  local worst
  worst=$(awk -v a="$peak_open" -v b="$peak_few" -v c="$peak_large" -v x="$(size "$doc")" -v y="$(size "$few")" \
    -v z="$(size "$large")" 'BEGIN { m = a / x; if (b / y > m) m = b / y; if (c / z > m) m = c / z; printf "%.4f", m }')
  printf '| пиковая память открытия | %s; %s; %s | файл %s МБ; %s МБ; %s МБ | %s; %s; %s | ≤ 1.25×: %s |\n' \
    "$(mib "$peak_open")" "$(mib "$peak_few")" "$(mib "$peak_large")" \
    "$(mb "$(size "$doc")")" "$(mb "$(size "$few")")" "$(mb "$(size "$large")")" \
    "$(ratio "$peak_open" "$(size "$doc")")" "$(ratio "$peak_few" "$(size "$few")")" "$(ratio "$peak_large" "$(size "$large")")" \
    "$(met "$worst" 1.25)"
  local limit
  limit=$(awk -v o="$(cpu "$open_doc")" -v w="$(cpu "$write_doc")" 'BEGIN { printf "%.3f", o + 3 * w }')
  printf '| convert (открыть и сохранить) | %s | dd conv=fsync тех же байтов %s | %s процессора | ≤ открытие + 3× запись = %s с: %s |\n' \
    "$(seconds "$convert")" "$(seconds "$write_doc")" "$(ratio "$(cpu "$convert")" "$(cpu "$write_doc")")" "$limit" \
    "$(met "$(cpu "$convert")" "$limit")"
}

# The recovery copy after a command: how long the window's thread is held, at four sizes
# (RECOVERY_SIZES="1000 20000" for other ones).
read -r -a recovery_sizes <<< "${RECOVERY_SIZES:-1000 20000 100000 300000}"
measure_recovery_rows() {
  recovery_times=()
  local n file copies=$(( runs < 5 ? 5 : runs ))
  for n in "${recovery_sizes[@]}"; do
    file=$work/recovery-$n.stx
    "$bench" --make-document "$file" "$n"
    # The median of the copies, then the first one (the one that used to take a fresh array).
    recovery_times+=("$("$window" --recovery "$file" "$copies" 2> /dev/null |
      awk 'NR == 1 { first = $1 } /^median/ { print $2, $3, first }')")
    rm -f "$file"
  done
}
print_recovery_rows() {
  local i worst=0 cells=() n
  for i in "${!recovery_sizes[@]}"; do
    n=${recovery_sizes[$i]}
    cells+=("$n: $(field "${recovery_times[$i]}" 1) мс ($(field "${recovery_times[$i]}" 2) мс процессора), первая $(field "${recovery_times[$i]}" 3) мс")
    worst=$(awk -v a="$worst" -v b="$(field "${recovery_times[$i]}" 1)" -v c="$(field "${recovery_times[$i]}" 3)" \
      'BEGIN { m = (b + 0 > a + 0) ? b : a; print (c + 0 > m + 0) ? c : m }')
  done
  printf '| копия для восстановления после команды: поток окна занят (по часам) | %s | — | — | ≤ 16 мс при любом размере: %s |\n' \
    "$(printf '%s; ' "${cells[@]}" | sed 's/; $//')" "$(met "$worst" 16)"
}

# The first delete after opening (it also takes the first recovery copy), then the ones after it.
first_delete() {
  local file=$1 firsts=() laters=() out
  for ((i = 0; i < runs; ++i)); do
    out=$("$window" "$file" 3 2> /dev/null)
    firsts+=("$(echo "$out" | sed -n 1p)")
    laters+=("$(echo "$out" | sed -n 2,3p)")
  done
  echo "$(printf '%s\n' "${firsts[@]}" | middle) $(printf '%s\n' "${laters[@]}" | middle)"
}
measure_delete_rows() {
  delete_doc=$(first_delete "$doc")
  delete_large=$(first_delete "$large")
  local deletes=() undos=() out
  for ((i = 0; i < runs; ++i)); do
    out=$("$window" --all "$doc" 2> /dev/null)
    deletes+=("$(field "$out" 1)")
    undos+=("$(field "$out" 2)")
  done
  delete_all="$(printf '%s\n' "${deletes[@]}" | middle) $(printf '%s\n' "${undos[@]}" | middle)"
}
print_delete_rows() {
  printf '| первое удаление лесосеки после открытия, %s / %s лесосек (stumpex-window-bench) | %s / %s мс процессора потока окна (следующие: %s / %s мс) | — | — | ≤ 16 мс: %s |\n' \
    "$cuts" "$(( cuts * 3 ))" "$(field "$delete_doc" 1)" "$(field "$delete_large" 1)" \
    "$(field "$delete_doc" 2)" "$(field "$delete_large" 2)" \
    "$(met "$(awk -v a="$(field "$delete_doc" 1)" -v b="$(field "$delete_large" 1)" 'BEGIN { print (a > b) ? a : b }')" 16)"
  printf '| удаление всех %s лесосек (Ctrl+A, «Удалить») и его отмена (stumpex-window-bench --all) | %s / %s мс процессора потока окна | — | — | — (для сведения) |\n' \
    "$cuts" "$(field "$delete_all" 1)" "$(field "$delete_all" 2)"
}

# From exec to the first paint of the window: the program beside a bare Qt Widgets window, both
# timed the same way (each prints the clock at its first paint and ends), in paired runs.
start_once() {
  local start painted
  start=$(date +%s%N)
  painted=$(STUMPEX_EXIT_AT_FIRST_PAINT=1 "$@" 2> /dev/null | tail -n 1)
  [[ -n $painted ]] || { echo "Окно не показано: $*" >&2; exit 1; }
  awk -v a="$start" -v b="$painted" 'BEGIN { printf "%.6f", (b - a) / 1e9 }'
}
measure_start_rows() {
  local a b c ta=() tb=() tc=() ratios=() text_ratios=()
  start_once "$program" > /dev/null
  start_once "$bare" > /dev/null
  start_once "$bare" --text > /dev/null
  for ((i = 0; i < runs; ++i)); do
    a=$(start_once "$program")
    b=$(start_once "$bare")
    c=$(start_once "$bare" --text)
    ta+=("$a"); tb+=("$b"); tc+=("$c")
    ratios+=("$(awk -v x="$a" -v y="$b" 'BEGIN { printf "%.4f", x / y }')")
    text_ratios+=("$(awk -v x="$a" -v y="$c" 'BEGIN { printf "%.4f", x / y }')")
  done
  start_program=$(printf '%s\n' "${ta[@]}" | middle)
  start_bare=$(printf '%s\n' "${tb[@]}" | middle)
  start_ratio=$(printf '%s\n' "${ratios[@]}" | middle)
  start_text=$(printf '%s\n' "${tc[@]}" | middle)
  start_text_ratio=$(printf '%s\n' "${text_ratios[@]}" | middle)
}
print_start_rows() {
  printf '| от запуска до первой отрисовки окна (%s) | %s с | пустое окно Qt Widgets %s с | %s× (медиана пар) | ≤ 1.3×: %s |\n' \
    "$QT_QPA_PLATFORM" "$start_program" "$start_bare" "$(awk -v r="$start_ratio" 'BEGIN { printf "%.2f", r }')" \
    "$(met "$start_ratio" 1.3)"
  printf '| то же, опора — окно Qt Widgets с одной строкой текста (шрифты загружены) | %s с | %s с | %s× (медиана пар) | — (для сведения) |\n' \
    "$start_program" "$start_text" "$(awk -v r="$start_text_ratio" 'BEGIN { printf "%.2f", r }')"
}

cat "$doc" "$few" "$large" "$xlsdoc" > /dev/null # the page cache warm
measure_open_rows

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

peak_csv=$(peak "$cli" export "$doc" "$work/list.csv")

report=$(measure "$cli" report "$reportdoc" "$work/report.pdf")
pages=$(pdfinfo "$work/report.pdf" 2> /dev/null | awk '/^Pages:/ { print $2 }')
peak_report=$(peak "$cli" report "$reportdoc" "$work/report.pdf")
peak_report_open=$(peak "$cli" info "$reportdoc")

measure_delete_rows
measure_recovery_rows
measure_start_rows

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
# paired_runs FIRST SECOND: two functions that each run one command; prints the medians of the
# processor times of each and of FIRST / SECOND per pair.
paired_runs() {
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
  c=$(paired_runs run_sheet run_csv)
  x=$(paired_runs run_sheet run_xlsx)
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
  s=$(paired_runs run_summary run_infos)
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
print_open_rows
export_rows
printf '| пиковая память экспорта в CSV | %s | открытие %s | %s | ≤ 1.1× открытия |\n' \
  "$(mib "$peak_csv")" "$(mib "$peak_open")" "$(ratio "$peak_csv" "$peak_open")"
printf '| отчёт по всем 1000 лесосекам в PDF (stumpex-cli report) | %s, %s страниц, пик %s | открытие того же документа, пик %s | %s страниц/с по часам; память сверх открытия %s | ≤ 100 МиБ сверх открытия; ≥ 1000 страниц/с |\n' \
  "$(seconds "$report")" "${pages:-?}" "$(mib "$peak_report")" "$(mib "$peak_report_open")" \
  "$(awk -v p="${pages:-0}" -v t="$(wall "$report")" 'BEGIN { if (t > 0) printf "%.0f", p / t; else print "—" }')" \
  "$(mib "$(awk -v a="$peak_report" -v b="$peak_report_open" 'BEGIN { print a - b }')")"
print_delete_rows
print_recovery_rows
print_start_rows
printf '| экспорт %s лесосек в .xls | %s | запись тех же байтов (cp) %s | %s процессора | — |\n' \
  "$xlscuts" "$(seconds "$xls")" "$(seconds "$write_xls")" "$(ratio "$(cpu "$xls")" "$(cpu "$write_xls")")"
if [[ -n $refuse ]]; then
  printf '| отказ в экспорте %s строк в .xls | %s | открытие документа %s | %s процессора | до построения списка |\n' \
    "$cuts" "$(seconds "$refuse")" "$(seconds "$open_doc")" "$(ratio "$(cpu "$refuse")" "$(cpu "$open_doc")")"
fi
summary_rows
