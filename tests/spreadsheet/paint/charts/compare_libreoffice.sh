#!/bin/sh
# Draws the bar fixtures (bar_fixtures.py) with our chart code (xlsxchart) and
# with LibreOffice (PDF through a throw-away profile, then pdftoppm), side by
# side in OUTDIR, to be looked at: LibreOffice is a comparison, not the oracle
# (the scales follow the axis rules the tests check by number).
#   compare_libreoffice.sh OUTDIR [build dir, default build/asan]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
out=$1
build=${2:-$root/build/asan}
mkdir -p "$out"
/usr/bin/python3 "$here/bar_fixtures.py" "$out"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
for xlsx in "$out"/*.xlsx; do
  name=$(basename "$xlsx" .xlsx)
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
    "$build/tests/spreadsheet/paint/charts/xlsxchart/xlsxchart" "$xlsx" "$out/${name}_ours"
  soffice "-env:UserInstallation=file://$profile" --headless --convert-to pdf --outdir "$out" "$xlsx" >/dev/null 2>&1
  pdftoppm -r 96 -png -singlefile "$out/$name.pdf" "$out/${name}_libreoffice"
done
ls "$out"/*.png
