#pragma once
// Actions of the seven types and their runs in the fake HXServer's stateful
// mode. Insert and edit check the "Action" element of each type child by
// child; every model has one reminder and one closing action, made when the
// model is first seen, that can be neither copied nor deleted. A run goes
// through states 0, 1 and then its end: 2 done, 4 a preview waiting for its
// commit or rollback, 3 an error, 5 a diagnostic; launches create campaigns
// and send questionnaires, closings close them.
//
// Tables of TFakeHxState used here: "actions" (Type, Name, Description,
// ModelId, Xml: the "Action" element as stored, SyncActId, the time stamps
// and logins) and "runs" (ActionId, Name, Type, ModelId, Login, DateArrete,
// the time stamps, Timeline: the states the status command gives in turn,
// Step, ErrorCode, ErrorText, HasWarning, Log, Pending: a preview waiting,
// Items: its documents, Entities: who a pending launch sends to, BlobName).

#include "fakeserver/FakeHxCampaignKit.h"
#include "fakeserver/FakeHxCampaigns.h"
#include "fakeserver/FakeHxState.h"

class TFakeHxActions {
public:
    TFakeHxActions(TFakeHxState& state, TFakeHxCampaigns& campaigns, const TFakeCampaignHooks& hooks);

    void Install(const std::function<void(qint32, TFakeHxCore::THandler)>& add);

    // Gives every model without them its reminder and closing action.
    void EnsureModelActions();
    // The default "Action" element of a type.
    static QString DefaultActionXml(int type);
    // Checks an "Action" element against its type; false with the reason.
    static bool ActionOk(int type, const TFakeXmlNode& action, QString& why);

private:
    QString List(const TFakeRequest& r);
    QString View(const TFakeRequest& r);
    QString Insert(const TFakeRequest& r);
    QString Edit(const TFakeRequest& r);
    QString Delete(const TFakeRequest& r);
    QString Copy(const TFakeRequest& r);
    QString RestitutionFromLaunch(const TFakeRequest& r);
    QString FirstAction(const TFakeRequest& r);
    QString Prepare(const TFakeRequest& r);
    QString Execute(const TFakeRequest& r);
    QString Status(const TFakeRequest& r);
    QString ExecItems(const TFakeRequest& r);
    QString RunLog(const TFakeRequest& r);
    QString Preview(const TFakeRequest& r);
    QString PreviewBlob(const TFakeRequest& r);
    QString Settle(const TFakeRequest& r, bool commit);
    QString DeleteHistory(const TFakeRequest& r, bool withToken);

    // The action of field 2, or null with the failure recorded.
    QJsonObject* ActionOf(TFakeCall& call, int fields, qint64& id);
    QJsonObject* RunOf(TFakeCall& call, int fields, int right, qint64& id);
    // A run whose preview waits for its commit or rollback.
    QJsonObject* PendingRun(TFakeCall& call, int fields, qint64& id);
    static QString AttachName(const QJsonObject& run, const QString& entity);
    // What an ended run changes: a launch sends, a closing closes.
    void ApplyRun(qint64 runId);
    // Checks the action's XML parameter of insert and edit (root children
    // `children`); null with the failure recorded.
    std::optional<TFakeXmlNode> ActionParameter(TFakeCall& call, int field, int type, const QStringList& children);
    bool NameFree(TFakeCall& call, qint64 modelId, const QString& name, qint64 except);
    QString UniqueName(qint64 modelId, const QString& base) const;
    qint64 Store(QJsonObject action, const QString& login);
    void WritePrepareReply(QXmlStreamWriter& w, const QJsonObject& action, const QDate& date);
    void WriteMessages(QXmlStreamWriter& w, qint64 modelId) const;
    // Checks the execute parameter and makes the run; the failure is recorded
    // in `call` when the request itself is wrong.
    qint64 StartRun(TFakeCall& call, const QJsonObject& action, const TFakeXmlNode& root);

    TFakeHxState& m_state;
    TFakeHxCampaigns& m_campaigns;
    const TFakeCampaignHooks& m_hooks;
};
