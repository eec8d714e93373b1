#pragma once
// Builds a workbook from a sheet fixture: a small JSON file of cells (texts,
// numbers, fonts, fills, borders, alignment, comments), merges, header sizes
// and outline levels, frozen panes, zoom, selection and pictures. Unknown
// keys are ignored; a malformed file raises std::runtime_error with the reason.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <memory>

#include "spreadsheet/model/workbook/ssWorkbook.h"

struct TSheetFixture {
    std::unique_ptr<TssWorkbook> Workbook;
    // The client size the fixture asks to be shown in (800 x 600 by default).
    QSize ViewSize{800, 600};
    int LeftCol = 0;
    int TopRow = 0;
};

TSheetFixture BuildSheetFixture(const QByteArray& json);
TSheetFixture LoadSheetFixture(const QString& path);
