/*
 * Answers the questionnaires' printing with the program's own dialogs and desktop services. Each
 * override forwards its call and the host keeps no state, so one instance can serve a whole run.
 */
#include "program/QstPrintingHost.h"

#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "forms/support/DesktopServices.h"
#include "qst/gui/TfrmQstPDFExportDialog.h"
#include "qst/gui/TfrmQstPageSetup.h"
#include "qst/print/QstPrintingHost.h"

namespace {

const TLanguageStrings kCannotOpen{u"Impossible d'ouvrir le fichier \"%s\".", u"Unable to open the file \"%s\"."};

class TProgramQstPrintingHost : public IQstPrintingHost {
public:
    bool EditPDFExportOptions(TQstPDFExportOptions& options, bool showPages, QWidget* parent) override
    {
        return TfrmQstPDFExportDialog::Execute(options, showPages, parent);
    }
    bool EditPageSetup(TQstPrinterPageSetup& setup, QPageLayout::Unit units, QWidget* parent) override
    {
        return TfrmQstPageSetup::Execute(setup, units, parent);
    }
    QString ChoosePDFFile(const QString& proposed, const QString& filter, QWidget* parent) override
    {
        // The filter comes as "text|pattern"; the dialog shows the text, which names the pattern.
        const QString shown = filter.section(QLatin1Char('|'), 0, 0);
        // With "PDF (*.pdf)|*.pdf" the dialog gets "PDF (*.pdf)"; a filter without a bar passes
        // whole.
        return ChooseFileToSave(parent, QString(), proposed, shown, QStringLiteral("pdf"));
    }
    void OpenExportedDocument(const QString& path, QWidget* parent) override
    {
        // Only the file the export has just written reaches the desktop's launcher.
        const TShellOpenResult result = ShellOpenDocument(path, parent);
        // The caller gets no result back, so this box is how a failure is told. The launcher's own
        // reason comes first; the general text with the path stands in when it gave none.
        if (!result.Opened())
            ErrorBox(result.Reason.isEmpty() ? LangTextFmt(kCannotOpen, path) : result.Reason);
    }
};

} // namespace

std::shared_ptr<IQstPrintingHost> MakeQstPrintingHost() { return std::make_shared<TProgramQstPrintingHost>(); }
