/* The reference writer: the benchmark's sheet written with libxlsxwriter.
   Usage: bench_xlsx_libxlsxwriter OUT PICTURES [constant]  (PICTURES: the
   folder of the pictures; "constant": its constant-memory mode). Prints the
   write time in seconds. */
#include "BenchShape.h"

#include <stdio.h>
#include <string.h>
#include <time.h>
#include <xlsxwriter.h>

/* Exits with 2 when OUT or PICTURES is missing and with 1 when closing the workbook reports an
   error; the time is printed only on success. The clock runs from before the workbook is created
   until it has been closed. */
int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    lxw_workbook_options options = {0};
    /* argc is tested first, since argv[3] names a third argument only when one was given. */
    options.constant_memory = argc > 3 && strcmp(argv[3], "constant") == 0 ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* workbook = workbook_new_opt(argv[1], &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Data");
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* decimals = workbook_add_format(workbook);
    format_set_num_format(decimals, "0.00");
    char text[256];
    /* The drawings and comments first: the constant-memory mode writes rows as they come. */
    for (int k = 0; k < XLSX_BENCH_CHARTS; ++k) {
        lxw_chart* chart = workbook_add_chart(workbook, LXW_CHART_COLUMN);
        chart_add_series(chart, NULL, "=Data!$A$2:$A$11");
        /* libxlsxwriter counts rows and columns from zero: k = 0 lands on row index 1, which is
           row 2, and column 22 becomes index 21. */
        worksheet_insert_chart(sheet, 1 + k * XLSX_BENCH_DRAWING_STEP, XLSX_BENCH_CHART_COL - 1, chart);
    }
    for (int k = 0; k < XLSX_BENCH_PICTURES; ++k) {
        snprintf(text, sizeof text, "%s/picture%d.png", argv[2], k);
        worksheet_insert_image(sheet, 1 + k * XLSX_BENCH_DRAWING_STEP, XLSX_BENCH_PICTURE_COL - 1, text);
    }
    for (int k = 0; k < XLSX_BENCH_COMMENTS; ++k) {
        snprintf(text, sizeof text, "comment %d", k);
        worksheet_write_comment(sheet, 1 + k * XLSX_BENCH_DRAWING_STEP, 0, text);
    }
    for (int row = 1; row <= XLSX_BENCH_ROWS; ++row)
        for (int col = 1; col <= XLSX_BENCH_COLS; ++col) {
            /* Row 1 wins over column 2, so the cell where they meet is bold without the 0.00
               format. */
            lxw_format* format = row == 1 ? bold : col == 2 ? decimals : NULL;
            if (col % XLSX_BENCH_STRING_EVERY == 0) {
                snprintf(text, sizeof text, "text %d", (row * XLSX_BENCH_COLS + col) % XLSX_BENCH_TEXTS);
                worksheet_write_string(sheet, row - 1, col - 1, text, format);
            } else {
                worksheet_write_number(sheet, row - 1, col - 1, XLSX_BENCH_NUMBER(row, col), format);
            }
        }
    /* libxlsxwriter assembles the package when the workbook is closed, so the second clock reading
       has to come after this call, which also frees the workbook. */
    if (workbook_close(workbook) != LXW_NO_ERROR)
        return 1;
    clock_gettime(CLOCK_MONOTONIC, &t1);
    printf("write %.3f\n", (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9);
    return 0;
}
