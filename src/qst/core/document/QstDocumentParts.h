#pragma once
// Parts of a questionnaire document that later work fills: its printing
// settings (the printing of questionnaires),
// its multi-tab groups and transpositions (the patterns and groups). Here
// they hold what the document itself resets and clears.

#include "qst/core/document/QstCancelStack.h"
#include "qst/core/document/QstObjects.h"
#include "qst/core/document/QstPrintSettings.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

// What the printing of a questionnaire keeps beside its settings (the print
// engine's objects, made at the first print by src/qst/print); freed with the
// settings' reset.
class IQstPrintingObjects {
public:
    virtual ~IQstPrintingObjects() = default;
};

class TQstPrinting {
public:
    // Back to the settings of a new document, without printing objects.
    void Reset()
    {
        Objects.reset();
        PrintOnlyPrintableSheets = true;
        ReadAttributes.clear();
        PageSetup.Reset();
        PDFExportOptions.Reset();
    }
    // The archive's "printing" element: its "PageSetup" and
    // "PDFExportOptions" children; its own attributes are kept as read.
    void LoadFromXml(const TSAXElement& element);
    bool PrintOnlyPrintableSheets = true;
    QHash<QString, QString> ReadAttributes;
    TQstPrinterPageSetup PageSetup;
    TQstPDFExportOptions PDFExportOptions;
    std::unique_ptr<IQstPrintingObjects> Objects;
};

class TQstMultitabGroup;
class TQstTransposition;
