/* The benchmark's sheet, shared by both writers: ROWS x COLS cells; every
   STRING_EVERY-th column holds one of TEXTS distinct texts, the others numbers;
   row 1 is bold, column 2 has the format 0.00. Beside the cells: CHARTS
   column charts of column A's first ten numbers, PICTURES pictures (the
   files picture<k>.png of the folder the runner names) and COMMENTS
   comments of distinct texts, each kind in a column of its own, one every
   DRAWING_STEP rows. */
#define XLSX_BENCH_ROWS 50000
#define XLSX_BENCH_COLS 20
#define XLSX_BENCH_STRING_EVERY 5
#define XLSX_BENCH_TEXTS 1000
#define XLSX_BENCH_NUMBER(row, col) ((row) * 1.25 + (col) / 8.0)
#define XLSX_BENCH_CHARTS 100
#define XLSX_BENCH_PICTURES 100
#define XLSX_BENCH_COMMENTS 1000
#define XLSX_BENCH_DRAWING_STEP 20
#define XLSX_BENCH_CHART_COL 22
#define XLSX_BENCH_PICTURE_COL 32
