#!/bin/sh
# The chart gallery: every XlsxWriter fixture (the bar set and the legend and
# pie set) drawn three ways, side by side in OUTDIR, to be looked at:
#   NAME_ours.png        our drawing (xlsxchart)
#   NAME_lo.png          LibreOffice's drawing of the fixture (PDF, pdftoppm)
#   NAME_lo_export.png   LibreOffice's drawing of our export of the fixture
#   NAME_row.png         the three in one row (when ImageMagick's montage is there)
# LibreOffice runs with a throw-away profile and prints each sheet on one
# page (the data and the chart), so charts beside the data are not cut off.
# Not a pixel test.
#   gallery.sh OUTDIR [build dir, default build/asan]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$1
build=${2:-$root/build/asan}
tool="$build/tests/spreadsheet/paint/charts/xlsxchart/xlsxchart"
mkdir -p "$out"
/usr/bin/python3 "$root/tests/spreadsheet/paint/charts/bar_fixtures.py" "$out"
/usr/bin/python3 "$here/legend_pie_fixtures.py" "$out"
profile=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$profile" "$work"' EXIT
lo_png() {  # XLSX, PNG name without extension
  soffice "-env:UserInstallation=file://$profile" --headless \
    --convert-to 'pdf:calc_pdf_Export:{"SinglePageSheets":{"type":"boolean","value":"true"}}' \
    --outdir "$work" "$1" >/dev/null 2>&1
  pdftoppm -r 96 -png -singlefile "$work/$(basename "$1" .xlsx).pdf" "$2"
}
for xlsx in "$out"/*.xlsx; do
  name=$(basename "$xlsx" .xlsx)
  case $name in *_export) continue ;; esac
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$tool" "$xlsx" "$work/${name}_ours" "$out/${name}_export.xlsx"
  mv "$work/${name}_ours1.png" "$out/${name}_ours.png"
  lo_png "$xlsx" "$out/${name}_lo"
  lo_png "$out/${name}_export.xlsx" "$out/${name}_lo_export"
  if command -v montage >/dev/null 2>&1; then
    montage "$out/${name}_ours.png" "$out/${name}_lo.png" "$out/${name}_lo_export.png" \
      -tile 3x1 -geometry +8+8 -label '%f' "$out/${name}_row.png"
  fi
done
ls "$out"/*_row.png 2>/dev/null || ls "$out"/*.png
