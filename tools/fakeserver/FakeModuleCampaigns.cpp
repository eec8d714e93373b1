/*
 * Serves the campaign commands from JSON objects kept in the tables of TFakeHxState. A campaign is
 * one model on one statement date; a launch gives it questionnaires, one for each entity key, and
 * answers refer to their questionnaire by QId. TFakeHxCampaigns finds, launches, closes, receives
 * and lists, while the free functions below it handle single commands and load the demo data.
 * FakeInstallCampaigns ties both to the oracle: sections are loaded first, then CheckReferences
 * verifies the links and fills in defaults, which the commands rely on when they dereference
 * lookups.
 */
#include "fakeserver/FakeModuleCampaigns.h"

#include <QFile>
#include <QJsonArray>
#include <QXmlStreamWriter>

#include <algorithm>
#include <map>

namespace {

// Rights of a user without privilege that these commands test.
enum : int {
    // FakeInstallCampaigns passes the same rights to Declare as plain numbers, for example 20 for
    // ViewAnswer and 60 for the validation commands, so a changed value must be changed there too.
    // Here the names serve WriteAnswerTable, which tells the client line by line what the caller
    // may do.
    RightListCampaigns = 3,
    RightListAnswers = 4,
    RightViewAnswer = 20,
    RightViewSent = 23,
    RightRunFollowUp = 43,
    RightValidate = 60,
    RightAcceptRefused = 61,
    RightCloseQuestionnaire = 62,
    RightOpenAnswer = 63,
    RightOpenSent = 64,
    RightDeleteCampaign = 70,
    RightReopenCampaign = 71,
};

// The system columns of the answer table, in the order the server numbers them.
const QStringList& SystemColumns()
{
    // The position of a name becomes its Idx, 0 for AId up to 21 for HasQViewRightForModif. The
    // list of values in WriteAnswerTable follows the same order by hand, so a column added or
    // moved here must be added or moved there as well.
    static const QStringList names = {
        QStringLiteral("AId"), QStringLiteral("DateEnvoiQst"), QStringLiteral("DateEnvoi"),
        QStringLiteral("ValidationStatus"), QStringLiteral("ValidationComment"), QStringLiteral("ValidationTime"),
        QStringLiteral("Validator"), QStringLiteral("EMail"), QStringLiteral("QId"), QStringLiteral("RefusStatus"),
        QStringLiteral("QstClosed"), QStringLiteral("HasValidationRight"), QStringLiteral("HasQViewRight"),
        QStringLiteral("HasAViewRight"), QStringLiteral("HasAcceptRefusedRight"), QStringLiteral("HasRelanceRight"),
        QStringLiteral("HasCloseQstRight"), QStringLiteral("EffAddr"), QStringLiteral("Comment"),
        QStringLiteral("Rep_Certif"), QStringLiteral("HasAViewRightForModif"), QStringLiteral("HasQViewRightForModif"),
    };
    return names;
}

// Model and statement date together identify a campaign, and its questionnaires and runs carry the
// same two fields instead of a campaign id. That is why one test serves all three tables. Dates
// are compared as QDate, not as text.
bool SameCampaign(const QJsonObject& o, qint64 modelId, const QDate& date)
{
    return FakeJsonInt(o, QStringLiteral("ModelId")) == modelId && FakeDateOf(FakeString(o, QStringLiteral("DateArrete"))) == date;
}

} // namespace

// The number beside each name is written as the column's "U" attribute, so ENTITE goes out with 2
// | 4 = 6 and EMAIL with 1. The order must stay that of AxisValues, because cells are matched to
// columns by index alone.
const std::vector<std::pair<QString, int>>& TFakeHxCampaigns::AxisColumns()
{
    // ENTITE keys the sets and is the validation axis; EMAIL is the address.
    static const std::vector<std::pair<QString, int>> columns = {
        {QStringLiteral("ENTITE"), 2 | 4},
        {QStringLiteral("NOM"), 0},
        {QStringLiteral("REGION"), 0},
        {QStringLiteral("EMAIL"), 1},
    };
    return columns;
}

// Gives one value for each entry of AxisColumns, in the same order. Where no entity is stored for
// a key, WriteAnswerTable builds a list of the same length itself, with the key followed by three
// empty texts.
QStringList TFakeHxCampaigns::AxisValues(const QJsonObject& entity)
{
    return {FakeString(entity, QStringLiteral("Entity")), FakeString(entity, QStringLiteral("Name")),
            FakeString(entity, QStringLiteral("Region")), FakeString(entity, QStringLiteral("EMail"))};
}

// Returns 0 when there is no such campaign, so 0 can never serve as a campaign id. Launch creates
// a campaign only after getting 0 here, which keeps the pair of model and date unique; if loaded
// data holds the pair twice, the first id selected counts.
qint64 TFakeHxCampaigns::FindCampaign(qint64 modelId, const QDate& date) const
{
    const auto ids = m_state.Select(FakeKind::Campaigns, [&](const QJsonObject& o) { return SameCampaign(o, modelId, date); });
    return ids.empty() ? 0 : ids.front();
}

// For commands that name a campaign by model and date: an unknown pair refuses the request with
// FakeErrUnknownObject. Calling it first is what allows the code after it to dereference the
// campaign without a test of its own.
qint64 TFakeHxCampaigns::RequireCampaign(qint64 modelId, const QDate& date) const
{
    const qint64 id = FindCampaign(modelId, date);
    FakeRequireThat(id != 0, FakeErrUnknownObject,
                    QStringLiteral("no campaign of model %1 on %2").arg(modelId).arg(FakeDateText(date)));
    return id;
}

