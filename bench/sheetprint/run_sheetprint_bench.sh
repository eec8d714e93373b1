#!/bin/sh
# Usage: run_sheetprint_bench.sh BUILD_DIR [rows] [cols]
# Our print engine and LibreOffice headless on the same styled sheet, in one
# run: ours prints from the workbook in memory (report built, pages drawn,
# file written); LibreOffice loads the XLSX our writer made and converts it.
set -e
build=${1:?build dir}
rows=${2:-10000}
cols=${3:-10}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$build/bench/sheetprint/bench_sheetprint" "$out/ours.pdf" "$out/sheet.xlsx" "$rows" "$cols" >"$out/ours.txt"
cat "$out/ours.txt"
start=$(date +%s.%N)
soffice --headless -env:UserInstallation=file://$out/lo --convert-to pdf --outdir "$out/lo-out" "$out/sheet.xlsx" >/dev/null 2>&1
end=$(date +%s.%N)
echo "libreoffice $(echo "$end - $start" | bc)"
echo "ours.pdf $(stat -c %s "$out/ours.pdf") bytes, $(pdfinfo "$out/ours.pdf" | awk '/^Pages/{print $2}') pages"
echo "libreoffice.pdf $(stat -c %s "$out/lo-out/sheet.pdf") bytes, $(pdfinfo "$out/lo-out/sheet.pdf" | awk '/^Pages/{print $2}') pages"
