#pragma once
// What a chart is being written as, handed to every element that writes
// itself through the writer it writes to, rather than set on the chart around
// a save: the form (the questionnaire's own, or a part of an XLSX package),
// the package's picture store and how the package names sheets.

#include "spreadsheet/drawingml/ChartXmlWriter.h"

#include <cstdint>

class IssCellExportContext;
class IssChartPictureWriter;

enum class TssChartForm : std::uint8_t {
    // The questionnaire's own form: a version, the "qst" extension, pictures by archive name.
    Questionnaire,
    // A chart part of an XLSX package: the style's compatibility block, pictures by relationship.
    Package,
};

struct TssChartWriteContext {
    TssChartForm Form = TssChartForm::Questionnaire;
    // Where a package part's pictures go; null outside a package (a picture is then written as "noFill").
    IssChartPictureWriter* Pictures = nullptr;
    // How the package names the sheets references read; null outside a package.
    const IssCellExportContext* SheetNames = nullptr;

    bool OwnForm() const { return Form == TssChartForm::Questionnaire; }
};

// The writer a chart writes itself to: the XML and what it is written as.
class IssChartXmlWriter : public IChartXmlWriter {
public:
    virtual const TssChartWriteContext& Context() const = 0;
};
