/*
 * Simulates fetching answer mails in runs and serves the session history, both kept as JSON
 * objects in the shared state. Install hands out the command handlers, each of which first checks
 * its request through a TFakeCall. DoPolling only records a run; the work happens in PollerStatus,
 * whose repeated calls count the run down and at last call Finish, so a run whose status nobody
 * requests stays in progress. List, View and Delete work on the stored runs.
 */
#include "fakeserver/FakeHxPolling.h"

#include <QStringList>

namespace {

const QString kPollings = QStringLiteral("pollings");
const QString kInbox = QStringLiteral("inbox");
const QString kSessions = QStringLiteral("sessions");

constexpr int StatusOk = 0;
constexpr int StatusError = 2;
constexpr int StatusWarnings = 3;
constexpr int StatusInProgress = 4;

} // namespace

TFakeHxPolling::TFakeHxPolling(TFakeHxState& state, TFakeHxCampaigns& campaigns, const TFakeCampaignHooks& hooks)
    : m_state(state), m_campaigns(campaigns), m_hooks(hooks)
{
    // The first run inserted gets id 700001, later ones the highest stored id plus one.
    m_state.SetFirstId(kPollings, 700001);
}

void TFakeHxPolling::Install(const std::function<void(qint32, TFakeHxCore::THandler)>& add)
{
    add(1046, [this](const TFakeRequest& r) { return DoPolling(r); });
    add(16, [this](const TFakeRequest& r) { return PollerStatus(r); });
    add(1077, [this](const TFakeRequest& r) { return List(r); });
    add(1078, [this](const TFakeRequest& r) { return Delete(r); });
    add(1079, [this](const TFakeRequest& r) { return View(r); });
    add(1080, [this](const TFakeRequest& r) { return Sessions(r); });
    add(1081, [this](const TFakeRequest& r) { return PurgeSessions(r); });
}

QString TFakeHxPolling::DoPolling(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    if (!call.Session(2))
        return call.Error();
    // No second run is opened while one is in progress, as a run takes the whole inbox when it
    // ends.
    const auto running = m_state.Select(kPollings, [](const QJsonObject& p) { return FakeInt(p, QStringLiteral("Status")) == StatusInProgress; });
    if (!running.empty())
        return call.Fail(PollingRefused, QStringLiteral("polling %1 is still in progress").arg(running.front()));
    QJsonObject p;
    p[QStringLiteral("StartTimeStamp")] = FakeNow();
    p[QStringLiteral("Status")] = StatusInProgress;
    p[QStringLiteral("PollsLeft")] = PollsInProgress;
    p[QStringLiteral("Log")] = QStringLiteral("Polling started by %1").arg(call.Login());
    return FakeOk(QString::number(m_state.Insert(kPollings, p)));
}

void TFakeHxPolling::Finish(QJsonObject& polling)
{
    QStringList log = {FakeStr(polling, QStringLiteral("Log"))};
    int status = StatusOk;
    int mails = 0;
    for (const auto& [id, mail] : m_state.Table(kInbox)) {
        ++mails;
        int refusal = 0;
        const qint64 questionnaire = FakeId(mail, QStringLiteral("QId"));
        // Receive gives two results: the answer's id, with 0 for none, and through refusal a
        // nonzero reason when the answer was refused. refusal is declared inside the loop so that
        // one mail's reason cannot carry over to the next.
        const qint64 answer = m_campaigns.Receive(questionnaire, FakeStr(mail, QStringLiteral("EMail")),
                                                  FakeStr(mail, QStringLiteral("Comment")), FakeStr(mail, QStringLiteral("Data")), refusal);
        if (!answer) {
            status = StatusError;
            log << QStringLiteral("Error: the mail of %1 names no sent questionnaire (%2)").arg(FakeStr(mail, QStringLiteral("EMail"))).arg(questionnaire);
        } else if (refusal != 0) {
            // An error outranks a warning whatever the order of the mails: a refused answer, then
            // an unknown questionnaire, then another refused answer end as 2, not 3.
            status = status == StatusError ? StatusError : StatusWarnings;
            log << QStringLiteral("Warning: answer %1 refused (%2)")
                       .arg(answer)
                       .arg(refusal == 1 ? QStringLiteral("closed campaign") : QStringLiteral("closed questionnaire"));
        } else {
            log << QStringLiteral("Answer %1 received for questionnaire %2").arg(answer).arg(questionnaire);
        }
    }
    // Emptied only after the loop, since clearing would invalidate the iteration. Mails that ended
    // in an error go too, so the next run does not read them again.
    m_state.Table(kInbox).clear();
    log << QStringLiteral("%1 mails read").arg(mails);
    polling[QStringLiteral("Status")] = status;
    polling[QStringLiteral("EndTimeStamp")] = FakeNow();
    // One text with a line per event, starting with the line DoPolling wrote; View returns it as
    // it stands.
    polling[QStringLiteral("Log")] = log.join(u'\n');
}

// Checks its request with Fields, not Session, and reads the id from field 1, where Delete and
// View read theirs from field 2. Text that is not a number becomes 0 and ends as an unknown
// polling.
QString TFakeHxPolling::PollerStatus(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    if (!call.Fields(2))
        return call.Error();
    const qint64 id = call.Field(1).toLongLong();
    QJsonObject* p = m_state.Find(kPollings, id);
    if (!p)
        return call.Fail(FakeHxErr::UnknownObject, QStringLiteral("no polling \"%1\"").arg(call.Field(1)));
    if (FakeInt(*p, QStringLiteral("Status")) == StatusInProgress) {
        // left is the value before the countdown. Starting from 2, the first request reads 2 and
        // the second 1, and both answer 4; the third reads 0 and calls Finish, so its reply
        // already carries the final status. p points into the table, so these writes change the
        // stored run.
        const int left = FakeInt(*p, QStringLiteral("PollsLeft"));
        (*p)[QStringLiteral("PollsLeft")] = left - 1;
        if (left <= 0)
            Finish(*p);
    }
    return FakeOk(QString::number(FakeInt(*p, QStringLiteral("Status"))));
}