std::vector<qint64> TFakeHxCampaigns::EntitiesOf(qint64 modelId) const
{
    return m_state.Select(FakeKind::Entities, [&](const QJsonObject& o) { return FakeJsonInt(o, QStringLiteral("ModelId")) == modelId; });
}

// Entity keys are unique only within a model, so the same key under another model is a different
// correspondent. The result is 0 when the model has no entity of that key, and callers then test
// the pointer they get from Find.
qint64 TFakeHxCampaigns::FindEntity(qint64 modelId, const QString& key) const
{
    const auto ids = m_state.Select(FakeKind::Entities, [&](const QJsonObject& o) {
        return FakeJsonInt(o, QStringLiteral("ModelId")) == modelId && FakeString(o, QStringLiteral("Entity")) == key;
    });
    return ids.empty() ? 0 : ids.front();
}

// Can hold several questionnaires for the same entity, since each launch of the campaign adds new
// ones. The ids are returned by value, so a caller may erase the objects while it walks through
// them.
std::vector<qint64> TFakeHxCampaigns::QuestionnairesOf(qint64 modelId, const QDate& date) const
{
    return m_state.Select(FakeKind::Questionnaires, [&](const QJsonObject& o) { return SameCampaign(o, modelId, date); });
}

// Includes refused answers; callers that want only accepted ones must test RefusStatus themselves.
std::vector<qint64> TFakeHxCampaigns::AnswersOf(qint64 questionnaireId) const
{
    return m_state.Select(FakeKind::Answers, [&](const QJsonObject& o) { return FakeJsonInt(o, QStringLiteral("QId")) == questionnaireId; });
}

// Sums up one entity's accepted answers over all its questionnaires of the campaign. A single
// validated answer (status 1) decides the result; without one, the status of the answer sent last
// is taken. Example: status 2 sent at 10:00 and status 0 sent at 11:00 give 0, but a status 1 sent
// at 09:00 makes it 1, in whatever order they are visited.
TFakeHxCampaigns::TEntityState TFakeHxCampaigns::EntityState(qint64 modelId, const QDate& date, const QString& key) const
{
    TEntityState s;
    // Starts empty so that the first accepted answer passes the comparison with it. Time stamps
    // are compared as text, which works only as long as their text order is their order in time.
    QString latest;
    for (qint64 q : QuestionnairesOf(modelId, date)) {
        if (FakeString(*m_state.Find(FakeKind::Questionnaires, q), QStringLiteral("Entity")) != key)
            continue;
        for (qint64 a : AnswersOf(q)) {
            const QJsonObject& answer = *m_state.Find(FakeKind::Answers, a);
            if (FakeJsonNumber(answer, QStringLiteral("RefusStatus")) != 0)
                continue;
            s.HasAnswers = true;
            const int status = FakeJsonNumber(answer, QStringLiteral("ValidationStatus"));
            const QString sent = FakeString(answer, QStringLiteral("SentTimeStamp"));
            // Once Validation is 1 nothing replaces it. With equal time stamps the answer visited
            // later wins, because of >=.
            if (s.Validation != 1 && (status == 1 || sent >= latest))
                s.Validation = status;
            latest = std::max(latest, sent);
            const QString changed = FakeString(answer, QStringLiteral("ValidationTime"));
            // The last change is tracked apart from Validation, by the time of the validation and
            // not of the sending. Answers that were never validated, or whose validation was
            // cleared, have no ValidationTime and are passed over, so the last change can belong
            // to another answer than the one that set Validation.
            if (!changed.isEmpty() && changed >= s.LastChangeTime) {
                s.LastChangeTime = changed;
                s.LastChangeStatus = status;
            }
        }
    }
    return s;
}

// Creates the campaign on its first launch and reuses it on later ones, then stores a new
// questionnaire for each key. It returns false, with the reason in `why` and nothing changed, when
// the campaign is closed. An empty list of entities still creates the campaign and counts as a
// launch, and a key listed twice gets two questionnaires.
bool TFakeHxCampaigns::Launch(qint64 modelId, const QDate& date, const QStringList& entities, const QString& blobName,
                              QString& why)
{
    qint64 id = FindCampaign(modelId, date);
    // The id must be tested first, as a campaign that does not exist yet has no status to read.
    // This check comes before any write, so a refused launch leaves no trace.
    if (id && FakeJsonNumber(*m_state.Find(FakeKind::Campaigns, id), QStringLiteral("Status")) != 0) {
        why = QStringLiteral("the campaign of %1 is closed").arg(FakeDateText(date));
        return false;
    }
    const QString now = FakeNow();
    // DateExecution is set only here and therefore keeps the time of the first launch; later
    // launches show in NbLaunch and in the questionnaires' own time stamps.
    if (!id) {
        QJsonObject c;
        c[QStringLiteral("ModelId")] = QString::number(modelId);
        c[QStringLiteral("DateArrete")] = FakeDateText(date);
        c[QStringLiteral("DateExecution")] = now;
        c[QStringLiteral("Status")] = 0;
        c[QStringLiteral("NbLaunch")] = 0;
        id = m_state.Insert(FakeKind::Campaigns, c);
    }
    QJsonObject& campaign = *m_state.Find(FakeKind::Campaigns, id);
    // A new campaign was stored with 0 just above, so its first launch yields 1 and a second
    // launch yields 2.
    campaign[QStringLiteral("NbLaunch")] = FakeJsonNumber(campaign, QStringLiteral("NbLaunch")) + 1;
    for (const QString& key : entities) {
        const QJsonObject* entity = m_state.Find(FakeKind::Entities, FindEntity(modelId, key));
        QJsonObject q;
        q[QStringLiteral("ModelId")] = QString::number(modelId);
        q[QStringLiteral("DateArrete")] = FakeDateText(date);
        q[QStringLiteral("Entity")] = key;
        q[QStringLiteral("SentTimeStamp")] = now;
        // An entity closed for the future, as CloseQuestionnaire marks it, gets its questionnaire
        // already closed, and Receive will then refuse answers to it. A key without stored entity
        // gets an open one.
        q[QStringLiteral("Closed")] = entity && FakeJsonFlag(*entity, QStringLiteral("ClosedFuture"));
        q[QStringLiteral("BlobName")] = blobName;
        // The model's data is written into the questionnaire itself, so what was sent stays as it
        // was even if the model changes or goes later.
        q[QStringLiteral("Data")] = ModelData(modelId);
        m_state.Insert(FakeKind::Questionnaires, q);
    }
    m_state.Touch(TFakeHxState::PageCampaigns);
    return true;
}

