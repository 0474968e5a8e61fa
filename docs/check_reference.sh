#!/usr/bin/env bash
# The documentation check: check_reference.sh <Doxyfile>
# Doxygen makes the reference and guide into a scratch folder and must warn about nothing (an
# undocumented public name, a broken link or command) and show no missing picture; then the same settings
# run on a header with one undocumented function must fail and name it, so the check cannot pass
# vacuously.
set -euo pipefail
doxyfile=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run_doxygen <output dir> [extra settings...]: the configured settings with the extras last.
run_doxygen() {
  local out=$1
  shift
  mkdir -p "$out"
  { cat "$doxyfile"; echo "OUTPUT_DIRECTORY = $out"; echo "WARN_LOGFILE = $out/warnings.log"; printf '%s\n' "$@"; } |
    doxygen - >"$out/doxygen.out" 2>&1
}

if ! run_doxygen "$work/docs"; then
  echo "FAIL: doxygen warns about the public headers or the guide:" >&2
  cat "$work/docs/warnings.log" "$work/docs/doxygen.out" >&2
  exit 1
fi
[ ! -s "$work/docs/warnings.log" ] || { echo "FAIL: warnings:" >&2; cat "$work/docs/warnings.log" >&2; exit 1; }
for page in index.html getting_started.html catalogue.html classorbel_1_1ListBox.html namespacekit_1_1headless.html; do
  [ -s "$work/docs/html/$page" ] || { echo "FAIL: the HTML lacks $page" >&2; exit 1; }
done

# Doxygen leaves a picture it cannot find out silently: every picture the pages show must be there.
missing=$(cd "$work/docs/html" && grep -oh '<img src="[^"]*"' ./*.html | sed 's/^<img src="//; s/"$//' | sort -u |
  while read -r picture; do [ -e "$picture" ] || echo "$picture"; done)
[ -z "$missing" ] || { echo "FAIL: pictures missing from the HTML: $missing" >&2; exit 1; }

mkdir -p "$work/sample"
printf '/// @file\n/// A sample.\nnamespace sample {\n/// Documented.\nint documented();\nint left_undocumented();\n}\n' \
  >"$work/sample/sample.h"
if run_doxygen "$work/bad" "INPUT = $work/sample/sample.h" "USE_MDFILE_AS_MAINPAGE =" "IMAGE_PATH ="; then
  echo "FAIL: doxygen accepted an undocumented public name" >&2
  exit 1
fi
grep -q "left_undocumented" "$work/bad/warnings.log" || { echo "FAIL: the warning does not name it" >&2; exit 1; }
echo "ok: every public name is documented; an undocumented one fails the check"
