/*
 * Keeps campaigns, sent questionnaires and received answers as rows of the shared state and
 * answers the commands that list, view, validate, close and delete them. A campaign is identified
 * by its model and statement date; questionnaires carry that same pair instead of a campaign id,
 * and answers point to their questionnaire through QId. Launch creates the first two kinds of row
 * and Receive the third, deciding on arrival whether an answer is refused. Handlers finish their
 * checks through TFakeCall before they write, and each change ends by touching the campaigns page.
 * Totals and entity states are not stored but worked out from the rows at each request.
 */
#include "fakeserver/FakeHxCampaigns.h"

#include <QJsonArray>

#include <algorithm>
#include <map>

namespace {

// Table names in the shared state. Deleting a campaign also reaches into "runs", and the list
// reads "models", both by literal name.
const QString kEntities = QStringLiteral("entities");
const QString kCampaigns = QStringLiteral("campaigns");
const QString kQuestionnaires = QStringLiteral("questionnaires");
const QString kAnswers = QStringLiteral("answers");

// Rights of a user without privilege that these commands test.
enum : int {
    // These numbers go to the HasRight hook. Viewing and opening are separate rights even where
    // the reply is the same: command 1027 asks for 20 and 1102 for 63, and both end in ViewAnswer.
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
    // The position in this list becomes the Idx of the column, and WriteAnswerTable fills the
    // cells of a line by position. An entry added, removed or moved here needs the same change in
    // the `values` list there, or the cells land under the wrong headings.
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

QString Bit(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// The pair of model and date serves as the key for campaigns, questionnaires and runs alike, since
// all three store ModelId and DateArrete. Only the day of the stored date counts.
bool SameCampaign(const QJsonObject& o, qint64 modelId, const QDate& date)
{
    return FakeId(o, QStringLiteral("ModelId")) == modelId && FakeDateOf(FakeStr(o, QStringLiteral("DateArrete"))) == date;
}

} // namespace

TFakeHxCampaigns::TFakeHxCampaigns(TFakeHxState& state, const TFakeCampaignHooks& hooks)
    : m_state(state), m_hooks(hooks)
{
}

void TFakeHxCampaigns::Install(const std::function<void(qint32, TFakeHxCore::THandler)>& add)
{
    // The handlers capture `this`, so this object has to outlive whatever `add` stores them in.
    add(1039, [this](const TFakeRequest& r) { return List(r); });
    add(1040, [this](const TFakeRequest& r) { return Answers(r); });
    add(1027, [this](const TFakeRequest& r) { return ViewAnswer(r, RightViewAnswer); });
    add(1102, [this](const TFakeRequest& r) { return ViewAnswer(r, RightOpenAnswer); });
    add(1044, [this](const TFakeRequest& r) { return ViewQuestionnaire(r, RightViewSent); });
    add(1103, [this](const TFakeRequest& r) { return ViewQuestionnaire(r, RightOpenSent); });
    // The three validation commands share one method: 1 is counted as valid and 2 as invalid by
    // List, while -1 changes the comment and leaves the status alone.
    add(1041, [this](const TFakeRequest& r) { return Validation(r, 1); });
    add(1042, [this](const TFakeRequest& r) { return Validation(r, 2); });
    add(1072, [this](const TFakeRequest& r) { return Validation(r, -1); });
    add(1054, [this](const TFakeRequest& r) { return DeleteValidationsForCampaign(r); });
    add(1055, [this](const TFakeRequest& r) { return DeleteValidationsForAnswer(r); });
    add(1069, [this](const TFakeRequest& r) { return DeleteCampaign(r); });
    add(1071, [this](const TFakeRequest& r) { return Reopen(r); });
    add(1070, [this](const TFakeRequest& r) { return AcceptRefused(r); });
    add(1076, [this](const TFakeRequest& r) { return DeleteAnswer(r); });
    add(1082, [this](const TFakeRequest& r) { return CloseQuestionnaire(r); });
}

// The second member is written as the column's U attribute: 2 | 4 = 6 for ENTITY, 1 for EMAIL and
// 0 for the other two. The order has to stay that of AxisValues, as columns and cells are matched
// by position.
const std::vector<std::pair<QString, int>>& TFakeHxCampaigns::AxisColumns()
{
    // ENTITY keys the sets and is the validation axis; EMAIL is the address.
    static const std::vector<std::pair<QString, int>> columns = {
        {QStringLiteral("ENTITY"), 2 | 4},
        {QStringLiteral("NAME"), 0},
        {QStringLiteral("REGION"), 0},
        {QStringLiteral("EMAIL"), 1},
    };
    return columns;
}

// Gives one value per entry of AxisColumns, in that order. Where an entity has no row,
// WriteAnswerTable puts the key and three empty strings in its place, so a new axis also means a
// longer substitute there.
QStringList TFakeHxCampaigns::AxisValues(const QJsonObject& entity)
{
    return {FakeStr(entity, QStringLiteral("Entity")), FakeStr(entity, QStringLiteral("Name")),
            FakeStr(entity, QStringLiteral("Region")), FakeStr(entity, QStringLiteral("EMail"))};
}

// Returns 0 when there is no such campaign, which callers test as false. Launch looks here before
// it inserts, so repeated launches for one model and date share a single row.
qint64 TFakeHxCampaigns::FindCampaign(qint64 modelId, const QDate& date) const
{
    const auto ids = m_state.Select(kCampaigns, [&](const QJsonObject& o) { return SameCampaign(o, modelId, date); });
    return ids.empty() ? 0 : ids.front();
}

std::vector<qint64> TFakeHxCampaigns::EntitiesOf(qint64 modelId) const
{
    return m_state.Select(kEntities, [&](const QJsonObject& o) { return FakeId(o, QStringLiteral("ModelId")) == modelId; });
}

// The key is compared exactly, case included, and only within the model, so two models may use the
// same key for different entities. 0 means there is no row.
qint64 TFakeHxCampaigns::FindEntity(qint64 modelId, const QString& key) const
{
    const auto ids = m_state.Select(kEntities, [&](const QJsonObject& o) {
        return FakeId(o, QStringLiteral("ModelId")) == modelId && FakeStr(o, QStringLiteral("Entity")) == key;
    });
    return ids.empty() ? 0 : ids.front();
}

// Covers all launches of the date together: an entity that was sent to twice appears with two
// questionnaires.
std::vector<qint64> TFakeHxCampaigns::QuestionnairesOf(qint64 modelId, const QDate& date) const
{
    return m_state.Select(kQuestionnaires, [&](const QJsonObject& o) { return SameCampaign(o, modelId, date); });
}

// Refused answers are included, so a caller that wants only accepted ones has to test RefusStatus
// itself.
std::vector<qint64> TFakeHxCampaigns::AnswersOf(qint64 questionnaireId) const
{
    return m_state.Select(kAnswers, [&](const QJsonObject& o) { return FakeId(o, QStringLiteral("QId")) == questionnaireId; });
}

// Sums up one entity over all its questionnaires of the campaign, leaving refused answers out. A
// single answer with status 1 makes the entity valid for good; otherwise the answer sent last
// decides. With status 2 sent at 08:00 and status 0 at 09:00 the result is 0, but if either had
// status 1 it would be 1, whatever the order of the rows.
TFakeHxCampaigns::TEntityState TFakeHxCampaigns::EntityState(qint64 modelId, const QDate& date, const QString& key) const
{
    TEntityState s;
    QString latest;
    for (qint64 q : QuestionnairesOf(modelId, date)) {
        // The id has just come from the same table, so Find can be dereferenced without a test;
        // the loops below rely on this too.
        if (FakeStr(*m_state.Find(kQuestionnaires, q), QStringLiteral("Entity")) != key)
            continue;
        for (qint64 a : AnswersOf(q)) {
            const QJsonObject& answer = *m_state.Find(kAnswers, a);
            if (FakeInt(answer, QStringLiteral("RefusStatus")) != 0)
                continue;
            s.HasAnswers = true;
            const int status = FakeInt(answer, QStringLiteral("ValidationStatus"));
            const QString sent = FakeStr(answer, QStringLiteral("SentTimeStamp"));
            // Once Validation is 1 the first test blocks any further change. For equal time
            // stamps, >= lets the row visited later win.
            if (s.Validation != 1 && (status == 1 || sent >= latest))
                s.Validation = status;
            latest = std::max(latest, sent);
            const QString changed = FakeStr(answer, QStringLiteral("ValidationTime"));
            // Tracks the most recent validation separately from the status above, so the last
            // change can be an invalidation even while the entity counts as valid. Answers without
            // a ValidationTime, such as new or cleared ones, are passed over.
            if (!changed.isEmpty() && changed >= s.LastChangeTime) {
                s.LastChangeTime = changed;
                s.LastChangeStatus = status;
            }
        }
    }
    return s;
}

// Sends questionnaires to the given entities, creating the campaign at the first launch. Launching
// twice to three entities leaves one campaign with NbLaunch 2 and six questionnaires, because
// earlier ones are kept rather than replaced. Returns false with the reason in `why` if the
// campaign is closed.
bool TFakeHxCampaigns::Launch(qint64 modelId, const QDate& date, const QStringList& entities, const QString& blobName,
                              QString& why)
{
    qint64 id = FindCampaign(modelId, date);
    // Tested before anything is written, so a refused launch changes neither the launch count nor
    // the questionnaires.
    if (id && FakeInt(*m_state.Find(kCampaigns, id), QStringLiteral("Status")) != 0) {
        why = QStringLiteral("the campaign of %1 is closed").arg(FakeDateText(date));
        return false;
    }
    const QString now = FakeNow();
    if (!id) {
        QJsonObject c;
        c[QStringLiteral("ModelId")] = QString::number(modelId);
        c[QStringLiteral("DateArrete")] = FakeDateText(date);
        c[QStringLiteral("DateExecution")] = now;
        c[QStringLiteral("Status")] = 0;
        // Starts at 0 because the common step below adds 1 for new and existing campaigns alike;
        // the first launch thus ends at 1.
        c[QStringLiteral("NbLaunch")] = 0;
        id = m_state.Insert(kCampaigns, c);
    }
    QJsonObject& campaign = *m_state.Find(kCampaigns, id);
    campaign[QStringLiteral("NbLaunch")] = FakeInt(campaign, QStringLiteral("NbLaunch")) + 1;
    for (const QString& key : entities) {
        // A key without an entity row is not an error here: its questionnaire is still made and
        // starts open.
        const QJsonObject* entity = m_state.Find(kEntities, FindEntity(modelId, key));
        QJsonObject q;
        q[QStringLiteral("ModelId")] = QString::number(modelId);
        q[QStringLiteral("DateArrete")] = FakeDateText(date);
        q[QStringLiteral("Entity")] = key;
        q[QStringLiteral("SentTimeStamp")] = now;
        // ClosedFuture is set by CloseQuestionnaire for an entity that shall get no more open
        // questionnaires. Such a questionnaire is still sent, but Receive then refuses its answers
        // with 2.
        q[QStringLiteral("Closed")] = entity && FakeBool(*entity, QStringLiteral("ClosedFuture"));
        q[QStringLiteral("BlobName")] = blobName;
        // The document is encoded as UTF-8 and then base64, so the stored text is plain ASCII;
        // ViewQuestionnaire hands it out in this form without decoding it.
        q[QStringLiteral("Data")] = QString::fromLatin1(SampleDocument(QStringLiteral("sent"), modelId, date, key).toUtf8().toBase64());
        m_state.Insert(kQuestionnaires, q);
    }
    m_state.Touch(TFakeHxState::PageCampaigns);
    return true;
}

// The id must belong to an existing campaign, as the row is dereferenced without a test. The
// questionnaires are not marked: later answers are refused because Receive looks at the campaign's
// status first. Closing again only renews ClosedTime.
void TFakeHxCampaigns::Close(qint64 campaignId)
{
    QJsonObject& c = *m_state.Find(kCampaigns, campaignId);
    c[QStringLiteral("Status")] = 1;
    c[QStringLiteral("ClosedTime")] = FakeNow();
    m_state.Touch(TFakeHxState::PageCampaigns);
}

// Stores an incoming answer and returns its id, or 0 for an unknown questionnaire, in which case
// `refusal` is not written and must not be read. A refused answer is stored as well, with its
// reason, so that AcceptRefused can let it in later.
qint64 TFakeHxCampaigns::Receive(qint64 questionnaireId, const QString& email, const QString& comment,
                                 const QString& data, int& refusal)
{
    const QJsonObject* q = m_state.Find(kQuestionnaires, questionnaireId);
    if (!q)
        return 0;
    const qint64 campaign = FindCampaign(FakeId(*q, QStringLiteral("ModelId")), FakeDateOf(FakeStr(*q, QStringLiteral("DateArrete"))));
    refusal = 0;
    // The campaign comes before the questionnaire: if both are closed the answer gets 1, not 2. A
    // questionnaire whose campaign row is gone is treated like one of a closed campaign.
    if (!campaign || FakeInt(*m_state.Find(kCampaigns, campaign), QStringLiteral("Status")) != 0)
        refusal = 1;
    else if (FakeBool(*q, QStringLiteral("Closed")))
        refusal = 2;
    QJsonObject a;
    const QString now = FakeNow();
    a[QStringLiteral("QId")] = QString::number(questionnaireId);
    a[QStringLiteral("SentTimeStamp")] = now;
    a[QStringLiteral("ReceivedTimeStamp")] = now;
    // New answers start as pending, refused ones included; one accepted later therefore shows up
    // as waiting for validation.
    a[QStringLiteral("ValidationStatus")] = 0;
    a[QStringLiteral("EMail")] = email;
    a[QStringLiteral("RefusStatus")] = refusal;
    a[QStringLiteral("Comment")] = comment;
    a[QStringLiteral("Data")] = data;
    const qint64 id = m_state.Insert(kAnswers, a);
    m_state.Touch(TFakeHxState::PageCampaigns);
    return id;
}

QString TFakeHxCampaigns::SampleDocument(const QString& kind, qint64 modelId, const QDate& date, const QString& entity)
{
    // The entity goes into an attribute, so it is escaped: A&B becomes A&amp;B, and a quote cannot
    // end the value early. Date and entity are filled in by one arg() call, so a "%3" or "%4"
    // inside the entity key stays as it is instead of being taken for a placeholder.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Questionnaire Kind=\"%1\" Model=\"%2\" "
                          "DateArrete=\"%3\" Entity=\"%4\"/>\n")
        .arg(kind)
        .arg(modelId)
        .arg(FakeDateText(date), entity.toHtmlEscaped());
}

// Lists every campaign with its counts, recomputed from the questionnaires and answers. It only
// reads the state, so nothing is touched.
QString TFakeHxCampaigns::List(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    if (!call.Session(4) || !call.Right(RightListCampaigns))
        return call.Error();
    TFakeXmlReply x;
    QXmlStreamWriter& w = x.W();
    w.writeStartElement(QStringLiteral("Campaigns"));
    const TFakeHxState::TTable& campaigns = m_state.Table(kCampaigns);
    for (const auto& [id, c] : campaigns) {
        const qint64 modelId = FakeId(c, QStringLiteral("ModelId"));
        const QDate date = FakeDateOf(FakeStr(c, QStringLiteral("DateArrete")));
        const QJsonObject* model = m_state.Find(QStringLiteral("models"), modelId);
        // Refused answers are counted apart and enter none of the other totals. One questionnaire
        // with a refused answer, a valid one and a pending one gives sent 1, answered 1, answers
        // 2, refused 1, valid 1 and pending 1. A questionnaire with nothing but refused answers
        // counts as sent but not as answered.
        int sent = 0, answered = 0, answers = 0, refused = 0, valid = 0, invalid = 0, pending = 0;
        for (qint64 q : QuestionnairesOf(modelId, date)) {
            ++sent;
            bool any = false;
            for (qint64 a : AnswersOf(q)) {
                const QJsonObject& answer = *m_state.Find(kAnswers, a);
                if (FakeInt(answer, QStringLiteral("RefusStatus")) != 0) {
                    ++refused;
                    continue;
                }
                any = true;
                ++answers;
                const int status = FakeInt(answer, QStringLiteral("ValidationStatus"));
                (status == 1 ? valid : status == 2 ? invalid : pending) += 1;
            }
            answered += any ? 1 : 0;
        }
        w.writeStartElement(QStringLiteral("Campaign"));
        // A campaign outlives the lookup of its model: if the model row is missing, name and
        // project are sent empty and the campaign stays in the list.
        x.Element(QStringLiteral("ModelName"), model ? FakeStr(*model, QStringLiteral("Name")) : QString());
        x.Element(QStringLiteral("Project"), model ? FakeStr(*model, QStringLiteral("Project")) : QString());
        x.Element(QStringLiteral("ModelId"), modelId);
        x.Element(QStringLiteral("DateArrete"), FakeDateText(date));
        x.Element(QStringLiteral("DateExecution"), FakeStr(c, QStringLiteral("DateExecution")));
        x.Element(QStringLiteral("NbQstSent"), sent);
        x.Element(QStringLiteral("NbQstReponse"), answered);
        x.Element(QStringLiteral("NbReponse"), answers);
        x.Element(QStringLiteral("NbReponseRefuse"), refused);
        x.Element(QStringLiteral("NbValid"), valid);
        x.Element(QStringLiteral("NbInvalid"), invalid);
        x.Element(QStringLiteral("NbEnAttente"), pending);
        x.Element(QStringLiteral("NbLaunch"), FakeInt(c, QStringLiteral("NbLaunch")));
        x.Element(QStringLiteral("Status"), FakeInt(c, QStringLiteral("Status")));
        // The element is left out for an open campaign; Reopen removes the stored time as well.
        if (FakeInt(c, QStringLiteral("Status")) == 1)
            x.Element(QStringLiteral("ClosedTime"), FakeStr(c, QStringLiteral("ClosedTime")));
        w.writeEndElement();
    }
    // The number of campaigns precedes the XML as a field of its own, separated by a tab.
    return FakeOk(QString::number(campaigns.size()) + u'\t' + x.Text());
}

// Writes columns, lines and entities into the element the caller has opened. The campaign must
// exist, because its row is dereferenced below without a test. `refused` selects which answers get
// a line: the refused ones or the accepted ones, never both in one table.
void TFakeHxCampaigns::WriteAnswerTable(QXmlStreamWriter& w, const QString& login, qint64 modelId, const QDate& date,
                                        bool refused)
{
    // The same rule as TFakeCall::Right, a null hook allowing everything, but without recording an
    // error: here a missing right only turns a cell to 0 and does not fail the request.
    const auto may = [&](int right) { return !m_hooks.HasRight || m_hooks.HasRight(login, right); };
    const bool open = FakeInt(*m_state.Find(kCampaigns, FindCampaign(modelId, date)), QStringLiteral("Status")) == 0;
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
        // The axes continue the numbering after the 22 system columns, so ENTITY has Idx 22 and
        // EMAIL has Idx 25.
        w.writeAttribute(QStringLiteral("Idx"), QString::number(system.size() + static_cast<qsizetype>(i)));
        w.writeAttribute(QStringLiteral("Ombrel"), QStringLiteral("1"));
        w.writeAttribute(QStringLiteral("U"), QString::number(axes[i].second));
        w.writeAttribute(QStringLiteral("T"), QStringLiteral("System.String"));
    }
    w.writeEndElement();