// The id must be that of a stored campaign, since the lookup is dereferenced untested. From here
// on Launch fails and Receive refuses answers with 1, until ReopenCampaign sets the status back to
// 0.
void TFakeHxCampaigns::Close(qint64 campaignId)
{
    QJsonObject& c = *m_state.Find(FakeKind::Campaigns, campaignId);
    c[QStringLiteral("Status")] = 1;
    c[QStringLiteral("ClosedTime")] = FakeNow();
    m_state.Touch(TFakeHxState::PageCampaigns);
}

// Stores an answer and returns its id, also when the answer is refused: `refusal` is then not 0
// and is kept as RefusStatus, so that AcceptRefused can let the answer in later. An unknown
// questionnaire gives 0, with nothing stored and `refusal` left as the caller had it.
qint64 TFakeHxCampaigns::Receive(qint64 questionnaireId, const QString& email, const QString& comment,
                                 const QString& data, int& refusal)
{
    const QJsonObject* q = m_state.Find(FakeKind::Questionnaires, questionnaireId);
    if (!q)
        return 0;
    const qint64 campaign = FindCampaign(FakeJsonInt(*q, QStringLiteral("ModelId")), FakeDateOf(FakeString(*q, QStringLiteral("DateArrete"))));
    refusal = 0;
    // The campaign is tested before the questionnaire, so a closed questionnaire in a closed
    // campaign gives 1 and not 2. A campaign that no longer exists counts as closed.
    if (!campaign || FakeJsonNumber(*m_state.Find(FakeKind::Campaigns, campaign), QStringLiteral("Status")) != 0)
        refusal = 1;
    else if (FakeJsonFlag(*q, QStringLiteral("Closed")))
        refusal = 2;
    QJsonObject a;
    const QString now = FakeNow();
    a[QStringLiteral("QId")] = QString::number(questionnaireId);
    a[QStringLiteral("SentTimeStamp")] = now;
    a[QStringLiteral("ReceivedTimeStamp")] = now;
    a[QStringLiteral("ValidationStatus")] = 0;
    a[QStringLiteral("EMail")] = email;
    a[QStringLiteral("RefusStatus")] = refusal;
    a[QStringLiteral("Comment")] = comment;
    a[QStringLiteral("Data")] = data;
    const qint64 id = m_state.Insert(FakeKind::Answers, a);
    m_state.Touch(TFakeHxState::PageCampaigns);
    return id;
}

// Gives an empty text when the model is not stored, so Launch itself does not fail for want of a
// model.
QString TFakeHxCampaigns::ModelData(qint64 modelId) const
{
    const QJsonObject* model = m_state.Find(FakeKind::Models, modelId);
    return model ? FakeString(*model, QStringLiteral("Data")) : QString();
}

