/*
 * Runs a command from its parameters to its reply. Execute has PrepareParams refill the list,
 * builds the TAB-separated request, exchanges it on the session and keeps the response, which the
 * success, decoding and error methods then read. The command is also the host of its own exchange:
 * TLS status lines and the request for the certificate password come back to it, the latter
 * answered from ActiveSession. Dialogs and the busy cursor go through HxCommandServices.
 */
#include "hxclient/commands/HxCommand.h"

#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "hxclient/commands/HxCommandServices.h"
#include "hxclient/protocol/ShownServerText.h"

namespace {

const TLanguageStrings kError = {u"Erreur", u"Error"};
const TLanguageStrings kParameterOfCommand = {u"Le paramètre %d de la commande %d", u"Parameter %d of command %d"};
const TLanguageStrings kSessionToken = {u"Le jeton de la session", u"The session token"};

// Sets the slot for the length of a scope and empties it on every way out, an exception included,
// so the command keeps no pointer to a session that may be gone later. It resets to null and does
// not restore an earlier value.
class TActiveSessionScope {
public:
    TActiveSessionScope(THxSession*& slot, THxSession& session) : m_slot(slot) { m_slot = &session; }
    ~TActiveSessionScope() { m_slot = nullptr; }
    TActiveSessionScope(const TActiveSessionScope&) = delete;
    TActiveSessionScope& operator=(const TActiveSessionScope&) = delete;

private:
    THxSession*& m_slot;
};

} // namespace

void THxCommand::PrepareParams()
{
    Parameters.Clear();
}

QString THxCommand::AppendParameters(QString request) const
{
    for (int i = 0; i < Parameters.Count(); ++i) {
        // The TAB comes before each parameter, the first included: code 1053, token T and
        // parameter 7 give "1053", "T" and "7" with one TAB between them.
        request += u'\t';
        if (Parameters.IsXml(i)) {
            request += EscapeXmlField(Parameters.Text(i));
            continue;
        }
        // A TAB inside a plain field would split it and shift the fields after it, so it is
        // refused, not escaped. The message counts parameters from 1.
        CheckPlainField(Parameters.Text(i), LangTextFmt(kParameterOfCommand, i + 1, GetCode()));
        request += Parameters.Text(i);
    }
    return request;
}

QString THxCommand::BuildRequest(const THxSession& session)
{
    CheckPlainField(session.Token, LangText(kSessionToken));
    return AppendParameters(Format(QStringLiteral("%d%s%s"), GetCode(), QStringLiteral("\t"), session.Token));
}

QString THxCommand::BuildRequestWithoutToken() const
{
    return AppendParameters(QString::number(GetCode()));
}

void THxCommand::Execute(THxSession* session, bool quiet)
{
    // The earlier reply goes first: after a null session or an exception the command has no
    // response, and Succeeded is false instead of telling of the last run.
    Response.reset();
    TlsLog.clear();
    if (!session)
        return;
    if (!IsLogonCommand() && !session->IsValid())
        throw Exception(QStringLiteral("Invalid session"));
    ActiveSession = nullptr;
    // The request is complete before the cursor and ActiveSession are set, so a refused field
    // raises without touching either.
    PrepareParams();
    const QString request = BuildRequest(*session);

    const TBusyCursorScope cursor(HxCommandServices(), !quiet);
    const TActiveSessionScope active(ActiveSession, *session);
    Response = session->Exchange(request, *this);
}

bool THxCommand::SucceededForDecoding()
{
    // Cleared on success too, so the decoder that follows starts without an old reason.
    DecodeError.clear();
    if (Succeeded())
        return true;
    DecodeError = Response ? Format(QStringLiteral("The command failed (error %d)"), Response->ErrorCode)
                           : QStringLiteral("The command has no reply");
    return false;
}

QString THxCommand::GetErrorText() const
{
    if (!Response)
        return QStringLiteral("Error exception");
    return QStringLiteral("Error ") + QString::number(Response->ErrorCode) + u'\r' + ShownServerText(Response->Text);
}

void THxCommand::ShowError(QObject* owner) const
{
    ShowResponseError(Response.get(), owner);
}

void THxCommand::ShowResponseError(const THxResponse* response, QObject* owner)
{
    // The local reference keeps the services alive while the dialog is open, even if they are
    // replaced meanwhile.
    const std::shared_ptr<IHxCommandServices> services = HxCommandServices();
    if (!response) {
        services->ErrorBox(QStringLiteral("Error exception"), owner);
        return;
    }
    QString message = services->ServerErrorText(response->ErrorCode);
    QString caption = Format(QStringLiteral("%s %d"), LangText(kError), response->ErrorCode);
    // A code missing from the message table still gets a text: for code 12 in English, "Error 12"
    // becomes the message, and the caption is emptied so that it does not appear twice.
    if (message.isEmpty()) {
        message = caption;
        caption.clear();
    }
    // The details hold the server's or the transport's own text (an NPR's
    // payload, an HTTP status line): shown bounded and escaped like a message.
    services->ShowErrorDialog(message, ShownServerText(response->Text), owner, caption);
}

void THxCommand::OnStatusInfo(const QString& text)
{
    // Each line brings its own line break in front, so a log that is not empty starts with one.
    TlsLog += QStringLiteral("\r\n") + text;
}

void THxCommand::OnGetPassword(QString& password)
{
    // Outside an exchange the password stays as the caller passed it.
    if (ActiveSession)
        password = ActiveSession->Params.CertificatePassword;
}
