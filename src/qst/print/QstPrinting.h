#pragma once
// The printing of a questionnaire over the print engine: one sheet report
// link per printable sheet in a composition, the sheet's pictures and charts
// drawn on each page after its cells, the questionnaire's page setup applied
// to every link and read back from the page-setup dialog, and the PDF export
// with the document's information and security.
//
// What the printing asks of the program (the PDF options dialog, the choice
// of a file, opening the exported file) goes through IQstPrintingHost, which
// the program installs; without one, dialogs answer "cancelled" and nothing
// is opened.

#include "qst/core/QstDocumentParts.h"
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
struct TdxPSPageDrawInfo;

class IQstPrintingHost {
public:
    virtual ~IQstPrintingHost() = default;
    // The PDF options dialog on `options` (changed only when confirmed); its
    // page-range tab shows with `showPages`. False when cancelled.
    virtual bool EditPDFExportOptions(TQstPDFExportOptions& options, bool showPages, QWidget* parent) = 0;
    // The name of a PDF file to write, `proposed` first; empty when the user gave up.
    virtual QString ChoosePDFFile(const QString& proposed, const QString& filter, QWidget* parent) = 0;
    // Opens a file the export has just written with the user's program.
    virtual void OpenExportedDocument(const QString& path, QWidget* parent) = 0;
};
std::shared_ptr<IQstPrintingHost> QstPrintingHost();
// Null puts back the host that cancels every dialog and opens nothing.
void SetQstPrintingHost(std::shared_ptr<IQstPrintingHost> host);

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
    // The engine's PDF options from the questionnaire's.
    TdxPSPDFExportOptions EngineOptions() const;

    TdxComponentPrinter& Printer() { return *m_printer; }
    const std::vector<TCustomdxGridSheetReportLink*>& Links() const { return m_links; }
    // The unit the print style measures in (the locale's: millimetres or inches).
    QPageLayout::Unit Units;
    // The message of the last failed export (empty after a success).
    QString LastError;

private:
    void DrawPageDrawings(TCustomdxGridSheetReportLink& link, const TdxPSPageDrawInfo& info) const;

    TQuestionnaire& m_questionnaire;
    std::unique_ptr<TdxComponentPrinter> m_printer;
    std::vector<TCustomdxGridSheetReportLink*> m_links;
};