// Writes three parts: the columns, one line for each answer or unanswered questionnaire, and the
// entities with references to their lines. `refused` chooses between the refused answers and the
// accepted ones. The campaign must exist, as its status is read without a test; ListReponse calls
// RequireCampaign for that reason.
void TFakeHxCampaigns::WriteAnswerTable(QXmlStreamWriter& w, const TFakeCall& call, qint64 modelId, const QDate& date,
                                        bool refused)
{
    const auto may = [&](int right) { return FakeUserMay(call, right); };
    const bool open = FakeJsonNumber(*m_state.Find(FakeKind::Campaigns, FindCampaign(modelId, date)), QStringLiteral("Status")) == 0;
    const QStringList& system = SystemColumns();
    const auto& axes = AxisColumns();
    w.writeStartElement(QStringLiteral("Columns"));
    for (qsizetype i = 0; i < system.size(); ++i) {
        w.writeEmptyElement(QStringLiteral("Column"));
        w.writeAttribute(QStringLiteral("Name"), system.at(i));
        w.writeAttribute(QStringLiteral("Idx"), QString::number(i));
    }
    for (size_t i = 0; i < axes.size(); ++i) {
        w.writeEmptyElement(QStringLiteral("Column"));
        w.writeAttribute(QStringLiteral("Name"), axes[i].first);
        // The axis columns continue the numbering of the 22 system columns: ENTITE gets 22 and
        // EMAIL 25.
        w.writeAttribute(QStringLiteral("Idx"), QString::number(system.size() + static_cast<qsizetype>(i)));
        w.writeAttribute(QStringLiteral("Ombrel"), QStringLiteral("1"));
        w.writeAttribute(QStringLiteral("U"), QString::number(axes[i].second));
        w.writeAttribute(QStringLiteral("T"), QStringLiteral("System.String"));
    }
    w.writeEndElement();

    // entity key → the references of its lines ("AId" or "QId", id)
    std::map<QString, std::vector<std::pair<QString, qint64>>> byEntity;
    w.writeStartElement(QStringLiteral("Lines"));
    // Writes one line and notes it under its entity for the part that follows. For a questionnaire
    // without answer, `answer` is null and `aid` is 0, so fields of the answer stay empty and
    // rights that need an answer come out as "0".
    const auto writeLine = [&](const QJsonObject& q, qint64 qid, const QJsonObject* answer, qint64 aid) {
        const QString key = FakeString(q, QStringLiteral("Entity"));
        const QJsonObject* entity = m_state.Find(FakeKind::Entities, FindEntity(modelId, key));
        const bool qstClosed = FakeJsonFlag(q, QStringLiteral("Closed"));
        const int refusal = answer ? FakeJsonNumber(*answer, QStringLiteral("RefusStatus")) : 0;
        const auto text = [&](const QString& name) { return answer ? FakeString(*answer, name) : QString(); };
        // Must match SystemColumns position for position. Rights are combined with the state of
        // the line: a refused answer can be accepted but not validated, an accepted one the
        // reverse, as the commands themselves demand. The follow-up needs an open campaign, and
        // closing needs a questionnaire that is still open.
        const QStringList values = {
            QString::number(aid),
            FakeString(q, QStringLiteral("SentTimeStamp")),
            text(QStringLiteral("SentTimeStamp")),
            answer ? QString::number(FakeJsonNumber(*answer, QStringLiteral("ValidationStatus"))) : QStringLiteral("0"),
            text(QStringLiteral("ValidationComment")),
            text(QStringLiteral("ValidationTime")),
            text(QStringLiteral("Validator")),
            text(QStringLiteral("EMail")),
            QString::number(qid),
            QString::number(refusal),
            FakeBit(qstClosed),
            FakeBit(answer && refusal == 0 && may(RightValidate)),
            FakeBit(may(RightViewSent)),
            FakeBit(answer && may(RightViewAnswer)),
            FakeBit(answer && refusal != 0 && may(RightAcceptRefused)),
            FakeBit(open && may(RightRunFollowUp)),
            FakeBit(!qstClosed && may(RightCloseQuestionnaire)),
            entity ? FakeString(*entity, QStringLiteral("EMail")) : QString(),
            text(QStringLiteral("Comment")),
            QString(),
            FakeBit(answer && may(RightOpenAnswer)),
            FakeBit(may(RightOpenSent)),
        };
        w.writeStartElement(QStringLiteral("Line"));
        // The fallback has four values like AxisValues, so each line keeps 26 cells and the
        // indexes still fit the columns when the entity is not stored.
        const QStringList axisValues = entity ? AxisValues(*entity) : QStringList{key, QString(), QString(), QString()};
        const QStringList cells = values + axisValues;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            w.writeStartElement(QStringLiteral("Cell"));
            w.writeAttribute(QStringLiteral("Idx"), QString::number(i));
            w.writeCharacters(cells.at(i));
            w.writeEndElement();
        }
        w.writeEndElement();
        // A line with an answer is referred to by the answer's id, any other by its
        // questionnaire's, and the element name tells the client which it is.
        byEntity[key].emplace_back(aid ? QStringLiteral("AId") : QStringLiteral("QId"), aid ? aid : qid);
    };
    for (qint64 qid : QuestionnairesOf(modelId, date)) {
        const QJsonObject& q = *m_state.Find(FakeKind::Questionnaires, qid);
        bool answered = false;
        for (qint64 aid : AnswersOf(qid)) {
            const QJsonObject& a = *m_state.Find(FakeKind::Answers, aid);
            // Passes over the answers of the other kind without setting `answered`, which matters
            // for the test after the loop.
            if ((FakeJsonNumber(a, QStringLiteral("RefusStatus")) != 0) != refused)
                continue;
            answered = true;
            writeLine(q, qid, &a, aid);
        }
        // Only the table of accepted answers shows unanswered questionnaires. Example:
        // questionnaire 5 has a single answer 9, which was refused. With `refused` false it
        // appears as a line with AId 0 and QId 5; with `refused` true it appears as the line of
        // answer 9.
        if (!answered && !refused)
            writeLine(q, qid, nullptr, 0);
    }
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("Entities"));
    // The map yields the entities in the order of their keys, whereas the lines above follow the
    // questionnaires. Only entities with at least one line are listed.
    for (const auto& [key, refs] : byEntity) {
        // The state comes from the entity's accepted answers even in the table of refused ones, so
        // HasAnswers can be "0" there although references follow.
        const TEntityState s = EntityState(modelId, date, key);
        const QJsonObject* entity = m_state.Find(FakeKind::Entities, FindEntity(modelId, key));
        w.writeStartElement(QStringLiteral("Entity"));
        w.writeAttribute(QStringLiteral("HasAnswers"), FakeBit(s.HasAnswers));
        w.writeAttribute(QStringLiteral("ValidationStatus"), QString::number(s.Validation));
        w.writeStartElement(QStringLiteral("Axes"));
        for (const QString& v : entity ? AxisValues(*entity) : QStringList{key, QString(), QString(), QString()})
            w.writeTextElement(QStringLiteral("V"), v);
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("List"));
        for (const auto& [name, id] : refs)
            w.writeTextElement(name, QString::number(id));
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
}


