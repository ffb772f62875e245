#!/usr/bin/env bash
# Runs every benchmark program of a built bench tree to its end.
#   bench/run.sh <bench build folder> [program name filter]
# Each program's output goes to the screen and to <build>/bench/logs/<name>.log.
# A program that exits with a failure (a crash, an abort) or whose run
# reports an error (Google Benchmark's "ERROR OCCURRED", which a benchmark
# sets when what it measured went wrong) is a failure; the others still run.
# At the end the failures are listed, and the script fails when there is one.
set -uo pipefail

build=${1:?bench build folder}
filter=${2:-}
logs="$build/bench/logs"
mkdir -p "$logs"

# Programs measured on the platform a person uses run on an X server of
# their own (Xvfb, which `scripts/install-deps bench` installs) with xcb;
# without xvfb-run they fall back to the offscreen platform, and their
# label says so.
on_display=" program_step_bench "

failed=()
ran=0
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  name=$(basename "$b")
  [ -n "$filter" ] && [[ "$name" != *"$filter"* ]] && continue
  echo "== $name"
  ran=$((ran + 1))
  if [[ "$on_display" == *" $name "* ]] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb "$b" 2>&1 | tee "$logs/$name.log"
  else
    "$b" 2>&1 | tee "$logs/$name.log"
  fi
  status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ]; then
    failed+=("$name: exit status $status")
  elif grep -q "ERROR OCCURRED" "$logs/$name.log"; then
    failed+=("$name: $(grep -c "ERROR OCCURRED" "$logs/$name.log") run(s) reported an error, first: $(grep -m1 "ERROR OCCURRED" "$logs/$name.log" | sed 's/  */ /g')")
  fi
done

echo "== $ran benchmark program(s) run, ${#failed[@]} failed (logs in $logs)"
if [ "$ran" -eq 0 ]; then
  echo "no benchmark program found under $build/bench" >&2
  exit 1
fi
for f in "${failed[@]}"; do echo "FAILED $f" >&2; done
[ "${#failed[@]}" -eq 0 ]
