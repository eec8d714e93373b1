#pragma once
// The printing of a questionnaire over the print engine: one sheet report
// link per printable sheet in a composition, the sheet's pictures and charts
// drawn on each page after its cells, the questionnaire's page setup applied
// to every link and read back from the page-setup dialog, and the PDF export
// with the document's information and security.
//
// What the printing asks of the program goes through IQstPrintingHost.

#include "qst/core/document/QstDocumentParts.h"
#include "qst/print/QstPrintingHost.h"
#include "spreadsheet/print/dxPSPdf.h"

#include <QPageLayout>
#include <QString>

#include <memory>
#include <vector>

class QWidget;
class TBasedxReportLink;
class TCustomdxGridSheetReportLink;
class TdxComponentPrinter;
class TQstSheet;
class TQuestionnaire;
class QRectF;
class TdxReportCellSSString;
struct TdxPSPageDrawInfo;
struct TdxPSRenderInfo;

// `name` with the extension ".pdf" in place of its own.
QString QstPDFFileName(const QString& name);
// The page size of a printer paper number; unknown numbers give A4 (logged).
QPageSize QstPaperSize(int paper);

class TQstPrintingSystem : public IQstPrintingObjects {
public:
    explicit TQstPrintingSystem(TQuestionnaire& questionnaire);
    ~TQstPrintingSystem() override;

    // The questionnaire's printing objects, made at the first call.
    static TQstPrintingSystem& Of(TQuestionnaire& questionnaire);

    // The links of the printable sheets (of `sheet` alone when given); false
    // when none is printable.
    bool PrepareLinks(TQstSheet* sheet);
    // "Nothing to print." when nothing is printable; otherwise the preview, modal.
    void Preview(TQstSheet* sheet, QWidget* parent = nullptr);
    // "Nothing to print." when nothing is printable; otherwise the print dialog, then the printer.
    void Print(TQstSheet* sheet, QWidget* parent = nullptr);
    // The page-setup dialog on the questionnaire's settings; true when confirmed.
    bool PageSetup(QWidget* parent = nullptr);
    // The PDF options dialog (without its page-range tab); true when confirmed.
    bool PDFExportSetup(QWidget* parent = nullptr);
    // "Nothing to export." when nothing is printable; otherwise the PDF of
    // the links, to `fileName` (".pdf" put on) or to a file the user picks.
    bool ExportToPDF(TQstSheet* sheet, const QString& fileName, QWidget* parent = nullptr);
    // The composition prepared last, to PDF; with `withDialog` the options
    // dialog runs first. False when cancelled or failed (the message shown).
    bool ExportLinkToPDF(bool withDialog, const QString& fileName, QWidget* parent = nullptr);

    // The page setup onto a link and back (read back keeps what the engine has no place for).
    void ApplyPageSetup(TBasedxReportLink& link) const;
    void ReadBackPageSetup(const TBasedxReportLink& link);
    // The engine's PDF options from the questionnaire's; `withPages` takes
    // the pages the options dialog chose (the preview's current page, ranges).
    TdxPSPDFExportOptions EngineOptions(bool withPages = false) const;

    TdxComponentPrinter& Printer() { return *m_printer; }
    const std::vector<TCustomdxGridSheetReportLink*>& Links() const { return m_links; }
    // The unit the print style measures in (the locale's: millimetres or inches).
    QPageLayout::Unit Units;
    // The message of the last failed export, or of a print or preview that
    // memory was refused to (empty after a success).
    QString LastError;

private:
    // Memory refused to a print or an export: `message` is shown once, and
    // the program goes on. False, for the caller to return.
    bool RefusedForMemory(const QString& message);
    // PrepareLinks for a print or a preview; false once the user is told why not.
    bool PreparedToPrint(TQstSheet* sheet);
    void DrawPageDrawings(TCustomdxGridSheetReportLink& link, const TdxPSPageDrawInfo& info) const;
    // An attachment cell's button, picture or name, printed as the sheet shows them.
    bool PrintCellImages(const TdxPSRenderInfo& info, const TdxReportCellSSString& cell, const QRectF& rect) const;

    TQuestionnaire& m_questionnaire;
    std::unique_ptr<TdxComponentPrinter> m_printer;
    std::vector<TCustomdxGridSheetReportLink*> m_links;
};