// Counts afresh from the stored questionnaires and answers at each call, so no totals have to be
// kept up to date. Example: two questionnaires, the first with answers of status 1 and 0 plus a
// refused one, the second with none, give 2 sent, 1 answered, 2 answers, 1 refused, 1 valid, 0
// invalid and 1 pending.
void TFakeHxCampaigns::WriteCampaign(TFakeXmlReply& x, const QJsonObject& c)
{
    const qint64 modelId = FakeJsonInt(c, QStringLiteral("ModelId"));
    const QDate date = FakeDateOf(FakeString(c, QStringLiteral("DateArrete")));
    const QJsonObject* model = m_state.Find(FakeKind::Models, modelId);
    int sent = 0, answered = 0, answers = 0, refused = 0, valid = 0, invalid = 0, pending = 0;
    for (qint64 q : QuestionnairesOf(modelId, date)) {
        ++sent;
        bool any = false;
        for (qint64 a : AnswersOf(q)) {
            const QJsonObject& answer = *m_state.Find(FakeKind::Answers, a);
            // Refused answers are counted apart and enter neither the answers nor the validation
            // counts, nor do they make a questionnaire answered.
            if (FakeJsonNumber(answer, QStringLiteral("RefusStatus")) != 0) {
                ++refused;
                continue;
            }
            any = true;
            ++answers;
            // Every status other than 1 and 2 counts as pending, so valid, invalid and pending
            // always add up to the number of answers.
            const int status = FakeJsonNumber(answer, QStringLiteral("ValidationStatus"));
            (status == 1 ? valid : status == 2 ? invalid : pending) += 1;
        }
        // Counts questionnaires and not answers: one with three accepted answers adds 1 here and 3
        // to `answers`.
        answered += any ? 1 : 0;
    }
    x.W().writeStartElement(QStringLiteral("Campaign"));
    x.Element(QStringLiteral("ModelName"), model ? FakeString(*model, QStringLiteral("Name")) : QString());
    x.Element(QStringLiteral("Project"), model ? FakeString(*model, QStringLiteral("Project")) : QString());
    x.Element(QStringLiteral("ModelId"), modelId);
    x.Element(QStringLiteral("DateArrete"), FakeDateText(date));
    x.Element(QStringLiteral("DateExecution"), FakeString(c, QStringLiteral("DateExecution")));
    x.Element(QStringLiteral("NbQstSent"), sent);
    x.Element(QStringLiteral("NbQstReponse"), answered);
    x.Element(QStringLiteral("NbReponse"), answers);
    x.Element(QStringLiteral("NbReponseRefuse"), refused);
    x.Element(QStringLiteral("NbValid"), valid);
    x.Element(QStringLiteral("NbInvalid"), invalid);
    x.Element(QStringLiteral("NbEnAttente"), pending);
    x.Element(QStringLiteral("NbLaunch"), FakeJsonNumber(c, QStringLiteral("NbLaunch")));
    x.Element(QStringLiteral("Status"), FakeJsonNumber(c, QStringLiteral("Status")));
    // ClosedTime is written only for a closed campaign; ReopenCampaign removes the field along
    // with the status.
    if (FakeJsonNumber(c, QStringLiteral("Status")) == 1)
        x.Element(QStringLiteral("ClosedTime"), FakeString(c, QStringLiteral("ClosedTime")));
    x.W().writeEndElement();
}

