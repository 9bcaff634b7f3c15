#!/usr/bin/env bash
# The scripted player for N game days from a fresh data directory, its audit checking every game
# hour; with --sanitize in the AddressSanitizer and UndefinedBehaviorSanitizer build (build-asan,
# configured and built as `tools/run-tests.sh --sanitize` does, so after the suite it is reused).
#   bash tools/soak.sh --days N [--sanitize] [--seed S] [--build DIR]
#     --days N     game days to end (and the next to begin)
#     --sanitize   run in build-asan; any sanitizer report fails the soak
#     --seed S     the game's seed (default: 1)
#     --build DIR  build directory (default: build; with --sanitize, build-asan)
#   PETSHOP_JOBS=N limits the sanitizer build's parallel jobs.
# Exit status 0 when the run exited 0 (the audit held, the player never got stuck) with no
# sanitizer report and no failed check in its output; 1 otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

days=""
sanitize=0
seed=1
build=""
while [ $# -gt 0 ]; do
  case "$1" in
    --days) days="$2"; shift 2 ;;
    --sanitize) sanitize=1; shift ;;
    --seed) seed="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "soak: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
done
case "$days" in ''|*[!0-9]*|0) echo "soak: --days N (N >= 1) is required" >&2; exit 2 ;; esac
case "$seed" in ''|*[!0-9]*) echo "soak: --seed takes a whole number" >&2; exit 2 ;; esac

if [ "$sanitize" -eq 1 ]; then
  # The flags of tools/run-tests.sh --sanitize, to the letter: different ones would rebuild it all.
  werror="${PETSHOP_WERROR:-}"
  if [ -z "$werror" ]; then
    if [ "${CI:-}" = true ]; then werror=ON; else werror=OFF; fi
  fi
  build="${build:-build-asan}"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPETSHOP_SANITIZE=ON -DPETSHOP_BUILD_BENCH=OFF \
    "-DPETSHOP_WERROR=$werror" >/dev/null
  cmake --build "$build" --target petshop ${PETSHOP_JOBS:+-j "$PETSHOP_JOBS"}
  # Stop at the first report, and make it fail the run.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1
fi

build="${build:-build}"
bin="$build/game/petshop"
if [ ! -x "$bin" ]; then
  echo "soak: $bin is missing; build it first (cmake --build $build --target petshop)" >&2
  exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/petshop-soak-XXXXXX")"
out="$work/soak.out"
t0=$SECONDS
if "$bin" --headless --scene Autoplay --seed "$seed" --days "$days" --data-dir "$work/data" >"$out" 2>&1; then
  status=0
else
  status=$?
fi
wall=$((SECONDS - t0))

grep '^autoplay day=' "$out" | sed 's/^/soak: /' || true
reports=$(grep -c -E 'runtime error|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer' "$out" || true)
checks=$(grep -c 'autoplay check failed:' "$out" || true)
ended=$(grep -c '^autoplay day=' "$out" || true)
echo "soak: days=$days ended=$ended seed=$seed sanitize=$sanitize status=$status sanitizer-reports=$reports" \
  "failed-checks=$checks wall=${wall}s"
if [ "$status" -ne 0 ] || [ "$reports" -ne 0 ] || [ "$checks" -ne 0 ] || [ "$ended" -lt "$days" ]; then
  grep -E -m 20 'runtime error|Sanitizer|autoplay check failed:|SUMMARY' "$out" | sed 's/^/soak: | /' || true
  echo "soak: FAILED; output and data dir kept in $work"
  exit 1
fi
rm -rf "$work"
