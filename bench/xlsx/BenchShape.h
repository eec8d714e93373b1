/* The benchmark's sheet, shared by both writers: ROWS x COLS cells; every
   STRING_EVERY-th column holds one of TEXTS distinct texts, the others numbers;
   row 1 is bold, column 2 has the format 0.00. */
#define XLSX_BENCH_ROWS 50000
#define XLSX_BENCH_COLS 20
#define XLSX_BENCH_STRING_EVERY 5
#define XLSX_BENCH_TEXTS 1000
#define XLSX_BENCH_NUMBER(row, col) ((row) * 1.25 + (col) / 8.0)