    // entity key → the references of its lines ("AId" or "QId", id)
    std::map<QString, std::vector<std::pair<QString, qint64>>> byEntity;
    w.writeStartElement(QStringLiteral("Lines"));
    // Writes one line for a questionnaire and, if given, one of its answers. An unanswered
    // questionnaire is passed as a null answer with id 0, which leaves its answer cells empty or
    // 0.
    const auto writeLine = [&](const QJsonObject& q, qint64 qid, const QJsonObject* answer, qint64 aid) {
        const QString key = FakeStr(q, QStringLiteral("Entity"));
        const QJsonObject* entity = m_state.Find(kEntities, FindEntity(modelId, key));
        const bool qstClosed = FakeBool(q, QStringLiteral("Closed"));
        const int refusal = answer ? FakeInt(*answer, QStringLiteral("RefusStatus")) : 0;
        const auto text = [&](const QString& name) { return answer ? FakeStr(*answer, name) : QString(); };
        // One cell per name in SystemColumns, in the same order. The right cells combine the
        // user's right with the state of the row: validation needs an accepted answer, acceptance
        // a refused one, a follow-up an open campaign and closing a questionnaire that is still
        // open. A user with every right therefore still gets 0 where the action would make no
        // sense.
        const QStringList values = {
            QString::number(aid),
            FakeStr(q, QStringLiteral("SentTimeStamp")),
            text(QStringLiteral("SentTimeStamp")),
            answer ? QString::number(FakeInt(*answer, QStringLiteral("ValidationStatus"))) : QStringLiteral("0"),
            text(QStringLiteral("ValidationComment")),
            text(QStringLiteral("ValidationTime")),
            text(QStringLiteral("Validator")),
            text(QStringLiteral("EMail")),
            QString::number(qid),
            QString::number(refusal),
            Bit(qstClosed),
            Bit(answer && refusal == 0 && may(RightValidate)),
            Bit(may(RightViewSent)),
            Bit(answer && may(RightViewAnswer)),
            Bit(answer && refusal != 0 && may(RightAcceptRefused)),
            Bit(open && may(RightRunFollowUp)),
            Bit(!qstClosed && may(RightCloseQuestionnaire)),
            entity ? FakeStr(*entity, QStringLiteral("EMail")) : QString(),
            text(QStringLiteral("Comment")),
            QString(),
            Bit(answer && may(RightOpenAnswer)),
            Bit(may(RightOpenSent)),
        };
        w.writeStartElement(QStringLiteral("Line"));
        // The substitute keeps four axis cells even without an entity row, so a line has 22 + 4 =
        // 26 cells in either case.
        const QStringList axisValues = entity ? AxisValues(*entity) : QStringList{key, QString(), QString(), QString()};
        const QStringList cells = values + axisValues;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            w.writeStartElement(QStringLiteral("Cell"));
            w.writeAttribute(QStringLiteral("Idx"), QString::number(i));
            w.writeCharacters(cells.at(i));
            w.writeEndElement();
        }
        w.writeEndElement();
        // Remembers how the entity's list refers to this line: by answer id if there is an answer,
        // otherwise by questionnaire id.
        byEntity[key].emplace_back(aid ? QStringLiteral("AId") : QStringLiteral("QId"), aid ? aid : qid);
    };
    for (qint64 qid : QuestionnairesOf(modelId, date)) {
        const QJsonObject& q = *m_state.Find(kQuestionnaires, qid);
        bool answered = false;
        for (qint64 aid : AnswersOf(qid)) {
            const QJsonObject& a = *m_state.Find(kAnswers, aid);
            // Compares the answer's own refusal with the requested kind, so one loop serves both
            // tables.
            if ((FakeInt(a, QStringLiteral("RefusStatus")) != 0) != refused)
                continue;
            answered = true;
            writeLine(q, qid, &a, aid);
        }
        // In the accepted table a questionnaire without a matching answer still gets a line. That
        // includes one whose answers were all refused, which appears here as unanswered and again,
        // once per answer, in the refused table.
        if (!answered && !refused)
            writeLine(q, qid, nullptr, 0);
    }
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("Entities"));
    // Only entities with at least one line are written, in key order because of the map. Their
    // state comes from EntityState and so from accepted answers alone: in the refused table an
    // entity can have HasAnswers 1 although its list names refused answers only.
    for (const auto& [key, refs] : byEntity) {
        const TEntityState s = EntityState(modelId, date, key);
        const QJsonObject* entity = m_state.Find(kEntities, FindEntity(modelId, key));
        w.writeStartElement(QStringLiteral("Entity"));
        w.writeAttribute(QStringLiteral("HasAnswers"), Bit(s.HasAnswers));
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

QString TFakeHxCampaigns::Answers(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 modelId = 0;
    QDate date;
    bool refused = false;
    int first = 0, count = 0;
    if (!call.Session(7) || !call.Right(RightListAnswers) || !call.Id(2, modelId) || !call.Date(3, date)
        || !call.Flag(4, refused) || !call.Count(5, first) || !call.Count(6, count))
        return call.Error();
    // Has to come before the table is written, since WriteAnswerTable relies on the campaign being
    // there.
    if (!FindCampaign(modelId, date))
        return call.Fail(FakeHxErr::UnknownObject, QStringLiteral("no campaign of model %1 on %2").arg(modelId).arg(FakeDateText(date)));
    TFakeXmlReply x;
    x.W().writeStartElement(QStringLiteral("Answers"));
    WriteAnswerTable(x.W(), call.Login(), modelId, date, refused);
    return FakeOk(QStringLiteral("0\t0\t") + x.Text());
}

// The common opening of the commands on one answer: session, field count, right, id, then the
// lookup. Null means the failure is already recorded in `call`, so the caller just returns
// Error(). The pointer leads into the table itself, and writing through it changes the stored
// answer.
QJsonObject* TFakeHxCampaigns::AnswerOf(TFakeCall& call, int fields, int right, qint64& id)
{
    if (!call.Session(fields) || !call.Right(right) || !call.Id(2, id))
        return nullptr;
    QJsonObject* answer = m_state.Find(kAnswers, id);
    call.Check(answer != nullptr, FakeHxErr::UnknownObject, QStringLiteral("no answer %1").arg(id));
    return answer;
}

// Serves two commands that differ only in the right they ask for. The data is sent as stored by
// Receive.
QString TFakeHxCampaigns::ViewAnswer(const TFakeRequest& r, int right)
{
    TFakeCall call(r, m_hooks);
    qint64 id = 0;
    const QJsonObject* answer = AnswerOf(call, 3, right, id);
    if (!answer)
        return call.Error();
    const QJsonObject* q = m_state.Find(kQuestionnaires, FakeId(*answer, QStringLiteral("QId")));
    TFakeXmlReply x;
    x.W().writeStartElement(QStringLiteral("Document"));
    // The file name belongs to the questionnaire; the fixed name steps in only when that row no
    // longer exists.
    x.Element(QStringLiteral("BlobName"), q ? FakeStr(*q, QStringLiteral("BlobName")) : QStringLiteral("answer.qstx"));
    x.Element(QStringLiteral("Data"), FakeStr(*answer, QStringLiteral("Data")));
    return FakeOk(x.Text());
}

// Works like ViewAnswer but on the sent document, so the id in field 2 is a questionnaire's, not
// an answer's.
QString TFakeHxCampaigns::ViewQuestionnaire(const TFakeRequest& r, int right)
{
    TFakeCall call(r, m_hooks);
    qint64 id = 0;
    if (!call.Session(3) || !call.Right(right) || !call.Id(2, id))
        return call.Error();
    const QJsonObject* q = m_state.Find(kQuestionnaires, id);
    if (!q)
        return call.Fail(FakeHxErr::UnknownObject, QStringLiteral("no sent questionnaire %1").arg(id));
    TFakeXmlReply x;
    x.W().writeStartElement(QStringLiteral("Document"));
    x.Element(QStringLiteral("BlobName"), FakeStr(*q, QStringLiteral("BlobName")));
    x.Element(QStringLiteral("Data"), FakeStr(*q, QStringLiteral("Data")));
    return FakeOk(x.Text());
}

// Returns an answer to pending. The fields are removed rather than blanked, and without a
// ValidationTime EntityState no longer sees a change in this answer. RefusStatus stays as it was.
void TFakeHxCampaigns::ClearValidation(QJsonObject& answer)
{
    answer[QStringLiteral("ValidationStatus")] = 0;
    answer.remove(QStringLiteral("ValidationComment"));
    answer.remove(QStringLiteral("Validator"));
    answer.remove(QStringLiteral("ValidationTime"));
}

// Sets the comment and, for a status of 0 or more, the verdict with its author and time. An
// unknown answer is reported before the XML is looked at, because AnswerOf comes first.
QString TFakeHxCampaigns::Validation(const TFakeRequest& r, int status)
{
    TFakeCall call(r, m_hooks);
    qint64 id = 0;
    QJsonObject* answer = AnswerOf(call, 4, RightValidate, id);
    if (!answer)
        return call.Error();
    const auto xml = call.Xml(3, QStringLiteral("root"), {QStringLiteral("Comment")});
    if (!xml)
        return call.Error();
    // A refused answer has to go through AcceptRefused before it can be validated. The test
    // precedes the first write, so a failed request leaves the answer unchanged.
    if (FakeInt(*answer, QStringLiteral("RefusStatus")) != 0)
        return call.Fail(FakeHxErr::BadParameters, QStringLiteral("answer %1 was refused").arg(id));
    (*answer)[QStringLiteral("ValidationComment")] = xml->ChildText(QStringLiteral("Comment"));
    // With -1 only the comment changes: status, validator and time keep their values, so a comment
    // does not count as a new validation in EntityState.
    if (status >= 0) {
        (*answer)[QStringLiteral("ValidationStatus")] = status;
        (*answer)[QStringLiteral("Validator")] = call.Login();
        (*answer)[QStringLiteral("ValidationTime")] = FakeNow();
    }
    m_state.Touch(TFakeHxState::PageCampaigns);
    return FakeOk();
}

// Resets every answer of the campaign, refused ones included, and does not ask whether the
// campaign is still open.
QString TFakeHxCampaigns::DeleteValidationsForCampaign(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 modelId = 0;
    QDate date;
    if (!call.Session(4) || !call.Right(RightValidate) || !call.Id(2, modelId) || !call.Date(3, date))
        return call.Error();
    if (!FindCampaign(modelId, date))
        return call.Fail(FakeHxErr::UnknownObject, QStringLiteral("no campaign of model %1 on %2").arg(modelId).arg(FakeDateText(date)));
    for (qint64 q : QuestionnairesOf(modelId, date))
        for (qint64 a : AnswersOf(q))
            ClearValidation(*m_state.Find(kAnswers, a));
    m_state.Touch(TFakeHxState::PageCampaigns);
    return FakeOk();
}

// Unlike Validation this accepts a refused answer too; clearing it does not lift the refusal.
QString TFakeHxCampaigns::DeleteValidationsForAnswer(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 id = 0;
    QJsonObject* answer = AnswerOf(call, 3, RightValidate, id);
    if (!answer)
        return call.Error();
    ClearValidation(*answer);
    m_state.Touch(TFakeHxState::PageCampaigns);
    return FakeOk();
}

// Removes the campaign with all its questionnaires and answers, and its runs only if field 4 is
// "1". ClosedFuture on the entities is left alone, so a later launch for such an entity still
// creates a closed questionnaire.
QString TFakeHxCampaigns::DeleteCampaign(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 modelId = 0;
    QDate date;
    bool history = false;
    if (!call.Session(5) || !call.Right(RightDeleteCampaign) || !call.Id(2, modelId) || !call.Date(3, date)
        || !call.Flag(4, history))
        return call.Error();
    const qint64 id = FindCampaign(modelId, date);
    if (!id)
        return call.Fail(FakeHxErr::UnknownObject, QStringLiteral("no campaign of model %1 on %2").arg(modelId).arg(FakeDateText(date)));
    // The ids are gathered into a vector before the loop starts, so erasing rows does not disturb
    // the walk. Questionnaires and answers have to be removed here explicitly, or a new campaign
    // for the same model and date would pick up the old questionnaires.
    for (qint64 q : QuestionnairesOf(modelId, date)) {
        for (qint64 a : AnswersOf(q))
            m_state.Table(kAnswers).erase(a);
        m_state.Table(kQuestionnaires).erase(q);
    }
    m_state.Table(kCampaigns).erase(id);
    if (history) {
        // Runs are matched by model and date like the questionnaires, so every run of that date
        // goes, whatever action it belongs to. The history page is touched only in this case.
        for (qint64 run : m_state.Select(QStringLiteral("runs"), [&](const QJsonObject& o) { return SameCampaign(o, modelId, date); }))
            m_state.Table(QStringLiteral("runs")).erase(run);
        m_state.Touch(TFakeHxState::PageHistory);
    }
    m_state.Touch(TFakeHxState::PageCampaigns);
    return FakeOk();
}

// Opens the campaign again for launches and answers. Questionnaires closed one by one stay closed,
// and answers refused in the meantime stay refused until AcceptRefused is called for them.
QString TFakeHxCampaigns::Reopen(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 modelId = 0;
    QDate date;
    if (!call.Session(4) || !call.Right(RightReopenCampaign) || !call.Id(2, modelId) || !call.Date(3, date))
        return call.Error();
    QJsonObject* c = m_state.Find(kCampaigns, FindCampaign(modelId, date));
    if (!c)
        return call.Fail(FakeHxErr::UnknownObject, QStringLiteral("no campaign of model %1 on %2").arg(modelId).arg(FakeDateText(date)));
    // Reopening an open campaign is an error and not a silent success.
    if (FakeInt(*c, QStringLiteral("Status")) != 1)
        return call.Fail(FakeHxErr::BadParameters, QStringLiteral("the campaign is not closed"));
    (*c)[QStringLiteral("Status")] = 0;
    c->remove(QStringLiteral("ClosedTime"));
    m_state.Touch(TFakeHxState::PageCampaigns);
    return FakeOk();
}

// Lifts the refusal whether its reason was 1 or 2. From then on List and EntityState count the
// answer, but neither the campaign nor the questionnaire is reopened by it.
QString TFakeHxCampaigns::AcceptRefused(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 id = 0;
    QJsonObject* answer = AnswerOf(call, 3, RightAcceptRefused, id);
    if (!answer)
        return call.Error();
    if (FakeInt(*answer, QStringLiteral("RefusStatus")) == 0)
        return call.Fail(FakeHxErr::BadParameters, QStringLiteral("answer %1 was not refused").arg(id));
    (*answer)[QStringLiteral("RefusStatus")] = 0;
    m_state.Touch(TFakeHxState::PageCampaigns);
    return FakeOk();
}

// Asks for the validation right, as there is no separate one for deleting. The questionnaire
// stays; if this was its only accepted answer, it goes back to an unanswered line in the answer
// table.
QString TFakeHxCampaigns::DeleteAnswer(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 id = 0;
    if (!AnswerOf(call, 3, RightValidate, id))
        return call.Error();
    m_state.Table(kAnswers).erase(id);
    m_state.Touch(TFakeHxState::PageCampaigns);
    return FakeOk();
}

// Closes one questionnaire, or with field 3 set to "1" all of the entity's. If the entity has one
// for May and one for June, "0" closes just the given one, while "1" closes both and makes the
// next launch create a closed one.
QString TFakeHxCampaigns::CloseQuestionnaire(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 id = 0;
    bool pastAndFuture = false;
    if (!call.Session(4) || !call.Right(RightCloseQuestionnaire) || !call.Id(2, id) || !call.Flag(3, pastAndFuture))
        return call.Error();
    QJsonObject* q = m_state.Find(kQuestionnaires, id);
    if (!q)
        return call.Fail(FakeHxErr::UnknownObject, QStringLiteral("no sent questionnaire %1").arg(id));
    (*q)[QStringLiteral("Closed")] = true;
    if (pastAndFuture) {
        // Every questionnaire of the entity for the model, and those it will get.
        const qint64 modelId = FakeId(*q, QStringLiteral("ModelId"));
        const QString key = FakeStr(*q, QStringLiteral("Entity"));
        // The date is deliberately not compared, so questionnaires of other campaigns of the model
        // are closed too. The rows are changed in place through the reference.
        for (auto& [other, o] : m_state.Table(kQuestionnaires))
            if (FakeId(o, QStringLiteral("ModelId")) == modelId && FakeStr(o, QStringLiteral("Entity")) == key)
                o[QStringLiteral("Closed")] = true;
        // Without an entity row there is nowhere to keep the mark, so only the existing
        // questionnaires are closed.
        if (QJsonObject* entity = m_state.Find(kEntities, FindEntity(modelId, key)))
            (*entity)[QStringLiteral("ClosedFuture")] = true;
    }
    m_state.Touch(TFakeHxState::PageCampaigns);
    return FakeOk();
}
