#pragma once
// A chart written as a part of its own, in the form its context names: the
// questionnaire's own form with a context of its defaults, an XLSX package's
// chart part through the package's part writer (`xlsx/ssXLSXChartPart.h`),
// which hands in its picture store and its naming of sheets.

#include "spreadsheet/charts/ssChartWriteContext.h"

class QIODevice;
class TssChart;

// `chart`'s "chartSpace" on `stream` from its start; true when every element was closed.
bool WriteChartPart(TssChart& chart, QIODevice& stream, const TssChartWriteContext& context = {});
