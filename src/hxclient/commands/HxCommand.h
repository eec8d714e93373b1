#pragma once
// The base of every server command. A caller creates a command, fills its
// fields, executes it on a session, tests Succeeded, reads the decoded result
// and frees it. Server and transport failures never raise: they leave an ERR
// response (a client-side code above 999999 for transport failures), shown
// through ShowError.

#include "hxclient/commands/HxRequestText.h"
#include "hxclient/commands/HxSession.h"
#include "hxclient/protocol/HxResponse.h"
#include "hxclient/transport/HxTransport.h"

#include <QObject>
#include <QString>

#include <memory>

class THxCommand : public IHxExchangeHost {
public:
    THxCommand() = default;
    ~THxCommand() override = default;
    THxCommand(const THxCommand&) = delete;
    THxCommand& operator=(const THxCommand&) = delete;

    // The command code sent first in the request.
    virtual qint32 GetCode() const = 0;
    // Refills Parameters; subclasses call it first, then add theirs.
    virtual void PrepareParams();
    // The code, a TAB, the session token, then a TAB before each parameter.
    // Raises EHxRequestError when a plain field holds a TAB.
    virtual QString BuildRequest(const THxSession& session);
    // Runs one request on `session` (nothing happens without one). Without
    // `quiet` the GUI thread shows the busy cursor meanwhile. Raises "Invalid
    // session" for a session without token (but for the logon), and "Invalid
    // response: " for a reply whose status word is unknown.
    virtual void Execute(THxSession* session, bool quiet);

    bool Succeeded() const { return Response && Response->IsSuccess(); }
    qint32 GetErrorCode() const { return Response ? Response->ErrorCode : -1; }
    QString GetResponseText() const { return Response ? Response->Text : QString(); }
    // The request went out whole and its answer never came (time-out,
    // connection closed after sending): the server may have done what it
    // asked, unlike a failure to send or a refusal.
    bool AnswerLost() const { return Response && Response->AnswerLost; }
    // "Error ", the code, CR and the reply's text; the text, like the error
    // dialog's details, as ShownServerText gives it.
    QString GetErrorText() const;
    void ShowError(QObject* owner = nullptr) const;
    static void ShowResponseError(const THxResponse* response, QObject* owner = nullptr);

    // TLS status line of the exchange.
    void OnStatusInfo(const QString& text) override;
    // The client certificate's password of the session in exchange.
    void OnGetPassword(QString& password) override;
    QString TlsLogText() const override { return TlsLog; }

    THxParameters Parameters;
    std::unique_ptr<THxResponse> Response;
    QString TlsLog;
    // The session of the exchange in progress, not owned.
    THxSession* ActiveSession = nullptr;
    // Why the last decoding of the reply gave none (empty after a success).
    QString DecodeError;

protected:
    // Only the logon runs on a session without token.
    virtual bool IsLogonCommand() const { return false; }
    // Before a decoder reads the reply: true after a success; otherwise false,
    // with DecodeError saying so.
    bool SucceededForDecoding();
    // The request without session token, for the commands that send none.
    QString BuildRequestWithoutToken() const;
    // A TAB before each parameter, appended to `request`.
    QString AppendParameters(QString request) const;
};
