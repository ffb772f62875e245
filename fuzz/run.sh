#!/usr/bin/env bash
# Runs every fuzz target of a built fuzz tree.
#   fuzz/run.sh <fuzz build folder> <seconds per target> [target name filter]
# Each target first runs the cases kept in fuzz/regressions/<target>/, each
# whole, then fuzzes from its seeds (written by the target itself from files
# the engine made) and from the kept cases.
# FUZZ_JOBS targets run at a time (1 unless set); their reports come in the
# order of the targets. New findings land in <build>/findings/; the script
# fails when any target found a crash, a hang, a leak or a sanitizer report.
set -uo pipefail

build=${1:?fuzz build folder}
seconds=${2:?seconds per target}
filter=${3:-}
jobs=${FUZZ_JOBS:-1}
source_dir=$(cd "$(dirname "$0")" && pwd)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$source_dir/../testing/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
# The targets' scratch folders in memory where there is a memory file system:
# each run opens, syncs and closes a collection, and syncing to disk would
# take most of the time (FUZZ_TMPDIR chooses another place).
if [ -n "${FUZZ_TMPDIR:-}" ]; then export TMPDIR=$FUZZ_TMPDIR
elif [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

findings="$build/findings"
mkdir -p "$findings"

# Runs one target; its report goes to <findings>/<name>.report, and a failed
# run leaves <findings>/<name>.failed.
run_target() {
  local target=$1 name
  name=$(basename "$target")
  local corpus="$build/corpus/$name" log="$findings/$name.log" report="$findings/$name.report"
  rm -f "$findings/$name.failed"
  mkdir -p "$corpus"
  local dirs=("$corpus")
  [ -d "$source_dir/regressions/$name" ] && dirs+=("$source_dir/regressions/$name")
  echo "== $name (${seconds}s)" >"$report"
  # The kept cases first, each named and whole: libFuzzer cuts the files of
  # a corpus folder to -max_len, and a deep case may be longer.
  local kept=("$source_dir/regressions/$name"/*)
  if [ -e "${kept[0]}" ] &&
     ! "$target" -timeout=10 -rss_limit_mb=2560 -artifact_prefix="$findings/$name-" "${kept[@]}" >"$log.kept" 2>&1; then
    touch "$findings/$name.failed"
    grep -m5 -E "ERROR|runtime error|timeout|Running:" "$log.kept" >>"$report"
    return
  fi
  # The target writes its seeds into the corpus at its start.
  if ! KV_FUZZ_SEEDS="$corpus" "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len=65536 \
       -artifact_prefix="$findings/$name-" -print_final_stats=1 "${dirs[@]}" >"$log" 2>&1; then
    touch "$findings/$name.failed"
    grep -m5 -E "ERROR|runtime error|timeout|Test unit written" "$log" >>"$report"
  fi
  { grep -E "^stat::number_of_executed_units|^#[0-9]+.*DONE" "$log" | tail -2 | tr '\n' ' '; echo; } >>"$report"
}

names=()
for target in "$build"/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  [ -n "$filter" ] && [[ "$name" != *$filter* ]] && continue
  names+=("$name")
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  run_target "$target" &
done
wait

failed=()
for name in "${names[@]}"; do
  cat "$findings/$name.report"
  [ -e "$findings/$name.failed" ] && failed+=("$name")
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "Fuzz findings in: ${failed[*]} (logs and inputs under $findings)"
  exit 1
fi
