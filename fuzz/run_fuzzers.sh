#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build, all at once, each for a bounded time on
# a working copy of its corpus (the committed corpora are never written; the real
# model files of ../shared/real join the copies of the two plain-text targets
# when they are there). A crash, a sanitizer report, a wrong result (the
# targets' own checks), an input that runs longer than 10 s or a process above
# 2 GB is a finding: the script prints the target's report and the input in
# base64, and fails.
#
#   fuzz/run_fuzzers.sh BUILD_DIR SECONDS [TARGET...]
#
# Without targets it runs all of them. FUZZ_WORK=DIR keeps the working corpora
# and logs in DIR (default: a temporary directory, removed at the end).
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: $0 BUILD_DIR SECONDS [TARGET...]}"
seconds="${2:?usage: $0 BUILD_DIR SECONDS [TARGET...]}"
shift 2

# Each target with the longest input it is given.
declare -A max_len=(
  [free_format_roads]=4096
  [record_format]=4096
  [field_edit]=512
  [binary_records]=1024
  [whole_line_reads]=8192
  [cell_attributes]=8192
  [zone_mask]=65536
  [results_parameters]=8192
  [brenlow_rewrite]=16384
)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(free_format_roads record_format field_edit binary_records whole_line_reads cell_attributes
           zone_mask results_parameters brenlow_rewrite)
fi
text_targets=" free_format_roads whole_line_reads "

if [ -n "${FUZZ_WORK:-}" ]; then
  work="$FUZZ_WORK"
  mkdir -p "$work"
elif [ -d /dev/shm ] && [ -w /dev/shm ]; then
  work="$(mktemp -d -p /dev/shm)"  # the targets' cases write files: memory-backed when it can be
  trap 'rm -rf "$work"' EXIT
else
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
# The directories of the targets' cases, left behind when a target crashes.
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
real="$here/../../shared/real"

pids=()
trap 'kill "${pids[@]}" 2>/dev/null; exit 130' INT TERM
for t in "${targets[@]}"; do
  exe="$build/fuzz/fuzz_$t"
  if [ ! -x "$exe" ] || [ -z "${max_len[$t]:-}" ]; then
    echo "fuzz: no target $t in $build" >&2
    exit 2
  fi
  mkdir -p "$work/corpus/$t" "$work/findings"
  cp -r "$here/corpus/$t/." "$work/corpus/$t/"
  if [[ "$text_targets" == *" $t "* ]] && [ -d "$real" ]; then
    for f in "$real"/*; do
      case "$f" in *.md) continue ;; esac
      cp "$f" "$work/corpus/$t/real-$(basename "$f")"
    done
  fi
  "$exe" "$work/corpus/$t" -max_total_time="$seconds" -max_len="${max_len[$t]}" -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$work/findings/$t-" -print_final_stats=1 \
    >"$work/$t.log" 2>&1 &
  pids+=($!)
done

passed=0
failed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$t.log" | grep -o '[0-9]*$')
    echo "fuzz: $t: no finding in ${seconds} s (${runs:-?} inputs)"
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "fuzz: $t: FINDING"
    grep -v -e '^#' -e '^INFO:' -e '^  *"' "$work/$t.log" | tail -n 60
    for a in "$work/findings/$t-"*; do
      [ -e "$a" ] || continue
      echo "input $(basename "$a"), base64 (decode with base64 -d):"
      base64 -w 0 "$a"
      echo
    done
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
