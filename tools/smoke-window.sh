#!/usr/bin/env bash
# CI smoke test of the real window: runs the RenderDemo scene and the store under a virtual X
# server for 120 frames each, writes a screenshot of each, and checks that the program exited
# cleanly and the pictures are not blank.
#   bash tools/smoke-window.sh [BUILD_DIR]   (default: build; the petshop target must be built)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
bin="$build/game/petshop"
if [ ! -x "$bin" ]; then
  echo "smoke-window: $bin is missing; build it first (cmake --build $build --target petshop)" >&2
  exit 1
fi
for tool in xvfb-run python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "smoke-window: $tool is not installed" >&2; exit 1; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/petshop-smoke-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# check_picture PNG MIN_COLOURS: decodes the PNG (8-bit RGB or RGBA, as stb writes it) and fails
# when it has fewer colours than that or one colour covers half of it.
check_picture() {
  python3 - "$1" "$2" <<'EOF'
import struct, sys, zlib

path, least = sys.argv[1], int(sys.argv[2])
data = open(path, "rb").read()
if data[:8] != b"\x89PNG\r\n\x1a\n":
    sys.exit("smoke-window: not a PNG file")
pos, idat, width = 8, b"", 0
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height, depth, ctype = struct.unpack(">IIBB", body[:10])
        if depth != 8 or ctype not in (2, 6):
            sys.exit("smoke-window: unexpected PNG format (depth %d, colour type %d)" % (depth, ctype))
        bpp = 3 if ctype == 2 else 4
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
raw = zlib.decompress(idat)
stride = width * bpp
rows, prev, i = [], bytearray(stride), 0
for _ in range(height):
    f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
    i += 1 + stride
    for x in range(stride):
        a = line[x - bpp] if x >= bpp else 0
        b = prev[x]
        c = prev[x - bpp] if x >= bpp else 0
        if f == 1: line[x] = (line[x] + a) & 255
        elif f == 2: line[x] = (line[x] + b) & 255
        elif f == 3: line[x] = (line[x] + ((a + b) >> 1)) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
counts = {}
for line in rows:
    for x in range(0, stride, bpp):
        key = bytes(line[x:x + 3])
        counts[key] = counts.get(key, 0) + 1
total = width * height
top = max(counts.values())
print("smoke-window: %dx%d, %d distinct colours, the commonest covers %.1f%%" % (width, height, len(counts), 100.0 * top / total))
if width != 1280 or height != 720:
    sys.exit("smoke-window: expected a 1280x720 picture")
if len(counts) < least or top > total * 0.5:
    sys.exit("smoke-window: the picture looks blank")
EOF
}

# shoot SCENE MIN_COLOURS: a screenshot of the scene in a real window, checked for a clean exit
# and a picture that is not blank.
shoot() {
  local scene="$1" shot="$work/$1.png" code
  # No sound card in CI: SDL's dummy driver still pulls the mixer at the real rate.
  set +e
  SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" xvfb-run -a -s "-screen 0 1280x720x24" \
    "$bin" --scene "$scene" --frames 120 --screenshot "$shot" --data-dir "$work/$scene" --stats
  code=$?
  set -e
  if [ "$code" -ne 0 ]; then
    echo "smoke-window: petshop exited with $code in $scene" >&2
    [ -f "$work/$scene/petshop.log" ] && tail -n 30 "$work/$scene/petshop.log" >&2
    exit 1
  fi
  if [ ! -s "$shot" ]; then
    echo "smoke-window: no screenshot of $scene was written" >&2
    exit 1
  fi
  check_picture "$shot" "$2"
}

shoot RenderDemo 2000
shoot FurlaneScene2 500
echo "smoke-window: ok"
