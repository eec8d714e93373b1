#pragma once
// What the printing of questionnaires asks of the program (the page-setup and
// PDF options dialogs, the choice of a file, opening the exported file), which the program
// installs; without a host, dialogs answer "cancelled" and nothing is opened.
// Apart from the printing itself, so that installing it brings nothing of the
// questionnaire engine into the program.

#include "qst/core/document/QstPrintSettings.h"

#include <QPageLayout>
#include <QString>

#include <memory>

class QWidget;

class IQstPrintingHost {
public:
    virtual ~IQstPrintingHost() = default;
    // The PDF options dialog on `options` (changed only when confirmed); its
    // page-range tab shows with `showPages`. False when cancelled.
    virtual bool EditPDFExportOptions(TQstPDFExportOptions& options, bool showPages, QWidget* parent) = 0;
    // The page-setup dialog on `setup` (changed only when confirmed), its
    // lengths in `units`. False when cancelled; hosts without one cancel.
    virtual bool EditPageSetup(TQstPrinterPageSetup&, QPageLayout::Unit, QWidget*) { return false; }
    // The name of a PDF file to write, `proposed` first; empty when the user gave up.
    virtual QString ChoosePDFFile(const QString& proposed, const QString& filter, QWidget* parent) = 0;
    // Opens a file the export has just written with the user's program.
    virtual void OpenExportedDocument(const QString& path, QWidget* parent) = 0;
};
std::shared_ptr<IQstPrintingHost> QstPrintingHost();
// Null puts back the host that cancels every dialog and opens nothing.
void SetQstPrintingHost(std::shared_ptr<IQstPrintingHost> host);

