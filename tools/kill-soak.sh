#!/usr/bin/env bash
# Kills the scripted player at random moments and restarts it on the same data directory: every
# start runs the store's restart checks (the ledger of what was flushed, units in one place, no
# starter layout twice, no paid item lost or credited twice) and stops with status 1 when one
# fails. Ends with one clean bounded run (a day) that must exit 0.
#   bash tools/kill-soak.sh [--rounds N] [--build DIR] [--seed S] [--data-dir DIR]
#     --rounds N     kills to make (default 20; 500 for a long soak)
#     --build DIR    build directory holding game/petshop (default: build)
#     --seed S       seeds the kill moments and each round's game (default: 1)
#     --data-dir DIR play in DIR (kept afterwards) instead of a fresh temporary one
# Exit status 0 when every round held; 1 otherwise. A failing round's data directory, as it was
# before that start and after it, is kept and its path printed.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=20
build=build
seed=1
data=""
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --data-dir) data="$2"; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "kill-soak: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
done
case "$rounds$seed" in *[!0-9]*) echo "kill-soak: --rounds and --seed take whole numbers" >&2; exit 2 ;; esac

bin="$build/game/petshop"
if [ ! -x "$bin" ]; then
  echo "kill-soak: $bin is missing; build it first (cmake --build $build --target petshop)" >&2
  exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/petshop-kill-soak-XXXXXX")"
if [ -z "$data" ]; then data="$work/data"; fi
mkdir -p "$data"
kept="$work/failed"

# Every figure of the run comes from this seed: the same seed kills at the same wall moments.
RANDOM=$seed
# A number in [lo, hi) thousandths of a second, as seconds.
pick() {
  local lo=$1 hi=$2
  local ms=$(( lo + ( (RANDOM << 15 | RANDOM) % (hi - lo) ) ))
  printf '%d.%03d' $((ms / 1000)) $((ms % 1000))
}

# What a log must never say, whatever the run's exit status (a player that got stuck says so
# before it would exit 3).
bad_pattern='autoplay check failed:|auto player: stuck'
bad_pattern+='|_Unreadable_|cannot be read as stored|kept the unusable store|unreadable row'
bad_pattern+='|runtime error|AddressSanitizer|LeakSanitizer'
bad_lines() {
  grep -E -m 5 "$bad_pattern" "$1" || true
}

failures=0 kills=0 exited=0 started=0 day_lines=0
declare -A landed=([start]=0 [first-day]=0 [mid-day]=0 [new-day]=0)
first_day_done=0 # some round printed a day line: the tutorial is behind
t0=$SECONDS

# The data directory as it is now, without the logs (each round's output holds its own log).
snapshot() {
  rm -rf "$work/before"
  mkdir -p "$work/before"
  tar -C "$data" --exclude='petshop.log*' -cf - . | tar -C "$work/before" -xf -
}

fail() { # round, why, output
  local r=$1 why=$2 out=$3
  failures=$((failures + 1))
  mkdir -p "$kept"
  cp -a "$work/before" "$kept/round-$r-before" 2>/dev/null || true
  cp -a "$data" "$kept/round-$r-after"
  cp "$out" "$kept/round-$r.out"
  echo "kill-soak: round $r FAILED: $why"
  echo "kill-soak:   data dir kept: $kept/round-$r-before (as it started), $kept/round-$r-after; output: $kept/round-$r.out"
  grep -E 'autoplay check failed:|\[error\]' "$out" | head -10 | sed 's/^/kill-soak:   | /' || true
}

for ((r = 1; r <= rounds; ++r)); do
  out="$work/round-$r.out"
  snapshot
  # Where to aim: right after the start (the restart itself), in the tutorial while no day has
  # ended yet (a few seconds of a headless run), anywhere in a day (one runs about a second)
  # with its deliveries and payments, or just after a day line (the day's end and the next
  # day's start, with their saves).
  if [ $((RANDOM % 6)) -eq 0 ]; then mode=start; delay=$(pick 50 900)
  elif [ "$first_day_done" -eq 0 ]; then mode=first-day; delay=$(pick 200 6000)
  else
    case $((RANDOM % 3)) in
      0) mode=new-day; delay=$(pick 0 40) ;;
      *) mode=mid-day; delay=$(pick 300 3000) ;;
    esac
  fi
  "$bin" --headless --scene Autoplay --seed $((seed * 1000 + r)) --seconds 1000000 --data-dir "$data" \
    >"$out" 2>&1 &
  pid=$!
  started=$((started + 1))
  if [ "$mode" = new-day ]; then
    # Wait (at most a minute) for this run's first day line, then strike.
    for ((i = 0; i < 3000; ++i)); do
      grep -q '^autoplay day=' "$out" && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.02
    done
  fi
  sleep "$delay"
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null && status=0 || status=$?
  else
    wait "$pid" && status=0 || status=$?
  fi
  lines=$(grep -c '^autoplay day=' "$out" || true)
  day_lines=$((day_lines + lines))
  if [ "$lines" -gt 0 ]; then first_day_done=1; fi
  if [ "$status" -eq 137 ]; then
    kills=$((kills + 1))
    landed[$mode]=$((landed[$mode] + 1))
  else
    exited=$((exited + 1))
  fi
  bad="$(bad_lines "$out")"
  if [ -n "$bad" ]; then
    fail "$r" "$(echo "$bad" | head -1)" "$out"
  elif [ "$status" -ne 137 ] && [ "$status" -ne 0 ]; then
    fail "$r" "the player exited with status $status before the kill" "$out"
  fi
  printf 'kill-soak: round %d/%d: %s, killed after %ss (status %d, %d day line(s))\n' \
    "$r" "$rounds" "$mode" "$delay" "$status" "$lines"
done

# A clean, bounded run on what the kills left: a whole day ends and the next begins, exit 0.
out="$work/clean.out"
snapshot
clean=ok
if timeout 1800 "$bin" --headless --scene Autoplay --seed $((seed * 1000)) --days 1 --data-dir "$data" >"$out" 2>&1; then
  status=0
else
  status=$?
fi
bad="$(bad_lines "$out")"
if [ "$status" -ne 0 ] || [ -n "$bad" ] || ! grep -q '^autoplay day=' "$out"; then
  clean="failed (status $status)"
  fail clean "the clean one-day run: status $status${bad:+; $(echo "$bad" | head -1)}" "$out"
fi

wall=$((SECONDS - t0))
shown="$data"
if [ "$failures" -eq 0 ] && [ "$data" = "$work/data" ]; then shown="(temporary, removed)"; fi
echo "kill-soak: rounds=$rounds kills=$kills exited-early=$exited failures=$failures" \
  "landed: start=${landed[start]} first-day=${landed[first-day]} mid-day=${landed[mid-day]} new-day=${landed[new-day]}" \
  "day-lines=$day_lines clean-run=$clean wall=${wall}s data=$shown"
if [ "$failures" -gt 0 ]; then
  echo "kill-soak: FAILED; kept for inspection under $kept"
  exit 1
fi
# Nothing to inspect: a temporary data directory goes.
if [ "$data" = "$work/data" ]; then rm -rf "$work"; else rm -rf "$work/before" "$work"/round-*.out "$work/clean.out"; rmdir "$work" 2>/dev/null || true; fi
