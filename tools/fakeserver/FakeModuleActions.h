#pragma once
// Actions of the seven types and their runs in the fake HXServer's stateful
// mode. Insert and edit check the "Action" element of each type child by
// child; every questionnaire model has one reminder and one closing action,
// made when the model is first seen, that can be neither copied nor deleted. A run goes
// through states 0, 1 and then its end: 2 done, 4 a preview waiting for its
// commit or rollback, 3 an error, 5 a diagnostic; launches create campaigns
// and send questionnaires, closings close them.
//
// Tables of TFakeHxState used here: "actions" (Type, Name, Description,
// ModelId, Xml: the "Action" element as stored, SyncActId, the time stamps
// and logins) and "runs" (ActionId, Name, Type, ModelId, Login, DateArrete,
// the time stamps, Timeline: the states the status command gives in turn,
// Step, ErrorCode, ErrorText, HasWarning, Log, Pending: a preview waiting,
// Entities: whom the run serves, BlobName). FakeInstallActions declares the
// commands and the "actions" and "runs" demo sections.

#include "fakeserver/FakeModuleCampaigns.h"

#include <optional>

// The action commands over the shared state (the caller holds the oracle's
// lock); one object per request.
class TFakeHxActions {
public:
    TFakeHxActions(TFakeHxState& state, const TFakeHxOracle& oracle);

    // Gives every model without them its reminder and closing action.
    void EnsureModelActions();
    // The default "Action" element of a type.
    static QString DefaultActionXml(int type);
    // Checks an "Action" element against its type; false with the reason.
    static bool ActionOk(int type, const TFakeXmlNode& action, QString& why);

    QString List(const TFakeCall& call);
    QString View(const TFakeCall& call);
    QString Insert(const TFakeCall& call);
    QString Edit(const TFakeCall& call);
    QString Delete(const TFakeCall& call);
    QString Copy(const TFakeCall& call);
    QString RestitutionFromLaunch(const TFakeCall& call);
    QString FirstAction(const TFakeCall& call);
    QString Prepare(const TFakeCall& call);
    QString Execute(const TFakeCall& call);
    QString Status(const TFakeCall& call);
    QString ExecItems(const TFakeCall& call);
    QString RunLog(const TFakeCall& call);
    QString Preview(const TFakeCall& call);
    QString PreviewBlob(const TFakeCall& call);
    QString Commit(const TFakeCall& call) { return Settle(call, true); }
    QString Rollback(const TFakeCall& call) { return Settle(call, false); }
    QString DeleteHistory(const TFakeCall& call);

private:
    QString Settle(const TFakeCall& call, bool commit);
    // The run of the first parameter; with `pending`, one whose preview
    // waits for its commit or rollback.
    QJsonObject& RequireRun(const TFakeCall& call, bool pending) const;
    // The "Action" (and "Messages") of an insert or edit document.
    void RequireActionParameter(const TFakeXmlNode& root, int type) const;
    void RequireNameFree(qint64 modelId, const QString& name, qint64 except) const;
    QString UniqueName(qint64 modelId, const QString& base) const;
    qint64 Store(QJsonObject action, const QString& login);
    void WritePrepareReply(QXmlStreamWriter& w, const QJsonObject& action, const QDate& date);
    // The model's messages; only those of `type` when one is given.
    void WriteMessages(QXmlStreamWriter& w, qint64 modelId, std::optional<int> type = std::nullopt) const;
    // Checks the execute document against the state and makes the run.
    qint64 StartRun(const TFakeCall& call, const QJsonObject& action, const TFakeXmlNode& root);
    static QString AttachName(const QJsonObject& run, const QString& entity);
    // What an ended run changes: a launch sends, a closing closes.
    void ApplyRun(qint64 runId);

    TFakeHxState& m_state;
    const TFakeHxOracle& m_oracle;
    TFakeHxCampaigns m_campaigns;
};