QString TFakeHxPolling::List(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    int first = 0, count = 0;
    if (!call.Session(4) || !call.Count(2, first) || !call.Count(3, count))
        return call.Error();
    TFakeXmlReply x;
    x.W().writeStartElement(QStringLiteral("Pollings"));
    int n = 0;
    const TFakeHxState::TTable& pollings = m_state.Table(kPollings);
    // Walks backwards so that the highest id comes first. A count of 0 means no limit; with count
    // 2 and runs 700001 to 700003 the reply holds 700003 and 700002.
    for (auto it = pollings.rbegin(); it != pollings.rend() && (count == 0 || n < count); ++it, ++n) {
        const QJsonObject& p = it->second;
        x.W().writeStartElement(QStringLiteral("Polling"));
        x.Element(QStringLiteral("Id"), it->first);
        x.Element(QStringLiteral("StartTimeStamp"), FakeStr(p, QStringLiteral("StartTimeStamp")));
        // A run in progress has no end yet; the list shows its start there.
        const QString end = FakeStr(p, QStringLiteral("EndTimeStamp"));
        x.Element(QStringLiteral("EndTimeStamp"), end.isEmpty() ? FakeStr(p, QStringLiteral("StartTimeStamp")) : end);
        x.Element(QStringLiteral("Status"), FakeInt(p, QStringLiteral("Status")));
        x.W().writeEndElement();
    }
    return FakeOk(QString::number(n) + u'\t' + x.Text());
}

QString TFakeHxPolling::Delete(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 id = 0;
    if (!call.Session(3) || !call.Id(2, id))
        return call.Error();
    const QJsonObject* p = m_state.Find(kPollings, id);
    // The second check reads *p, so it must stay behind the null check, where || keeps it from
    // running. A run in progress is kept because PollerStatus still has to find and finish it.
    if (!call.Check(p != nullptr, FakeHxErr::UnknownObject, QStringLiteral("no polling %1").arg(id))
        || !call.Check(FakeInt(*p, QStringLiteral("Status")) != StatusInProgress, FakeHxErr::InUse,
                       QStringLiteral("polling %1 is in progress").arg(id)))
        return call.Error();
    m_state.Table(kPollings).erase(id);
    return FakeOk();
}

QString TFakeHxPolling::View(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    qint64 id = 0;
    if (!call.Session(3) || !call.Id(2, id))
        return call.Error();
    // A run in progress can be viewed too; its log then holds only the line from DoPolling.
    const QJsonObject* p = m_state.Find(kPollings, id);
    if (!p)
        return call.Fail(FakeHxErr::UnknownObject, QStringLiteral("no polling %1").arg(id));
    TFakeXmlReply x;
    x.W().writeStartElement(QStringLiteral("root"));
    x.Element(QStringLiteral("Text"), FakeStr(*p, QStringLiteral("Log")));
    return FakeOk(x.Text());
}

QString TFakeHxPolling::Sessions(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    int first = 0, count = 0;
    if (!call.Session(4) || !call.Count(2, first) || !call.Count(3, count))
        return call.Error();
    TFakeXmlReply x;
    x.W().writeStartElement(QStringLiteral("Sessions"));
    int n = 0;
    const TFakeHxState::TTable& sessions = m_state.Table(kSessions);
    // Same order and limit as in List: highest id first, and 0 for no limit.
    for (auto it = sessions.rbegin(); it != sessions.rend() && (count == 0 || n < count); ++it, ++n) {
        const QJsonObject& s = it->second;
        x.W().writeStartElement(QStringLiteral("Session"));
        x.Element(QStringLiteral("Id"), it->first);
        x.Element(QStringLiteral("Login"), FakeStr(s, QStringLiteral("Login")));
        x.Element(QStringLiteral("Privilege"), FakeInt(s, QStringLiteral("Privilege")));
        // A session that is still open has no Out, so the element is omitted rather than sent
        // empty.
        for (const char* name : {"On", "Out"})
            if (!FakeStr(s, QString::fromLatin1(name)).isEmpty())
                x.Element(QString::fromLatin1(name), FakeStr(s, QString::fromLatin1(name)));
        x.Element(QStringLiteral("IP"), FakeStr(s, QStringLiteral("IP")));
        x.Element(QStringLiteral("HName"), FakeStr(s, QStringLiteral("HName")));
        x.Element(QStringLiteral("ALO"), FakeBool(s, QStringLiteral("ALO")) ? 1 : 0);
        x.Element(QStringLiteral("ClientCode"), FakeInt(s, QStringLiteral("ClientCode"), 100));
        x.W().writeEndElement();
    }
    return FakeOk(QString::number(n) + u'\t' + x.Text());
}

// A session counts as ended once Out is filled in. Select returns the ids in a vector of its own,
// so erasing from the table does not disturb the loop over them.
QString TFakeHxPolling::PurgeSessions(const TFakeRequest& r)
{
    TFakeCall call(r, m_hooks);
    if (!call.Session(2))
        return call.Error();
    // Open sessions stay: only the history of ended ones goes.
    for (qint64 id : m_state.Select(kSessions, [](const QJsonObject& s) { return !FakeStr(s, QStringLiteral("Out")).isEmpty(); }))
        m_state.Table(kSessions).erase(id);
    return FakeOk();
}