namespace {

QJsonObject& AnswerOf(TFakeHxState& state, qint64 id)
{
    return FakeRequire(state, FakeKind::Answers, id);
}

// Puts the answer back to pending. The three fields are removed and not just emptied, which
// restores the form in which Receive stores an answer, and EntityState then ignores it when it
// looks for the last change.
void ClearValidation(QJsonObject& answer)
{
    answer[QStringLiteral("ValidationStatus")] = 0;
    answer.remove(QStringLiteral("ValidationComment"));
    answer.remove(QStringLiteral("Validator"));
    answer.remove(QStringLiteral("ValidationTime"));
}

// The common reply of the commands that hand out a file: its name and its data in one Document
// element.
QString Document(const TFakeHxOracle& oracle, const QString& blobName, const QString& data)
{
    TFakeXmlReply x;
    x.W().writeStartElement(QStringLiteral("Document"));
    x.Element(QStringLiteral("BlobName"), blobName);
    x.Element(QStringLiteral("Data"), data);
    return oracle.Ok(x.Text());
}

// The data is the answer's own, but the file name comes from its questionnaire, as answers store
// none. A fixed name stands in when the questionnaire cannot be found.
QString ViewAnswer(const TFakeHxOracle& oracle, const TFakeCall& call, TFakeHxState& state)
{
    const QJsonObject& answer = AnswerOf(state, call.Id(0));
    const QJsonObject* q = state.Find(FakeKind::Questionnaires, FakeJsonInt(answer, QStringLiteral("QId")));
    return Document(oracle, q ? FakeString(*q, QStringLiteral("BlobName")) : QStringLiteral("answer.qstx"),
                    FakeString(answer, QStringLiteral("Data")));
}

QString ViewQuestionnaire(const TFakeHxOracle& oracle, const TFakeCall& call, TFakeHxState& state)
{
    const QJsonObject& q = FakeRequire(state, FakeKind::Questionnaires, call.Id(0));
    return Document(oracle, FakeString(q, QStringLiteral("BlobName")), FakeString(q, QStringLiteral("Data")));
}

// Validate (1), invalidate (2) or only comment (-1).
QString Validation(const TFakeHxOracle& oracle, const TFakeCall& call, TFakeHxState& state, int status)
{
    QJsonObject& answer = AnswerOf(state, call.Id(0));
    // A refused answer must first go through AcceptRefused; until then even its comment cannot be
    // edited by this command.
    FakeRequireThat(FakeJsonNumber(answer, QStringLiteral("RefusStatus")) == 0, FakeErrInvalidParameters,
                    QStringLiteral("answer %1 was refused").arg(call.Id(0)));
    // Replaces the stored comment in all three cases, so a request with an empty comment wipes the
    // former one.
    answer[QStringLiteral("ValidationComment")] = call.XmlAt(1).ChildText(QStringLiteral("Comment"));
    // With -1 the status, the validator and the time all stay as they were, so editing a comment
    // does not count as a new validation in EntityState.
    if (status >= 0) {
        answer[QStringLiteral("ValidationStatus")] = status;
        answer[QStringLiteral("Validator")] = call.Login;
        answer[QStringLiteral("ValidationTime")] = FakeNow();
    }
    return oracle.Ok();
}

// Deletes the campaign with its questionnaires and their answers. Nothing links the tables by
// itself, so each level has to be erased here; objects left behind would turn up again if the same
// model and date were launched anew.
QString DeleteCampaign(const TFakeHxOracle& oracle, const TFakeCall& call, TFakeHxState& state)
{
    TFakeHxCampaigns campaigns(state);
    const qint64 modelId = call.Id(0);
    const QDate date = FakeDateOf(call.Params.at(1));
    const qint64 id = campaigns.RequireCampaign(modelId, date);
    for (qint64 q : campaigns.QuestionnairesOf(modelId, date)) {
        for (qint64 a : campaigns.AnswersOf(q))
            state.Table(FakeKind::Answers).erase(a);
        state.Table(FakeKind::Questionnaires).erase(q);
    }
    state.Table(FakeKind::Campaigns).erase(id);
    // The runs go only if the caller asks for it. The history page is therefore touched here,
    // under the flag, while the campaigns page is named in the command's declaration.
    if (call.Flag(2)) {
        for (qint64 run : state.Select(FakeKind::Runs, [&](const QJsonObject& o) { return SameCampaign(o, modelId, date); }))
            state.Table(FakeKind::Runs).erase(run);
        state.Touch(TFakeHxState::PageHistory);
    }
    return oracle.Ok();
}

// Closes one questionnaire or, with the flag, all those of the same entity and model, whatever
// their statement date. The answers already received are not changed.
QString CloseQuestionnaire(const TFakeHxOracle& oracle, const TFakeCall& call, TFakeHxState& state)
{
    QJsonObject& q = FakeRequire(state, FakeKind::Questionnaires, call.Id(0));
    q[QStringLiteral("Closed")] = true;
    if (call.Flag(1)) {
        // Every questionnaire of the entity for the model, and those it will get.
        const qint64 modelId = FakeJsonInt(q, QStringLiteral("ModelId"));
        const QString key = FakeString(q, QStringLiteral("Entity"));
        for (auto& [other, o] : state.Table(FakeKind::Questionnaires))
            if (FakeJsonInt(o, QStringLiteral("ModelId")) == modelId && FakeString(o, QStringLiteral("Entity")) == key)
                o[QStringLiteral("Closed")] = true;
        // The mark on the entity is what reaches future questionnaires: Launch reads ClosedFuture
        // for each one it creates. The entity may not be stored, hence the test.
        if (QJsonObject* entity = state.Find(FakeKind::Entities, TFakeHxCampaigns(state).FindEntity(modelId, key)))
            (*entity)[QStringLiteral("ClosedFuture")] = true;
    }
    return oracle.Ok();
}

// Demo data: correspondents, campaigns, sent questionnaires and answers.
// Each section checks its own objects; references between kinds are checked
// once everything is in (CheckReferences).
void LoadEntities(const QJsonValue& section, TFakeHxState& state)
{
    FakeLoadTable(section, state, FakeKind::Entities, [](QJsonObject& e) {
        if (FakeString(e, QStringLiteral("Entity")).isEmpty())
            throw std::runtime_error("an entity without key");
    });
}

// The date is checked on loading because a campaign is found by its model and date; without a
// valid date no request could name it.
void LoadCampaigns(const QJsonValue& section, TFakeHxState& state)
{
    FakeLoadTable(section, state, FakeKind::Campaigns, [](QJsonObject& c) {
        if (!FakeDateOf(FakeString(c, QStringLiteral("DateArrete"))).isValid())
            throw std::runtime_error("a campaign without statement date");
    });
}

void LoadQuestionnaires(const QJsonValue& section, TFakeHxState& state)
{
    FakeLoadTable(section, state, FakeKind::Questionnaires, [](QJsonObject& q) {
        if (!FakeDateOf(FakeString(q, QStringLiteral("DateArrete"))).isValid() || FakeString(q, QStringLiteral("Entity")).isEmpty())
            throw std::runtime_error("a questionnaire without statement date or entity");
    });
}

// An answer's file is named relative to the demo folder.
void LoadAnswers(const QJsonValue& section, TFakeHxState& state)
{
    FakeLoadTable(section, state, FakeKind::Answers, [&state](QJsonObject& a) { FakeLoadAnswerFile(a, state); });
}

// Runs after all sections are in, so their order in the demo data does not matter. A broken
// reference throws and names the object. The later steps build on the earlier ones: models of
// campaigns and entities, then questionnaires, then answers.
void CheckReferences(TFakeHxState& state)
{
    TFakeHxCampaigns campaigns(state);
    const auto require = [](bool ok, const QString& why) {
        if (!ok)
            throw std::runtime_error(why.toStdString());
    };
    for (const QString& kind : {FakeKind::Entities, FakeKind::Campaigns})
        for (const auto& [id, o] : state.Table(kind))
            require(state.Find(FakeKind::Models, FakeJsonInt(o, QStringLiteral("ModelId"))) != nullptr,
                    QStringLiteral("%1 %2: no model %3").arg(kind).arg(id).arg(FakeJsonInt(o, QStringLiteral("ModelId"))));
    for (auto& [id, q] : state.Table(FakeKind::Questionnaires)) {
        const qint64 modelId = FakeJsonInt(q, QStringLiteral("ModelId"));
        // A campaign found for this model means the loop above has already confirmed that the
        // model exists, which is why the model can be dereferenced below without a test.
        require(campaigns.FindCampaign(modelId, FakeDateOf(FakeString(q, QStringLiteral("DateArrete")))) != 0
                    && campaigns.FindEntity(modelId, FakeString(q, QStringLiteral("Entity"))) != 0,
                QStringLiteral("questionnaire %1: no campaign or entity").arg(id));
        // Only a field that is absent gets the model's data; one given as an empty text is kept.
        if (!q.contains(QStringLiteral("Data")))
            q[QStringLiteral("Data")] = campaigns.ModelData(modelId);
        if (!q.contains(QStringLiteral("BlobName")))
            q[QStringLiteral("BlobName")] = FakeString(*state.Find(FakeKind::Models, modelId), QStringLiteral("BlobName"));
    }
    // Must follow the questionnaires' loop: an answer without data takes that of its
    // questionnaire, which may itself have been filled in from the model just before.
    for (auto& [id, a] : state.Table(FakeKind::Answers)) {
        const QJsonObject* q = state.Find(FakeKind::Questionnaires, FakeJsonInt(a, QStringLiteral("QId")));
        require(q != nullptr, QStringLiteral("answer %1: no questionnaire %2").arg(id).arg(FakeJsonInt(a, QStringLiteral("QId"))));
        if (!a.contains(QStringLiteral("Data")))
            a[QStringLiteral("Data")] = FakeString(*q, QStringLiteral("Data"));
    }
}

} // namespace

