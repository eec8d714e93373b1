/*
 * Runs the export and the import from start to end for a privileged user: dialogs, server commands
 * and the file. Each step shows its own failure and ends the run with false, as a cancelled dialog
 * does without a message. Export writes the file only once the server's reply has been checked.
 * Import sends the same bytes twice, first to learn which models they hold, then with the list of
 * those to update.
 */
#include "forms/exchange/ExportImport.h"

#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/AtomicFile.h"
#include "forms/exchange/ExportForm.h"
#include "forms/exchange/SelectImportUpdateModels.h"
#include "forms/models/ClientFiles.h"
#include "forms/support/DesktopServices.h"
#include "hxclient/commands/HxOtherCommands.h"
#include "hxclient/commands/HxSession.h"
#include "hxclient/objects/HxModel.h"

#include <QBuffer>

namespace {

const TLanguageStrings kInvalidResponse{u"Réponse du serveur HX invalide.", u"Invalid response from HXServer."};
// Qt's filter form: the description, then the pattern between parentheses.
const TLanguageStrings kImportFilter{u"Export HXServer (*.hxexport)", u"HXServer export (*.hxexport)"};

// A null session or a session without a user counts as not privileged, so the callers need no null
// check of their own.
bool Privileged(const THxSession* session)
{
    return session && session->User && session->User->IsPrivileged();
}

} // namespace

bool ExportModels(QWidget* owner, THxSession* session)
{
    if (!Privileged(session))
        return false;
    TExportParameters params;
    {
        // The block destroys the form, with its session clone and model list, before the export
        // command runs; `params` is declared outside because the command still needs it.
        TfrmHxExport form(owner);
        if (form.Execute(session, &params) != QDialog::Accepted)
            return false;
    }
    THxCommandExport command;
    command.ExportParams = &params;
    command.Execute(session, false);
    if (!command.Succeeded()) {
        command.ShowError();
        return false;
    }
    // An export file is never empty: a reply without bytes is as bad as one without data.
    const std::unique_ptr<QBuffer> data = command.GetData();
    if (!data || data->data().isEmpty()) {
        ErrorBox(LangText(kInvalidResponse));
        return false;
    }
    QString reason;
    // Reached only with a non-empty reply, so a failed export does not touch a file already at
    // that path.
    if (!WriteDocumentAtomically(params.FileName, data->data(), &reason)) {
        ErrorBox(LangTextFmt(kCannotWriteFileText, params.FileName, reason));
        return false;
    }
    return true;
}

bool ImportModels(QWidget* owner, THxSession* session)
{
    if (!Privileged(session))
        return false;
    const QString fileName = ChooseFileToOpen(owner, QString(), LangText(kImportFilter));
    if (fileName.isEmpty())
        return false;
    QByteArray bytes;
    QString reason;
    // The limit is derived from the import command's default request size, so a file too large to
    // send is refused before any command runs.
    if (!ReadFileWithinCap(fileName, MaxFileBytesForRequest(THxCommandImportBase::DefaultMaxRequestBytes), bytes,
                           reason)) {
        ErrorBox(LangTextFmt(kCannotReadFileText, fileName, reason));
        return false;
    }
    // QBuffer works on `bytes` itself, not on a copy: `bytes` must outlive the buffer and stay
    // unchanged through both commands.
    QBuffer data(&bytes);
    data.open(QIODevice::ReadOnly);

    THxCommandPrepareImport prepare;
    prepare.Data = &data;
    prepare.Execute(session, false);
    if (!prepare.Succeeded()) {
        prepare.ShowError();
        return false;
    }
    std::unique_ptr<THxModelList> models = prepare.GetModels();
    if (!models) {
        ErrorBox(LangText(kInvalidResponse));
        return false;
    }
    // The reply also names the models the import would create (id 0): only
    // those the server already holds are the user's to keep or update.
    for (int i = models->Count() - 1; i >= 0; --i)
        if (models->GetItem(i)->Id <= 0)
            models->Delete(i);
    // With no existing model left there is nothing to ask, and the import runs with an empty
    // update list. Otherwise the form removes the unchecked models from this same list.
    if (models->Count() > 0) {
        TfrmHxSelectImportUpdateModels form(owner);
        if (form.Execute(models.get()) != QDialog::Accepted)
            return false;
    }
    THxCommandImport import;
    import.Data = &data;
    import.ToUpdate = models.get();
    import.Execute(session, false);
    if (!import.Succeeded()) {
        import.ShowError();
        return false;
    }
    return true;
}
