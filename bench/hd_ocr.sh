#!/usr/bin/env bash
# HD OCR benchmark: VobSubs of 1920x1080 and 1280x720 frames drawn anti-aliased, as Blu-ray conversions
# draw them (white text, grey edge, black outline, 32 subtitles each), made by make_hd_vobsub, each read by
# ocr_bench beside Tesseract on the same pictures: DejaVu Sans and Liberation Sans at 40, 48, 56 and 64
# pixels on 1080 rows; the small text users meet most, 30 to 36 pixels, on 720 and 1080 rows (DejaVu
# Sans 30 with outlines of 2 and 3 pixels, which put its stems on columns of the other parity); serif
# type at 36 and 44 to 52 pixels.
# Every case is made twice, with the smoothed picture brought to the four codes by how much of each
# pixel the text covers (levels "cover": text from half a pixel, edge from a quarter) and by the
# brightness of the composited picture, as Blu-ray-to-VobSub converters do it (levels "brightness":
# text only from about 82 %, the edge from 63 %, so that hairlines show in the edge colour alone).
# Usage: bench/hd_ocr.sh [BUILD-FOLDER [OCR_BENCH-OPTIONS...]]   (the repository's build/ without an
#        argument; from any folder), e.g.
#        bench/hd_ocr.sh build --sensibility 985
# make_hd_vobsub writes a map of where each character lies beside each VobSub, so ocr_bench teaches
# as a user does: each asked glyph is answered with what it covers (--aligned-teacher: from the text).
# The space width is set as a user sets it in Advanced OCR Setup for such a disc: a seventh of the text
# size (an eighth for Liberation Serif, whose spaces are a quarter of its size), in the pixels of the
# half-size picture recognition reads (4 to 9).
# It prints a table, a row for each case and levels: ocr_bench's accuracy of run 2, post_ocr (after the
# Post OCR Correction's I and l pass and its removal of spaces between numbers), the questions of run 1
# and run 2, and Tesseract's accuracy on the same pictures. HD_OCR_VERBOSE=1 prints ocr_bench's whole
# last line below each row.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
shift || true
for tool in make_hd_vobsub ocr_bench; do
  if [ ! -x "$build/bench/$tool" ]; then
    echo "hd_ocr.sh: $build/bench/$tool is missing; build it with" >&2
    echo "  $top/scripts/build.sh --target $tool" >&2
    echo "or name the build folder that has it: $0 BUILD-FOLDER" >&2
    exit 2
  fi
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# frame, family, size in pixels, outline in pixels
cases=(
  "1920x1080|DejaVu Sans|40|2" "1920x1080|DejaVu Sans|48|2" "1920x1080|DejaVu Sans|56|2" "1920x1080|DejaVu Sans|64|2"
  "1920x1080|Liberation Sans|40|2" "1920x1080|Liberation Sans|48|2" "1920x1080|Liberation Sans|56|2"
  "1920x1080|Liberation Sans|64|2"
  "1280x720|DejaVu Sans|30|2" "1280x720|DejaVu Sans|30|3" "1280x720|Liberation Sans|34|2"
  "1280x720|Liberation Serif|36|2"
  "1920x1080|Liberation Sans|36|2" "1920x1080|DejaVu Sans|32|2"
  "1920x1080|DejaVu Serif|44|2" "1920x1080|Liberation Serif|50|2" "1920x1080|Liberation Serif|52|2"
)
# A field of ocr_bench's last line: NAME=VALUE.
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<" $2"; }
printf '%-36s %-10s %8s %8s %9s %9s %9s\n' case levels accuracy post_ocr questions q_run2 tesseract
for c in "${cases[@]}"; do
  IFS='|' read -r frame family size outline <<<"$c"
  case "$family" in
    "Liberation Serif") space=$(( (size + 2) / 8 )) ;;
    *) space=$(( (size + 3) / 7 )) ;;
  esac
  for levels in cover brightness; do
    name="$(echo "$family" | tr -d ' ')-$size-${frame#*x}p-outline$outline"
    file="$name-$levels"
    if ! QT_QPA_PLATFORM=offscreen "$build/bench/make_hd_vobsub" "$out" "$file" --family "$family" --size "$size" \
      --outline "$outline" --frame "$frame" --count 32 --levels "$levels" 2>"$out/make.log"; then
      echo "hd_ocr.sh: make_hd_vobsub failed for $file:" >&2
      cat "$out/make.log" >&2
      exit 1
    fi
    last=$("$build/bench/ocr_bench" --space-width "$space" "$@" "$out/$file.idx" "$out/$file.srt" | tail -1)
    printf '%-36s %-10s %8s %8s %9s %9s %9s\n' "$name" "$levels" "$(field accuracy "$last")" \
      "$(field post_ocr_accuracy "$last")" "$(field questions "$last")" "$(field questions_run2 "$last")" \
      "$(field tesseract_accuracy "$last")"
    if [ "${HD_OCR_VERBOSE:-0}" = 1 ]; then echo "  $last"; fi
  done
done