// Registers the loaders and then the commands, each with its code, its parameters, the right it
// needs and the pages it affects. Commands that only read give no page. Handlers address
// parameters by position, so the order in a declaration must agree with call.Id, call.Params,
// call.XmlAt and call.Flag in its handler.
void FakeInstallCampaigns(TFakeHxOracle& oracle)
{
    oracle.OnSection(FakeKind::Entities, LoadEntities);
    oracle.OnSection(FakeKind::Campaigns, LoadCampaigns);
    oracle.OnSection(FakeKind::Questionnaires, LoadQuestionnaires);
    oracle.OnSection(FakeKind::Answers, LoadAnswers);
    oracle.AfterLoad(CheckReferences);
    // The handlers keep this address and not a copy, so the oracle must stay in place for as long
    // as they can be called.
    const TFakeHxOracle* o = &oracle;
    const std::vector<TFakeHxState::TPage> campaignsPage = {TFakeHxState::PageCampaigns};
    const TFakeField answer = FakeId(QStringLiteral("answer id"));
    const TFakeField model = FakeId(QStringLiteral("model id"));
    const TFakeField date = FakeDate(QStringLiteral("statement date"));
    const TFakeField comment = FakeXml(QStringLiteral("root"), {QStringLiteral("Comment")});

    oracle.Declare({1039, QStringLiteral("ListCampagne"), true, {FakeInt(QStringLiteral("first")), FakeInt(QStringLiteral("count"))}, 0, 3, {}},
                   [o](const TFakeCall&, TFakeHxState& state) {
                       TFakeXmlReply x;
                       x.W().writeStartElement(QStringLiteral("Campaigns"));
                       for (const auto& [id, c] : state.Table(FakeKind::Campaigns))
                           TFakeHxCampaigns(state).WriteCampaign(x, c);
                       return o->OkList(x.Text());
                   });
    oracle.Declare({1040, QStringLiteral("ListReponse"), true,
                    {model, date, FakeFlag(QStringLiteral("refused")), FakeInt(QStringLiteral("first")), FakeInt(QStringLiteral("count"))}, 0, 4, {}},
                   [o](const TFakeCall& call, TFakeHxState& state) {
                       TFakeHxCampaigns campaigns(state);
                       const QDate day = FakeDateOf(call.Params.at(1));
                       // WriteAnswerTable dereferences the campaign, so an unknown one has to be
                       // refused before it is called.
                       campaigns.RequireCampaign(call.Id(0), day);
                       TFakeXmlReply x;
                       x.W().writeStartElement(QStringLiteral("Answers"));
                       campaigns.WriteAnswerTable(x.W(), call, call.Id(0), day, call.Flag(2));
                       // The answers' decoder drops two leading fields.
                       return o->Ok((o->LeadingFields() ? QStringLiteral("1\t1\t") : QString()) + x.Text());
                   });
    // Both commands return the same document through the same handler and differ only in the right
    // they ask for, 20 to view and 63 to open for changes.
    for (const auto& [code, name, right] : {std::tuple{1027, "ViewAnswer", 20}, std::tuple{1102, "ViewAnswerForModif", 63}})
        oracle.Declare({code, QString::fromLatin1(name), true, {answer}, 0, right, {}},
                       [o](const TFakeCall& call, TFakeHxState& state) { return ViewAnswer(*o, call, state); });
    for (const auto& [code, name, right] : {std::tuple{1044, "ViewQstEnvoye", 23}, std::tuple{1103, "ViewQstEnvoyeForModif", 64}})
        oracle.Declare({code, QString::fromLatin1(name), true, {FakeId(QStringLiteral("questionnaire id"))}, 0, right, {}},
                       [o](const TFakeCall& call, TFakeHxState& state) { return ViewQuestionnaire(*o, call, state); });
    // The status is copied into each handler under its own name, since a C++17 lambda cannot
    // capture a structured binding and the handler is called after the loop has ended.
    for (const auto& [code, name, status] : {std::tuple{1041, "Validate", 1}, std::tuple{1042, "Invalidate", 2},
                                             std::tuple{1072, "EditValidationComment", -1}})
        oracle.Declare({code, QString::fromLatin1(name), true, {answer, comment}, 0, 60, campaignsPage},
                       [o, status = status](const TFakeCall& call, TFakeHxState& state) { return Validation(*o, call, state, status); });
    // Clears every answer of the campaign, refused ones included, but leaves the answers
    // themselves and their refusal in place.
    oracle.Declare({1054, QStringLiteral("DeleteValidationsForCamp"), true, {model, date}, 0, 60, campaignsPage},
                   [o](const TFakeCall& call, TFakeHxState& state) {
                       TFakeHxCampaigns campaigns(state);
                       const QDate day = FakeDateOf(call.Params.at(1));
                       campaigns.RequireCampaign(call.Id(0), day);
                       for (qint64 q : campaigns.QuestionnairesOf(call.Id(0), day))
                           for (qint64 a : campaigns.AnswersOf(q))
                               ClearValidation(*state.Find(FakeKind::Answers, a));
                       return o->Ok();
                   });
    oracle.Declare({1055, QStringLiteral("DeleteValidationsForAnswer"), true, {answer}, 0, 60, campaignsPage},
                   [o](const TFakeCall& call, TFakeHxState& state) {
                       ClearValidation(AnswerOf(state, call.Id(0)));
                       return o->Ok();
                   });
    oracle.Declare({1069, QStringLiteral("DeleteCampaign"), true, {model, date, FakeFlag(QStringLiteral("delete history"))}, 0, 70, campaignsPage},
                   [o](const TFakeCall& call, TFakeHxState& state) { return DeleteCampaign(*o, call, state); });
    oracle.Declare({1071, QStringLiteral("ReopenCampaign"), true, {model, date}, 0, 71, campaignsPage},
                   [o](const TFakeCall& call, TFakeHxState& state) {
                       QJsonObject& c = *state.Find(FakeKind::Campaigns,
                                                    TFakeHxCampaigns(state).RequireCampaign(call.Id(0), FakeDateOf(call.Params.at(1))));
                       // Only status 1 can be reopened, so a second call is refused. Afterwards
                       // Launch and Receive accept the campaign again, but answers refused while
                       // it was closed stay refused until AcceptRefused is called for each.
                       FakeRequireThat(FakeJsonNumber(c, QStringLiteral("Status")) == 1, FakeErrInvalidParameters,
                                       QStringLiteral("the campaign is not closed"));
                       c[QStringLiteral("Status")] = 0;
                       c.remove(QStringLiteral("ClosedTime"));
                       return o->Ok();
                   });
    oracle.Declare({1070, QStringLiteral("AcceptRefused"), true, {answer}, 0, 61, campaignsPage},
                   [o](const TFakeCall& call, TFakeHxState& state) {
                       QJsonObject& a = AnswerOf(state, call.Id(0));
                       FakeRequireThat(FakeJsonNumber(a, QStringLiteral("RefusStatus")) != 0, FakeErrInvalidParameters,
                                       QStringLiteral("answer %1 was not refused").arg(call.Id(0)));
                       // From now on the answer counts like any other: it moves from the refused
                       // table to the accepted one, can be validated and enters the state of its
                       // entity, with the status it already had, 0 if it came through Receive. It
                       // is accepted even if its campaign is still closed.
                       a[QStringLiteral("RefusStatus")] = 0;
                       return o->Ok();
                   });
    // Works for refused and accepted answers alike. If it was the questionnaire's last accepted
    // answer, the questionnaire shows as unanswered again in ListReponse.
    oracle.Declare({1076, QStringLiteral("DeleteAnswer"), true, {answer}, 0, 60, campaignsPage},
                   [o](const TFakeCall& call, TFakeHxState& state) {
                       AnswerOf(state, call.Id(0));
                       state.Table(FakeKind::Answers).erase(call.Id(0));
                       return o->Ok();
                   });
    oracle.Declare({1082, QStringLiteral("CloseQst"), true, {FakeId(QStringLiteral("questionnaire id")), FakeFlag(QStringLiteral("past and future"))}, 0, 62, campaignsPage},
                   [o](const TFakeCall& call, TFakeHxState& state) { return CloseQuestionnaire(*o, call, state); });
}
