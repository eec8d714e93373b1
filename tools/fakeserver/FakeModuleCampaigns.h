#pragma once
// Campaigns, sent questionnaires, answers and entities of the fake HXServer's
// stateful mode. A campaign is one model and statement date; launches create
// it and send one questionnaire per chosen entity, polling turns mails into
// answers (accepted, or refused when the campaign or the questionnaire was
// closed), and managers validate, invalidate, comment, accept, delete and
// close. Counters are computed from the answers, so they cannot drift.
//
// Tables of TFakeHxState used here: "entities" (the correspondents of each
// model: ModelId, Entity, Name, EMail, Region), "campaigns" (ModelId,
// DateArrete, DateExecution, Status, ClosedTime, NbLaunch), "questionnaires"
// (ModelId, DateArrete, Entity, SentTimeStamp, Closed, BlobName, Data),
// "answers" (QId, SentTimeStamp, ReceivedTimeStamp, ValidationStatus,
// ValidationComment, Validator, ValidationTime, EMail, RefusStatus, Comment,
// Data: the file in Base64).

#include "fakeserver/FakeModuleCampaignShared.h"

#include <QStringList>

#include <vector>

// The campaign operations that the actions and polling also use, over the
// shared state (the caller holds the oracle's lock).
class TFakeHxCampaigns {
public:
    explicit TFakeHxCampaigns(TFakeHxState& state) : m_state(state) {}

    // The axis columns of every campaign's answers and kernels: name, flags.
    static const std::vector<std::pair<QString, int>>& AxisColumns();
    // The entity's values in the order of AxisColumns().
    static QStringList AxisValues(const QJsonObject& entity);

    qint64 FindCampaign(qint64 modelId, const QDate& date) const;
    // The campaign's id; refuses with 3001 when there is none.
    qint64 RequireCampaign(qint64 modelId, const QDate& date) const;
    std::vector<qint64> EntitiesOf(qint64 modelId) const;
    qint64 FindEntity(qint64 modelId, const QString& key) const;
    std::vector<qint64> QuestionnairesOf(qint64 modelId, const QDate& date) const;
    std::vector<qint64> AnswersOf(qint64 questionnaireId) const;
    // The entity's validation status in the campaign (1 once an answer is
    // validated, else that of its latest answer), whether it answered, and
    // the time and status of its last validation change.
    struct TEntityState {
        int Validation = 0;
        bool HasAnswers = false;
        QString LastChangeTime;
        int LastChangeStatus = 0;
    };
    TEntityState EntityState(qint64 modelId, const QDate& date, const QString& key) const;

    // A launch of the model for the date: the campaign is created or counts
    // one more launch, and each entity gets a questionnaire. False with the
    // reason when the campaign is closed.
    bool Launch(qint64 modelId, const QDate& date, const QStringList& entities, const QString& blobName,
                QString& why);
    void Close(qint64 campaignId);
    // A mail that polling found: the answer to a questionnaire, refused with
    // status 1 or 2 when the campaign or the questionnaire is closed. 0 when
    // the questionnaire is unknown.
    qint64 Receive(qint64 questionnaireId, const QString& email, const QString& comment, const QString& data,
                   int& refusal);
    // The model's file in Base64: what a launch sends and a preview shows.
    QString ModelData(qint64 modelId) const;

    // The answer table of a campaign as the answers list reads it.
    void WriteAnswerTable(QXmlStreamWriter& w, const TFakeCall& call, qint64 modelId, const QDate& date, bool refused);
    // Every count of the campaigns list.
    void WriteCampaign(TFakeXmlReply& x, const QJsonObject& campaign);

private:
    TFakeHxState& m_state;
};
