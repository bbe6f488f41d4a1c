#!/usr/bin/env bash
# Builds the suite, writes an example study and runs the whole chain on it:
# Ostrelly and Ostrund on the well list, Brenlow on the stream-routing input,
# Pelmark and Pelvarro on the example model output. Each program runs in a
# folder of its own (the inputs linked in), so the outputs stay apart.
#
# Usage: tools/run_example.sh [output folder]   (default: ./example)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
out=$(realpath -m "${1:-$top/example}")

cmake -S "$top" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target make_example Ostrelly Ostrund Brenlow Pelmark Pelvarro

rm -rf "$out"
mkdir -p "$out"
echo "== writing the example study into $out/inputs"
"$build/make_example" "$out/inputs" --wells 3000 --blocks 60 --first-year 1939 --last-year 1940 | tail -n 1

run() {
  local program=$1 parameters=$2
  shift 2
  local dir="$out/$program"
  mkdir -p "$dir"
  for f in "$parameters" "$@"; do ln -s "../inputs/$f" "$dir/$f"; done
  echo
  echo "== $program $parameters   (in $dir)"
  local status=0
  (cd "$dir" && "$build/$program" "$parameters" >console.txt 2>errors.txt) || status=$?
  head -n 8 "$dir/console.txt" | cut -c 1-120
  local lines
  lines=$(wc -l <"$dir/console.txt")
  [ "$lines" -gt 8 ] && echo "   ... ($lines console lines in all, in $dir/console.txt)"
  cat "$dir/errors.txt"
  echo "   exit status $status; outputs:"
  (cd "$dir" && find . -maxdepth 1 -type f ! -name console.txt ! -name errors.txt -printf '     %p  %s bytes\n' | sort)
}

run Ostrelly wells.par model.wel cells.dat
run Ostrund wells.par model.wel cells.dat
run Brenlow streams.par model.sfr names.txt
run Pelmark results.par zones.dat case1.hds case1.wbd case1.rbd case1.ebd case1.cbb case1.sbd
run Pelvarro results.par zones.dat case1.hds case1.wbd case1.rbd case1.ebd case1.cbb case1.sbd

echo
echo "Every program's console output is in its folder's console.txt; inputs are in $out/inputs."
