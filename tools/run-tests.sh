#!/usr/bin/env bash
# Installs what the project needs, builds everything and runs every test.
#   --sanitize   the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# Warnings are errors only in CI (CI=true, or PETSHOP_WERROR=ON): elsewhere a newer compiler's
# new warning must not stop the build.
set -euo pipefail
cd "$(dirname "$0")/.."

werror="${PETSHOP_WERROR:-}"
if [ -z "$werror" ]; then
  if [ "${CI:-}" = true ]; then werror=ON; else werror=OFF; fi
fi

dir=build
# Passed every time, so a build dir configured earlier follows the change.
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DPETSHOP_WERROR=$werror")
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  flags=(-DCMAKE_BUILD_TYPE=Debug -DPETSHOP_SANITIZE=ON -DPETSHOP_BUILD_BENCH=OFF "-DPETSHOP_WERROR=$werror")
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi

bash tools/install-deps.sh
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
