/*
 * Registers the commands that start, follow, list, view and delete polling runs, and those that
 * list and purge the session history. All data lives in the tables of TFakeHxState, so the
 * handlers keep nothing between calls. DoPolling only stores a run in progress; no timer drives
 * it. PollerStatus counts the run down with each status request and calls Finish once the count is
 * used up, which hands the inbox to TFakeHxCampaigns and writes the final status, end and log. A
 * run that nobody asks about therefore stays in progress and blocks the next one.
 */
#include "fakeserver/FakeModulePolling.h"

#include <QStringList>

namespace {

constexpr int StatusOk = 0;
constexpr int StatusError = 2;
// The numbers are not in order of severity: an error (2) outranks warnings (3), so two outcomes
// cannot be combined by taking the larger one.
constexpr int StatusWarnings = 3;
constexpr int StatusInProgress = 4;

// Takes the inbox's mails and gives the run its end.
void Finish(QJsonObject& polling, TFakeHxState& state)
{
    QStringList log;
    int status = StatusOk;
    int mails = 0;
    TFakeHxCampaigns campaigns(state);
    for (const auto& [id, mail] : state.Table(FakeKind::Inbox)) {
        ++mails;
        int refusal = 0;
        const qint64 questionnaire = FakeJsonInt(mail, QStringLiteral("QId"));
        const qint64 answer = campaigns.Receive(questionnaire, FakeString(mail, QStringLiteral("EMail")),
                                                FakeString(mail, QStringLiteral("Comment")), FakeString(mail, QStringLiteral("Data")), refusal);
        // An answer id of 0 means that no answer was stored. The error sticks for the whole run,
        // but the loop goes on, so one bad mail does not hold back those behind it.
        if (!answer) {
            status = StatusError;
            log << QStringLiteral("Error: the mail of %1 names no sent questionnaire (%2)").arg(FakeString(mail, QStringLiteral("EMail"))).arg(questionnaire);
        } else if (refusal != 0) {
            // A refused answer must not hide an earlier error. With a bad mail first and a refused
            // one second the run stays at 2; in the reverse order it goes from 3 to 2.
            status = status == StatusError ? StatusError : StatusWarnings;
            log << QStringLiteral("Warning: answer %1 refused (%2)")
                       .arg(answer)
                       .arg(refusal == 1 ? QStringLiteral("closed campaign") : QStringLiteral("closed questionnaire"));
        } else {
            log << QStringLiteral("Answer %1 received for questionnaire %2").arg(answer).arg(questionnaire);
        }
    }
    // Every mail is dropped, including those that ended in an error or a refusal. Otherwise the
    // next polling would receive the same mails again.
    state.Table(FakeKind::Inbox).clear();
    log << QStringLiteral("%1 mails read").arg(mails);
    polling[QStringLiteral("Status")] = status;
    polling[QStringLiteral("EndTimeStamp")] = FakeNow();
    // The old log is read before it is overwritten, so the line that DoPolling wrote about the
    // start stays on top and the entries of this run follow it.
    polling[QStringLiteral("Log")] = FakeString(polling, QStringLiteral("Log")) + u'\n' + FakeLogEntries(log);
}

// Starts a run and replies with its id, which the client then passes to PollerStatus. The inbox is
// not touched here: mails that arrive before the run finishes are still taken by it.
QString DoPolling(const TFakeHxOracle& oracle, const TFakeCall& call, TFakeHxState& state)
{
    const auto running = state.Select(FakeKind::Pollings, [](const QJsonObject& p) {
        return FakeJsonNumber(p, QStringLiteral("Status")) == StatusInProgress;
    });
    // At most one run may be in progress. The text uses 0 when there is none, because front() must
    // not be called on an empty vector.
    FakeRequireThat(running.empty(), FakeErrPollingRefused,
                    QStringLiteral("polling %1 is still in progress").arg(running.empty() ? 0 : running.front()));
    QJsonObject p;
    p[QStringLiteral("StartTimeStamp")] = FakeNow();
    p[QStringLiteral("Status")] = StatusInProgress;
    p[QStringLiteral("PollsLeft")] = FakePollsInProgress;
    p[QStringLiteral("Log")] = FakeLogEntry(QStringLiteral("Polling started by %1").arg(call.Login));
    return oracle.Ok(QString::number(state.Insert(FakeKind::Pollings, p)));
}

// Moves the run forward as a side effect of asking for its status. With PollsLeft starting at 2,
// the first request sees 2 and the second sees 1, and both report 4; the third sees 0, calls
// Finish and reports the result. Later requests only read the stored status, so Finish runs once
// per run.
QString PollerStatus(const TFakeHxOracle& oracle, const TFakeCall& call, TFakeHxState& state)
{
    // This is a reference to the stored object, so the countdown and the changes made by Finish
    // stay in the table without being put back.
    QJsonObject& p = FakeRequire(state, FakeKind::Pollings, call.Id(0));
    if (FakeJsonNumber(p, QStringLiteral("Status")) == StatusInProgress) {
        const int left = FakeJsonNumber(p, QStringLiteral("PollsLeft"));
        p[QStringLiteral("PollsLeft")] = left - 1;
        if (left <= 0)
            Finish(p, state);
    }
    // The status is read again after Finish, so the request that ends the run already reports 0, 2
    // or 3.
    return oracle.Ok(QString::number(FakeJsonNumber(p, QStringLiteral("Status"))));
}

// Newest first, at most `count` (all for 0).
template <class TWrite>
QString Newest(const TFakeHxOracle& oracle, const TFakeCall& call, TFakeHxState& state, const QString& kind,
               const QString& element, TWrite write)
{
    const int count = call.Int(1);
    // A negative count is refused here; the loop below would otherwise write an empty list for it.
    FakeRequireThat(count >= 0, FakeErrInvalidParameters, QStringLiteral("a count of %1").arg(count));
    TFakeXmlReply x;
    // The root is the plural of the item's element: "Polling" gives "Pollings", "Session" gives
    // "Sessions".
    x.W().writeStartElement(element + u's');
    int n = 0;
    const TFakeHxState::TTable& table = state.Table(kind);
    // Walks the table from its end. For runs 700001 to 700003 and a count of 2, the list holds
    // 700003 and then 700002. A count above the table's size simply ends at the table's start.
    for (auto it = table.rbegin(); it != table.rend() && (count == 0 || n < count); ++it, ++n) {
        x.W().writeStartElement(element);
        x.Element(QStringLiteral("Id"), it->first);
        // The callback adds its fields to the element that is still open, after the Id that both
        // lists share.
        write(x, it->second);
        x.W().writeEndElement();
    }
    return oracle.OkList(x.Text());
}

void WritePolling(TFakeXmlReply& x, const QJsonObject& p)
{
    x.Element(QStringLiteral("StartTimeStamp"), FakeString(p, QStringLiteral("StartTimeStamp")));
    // A run in progress has no end yet; the list shows its start there.
    const QString end = FakeString(p, QStringLiteral("EndTimeStamp"));
    x.Element(QStringLiteral("EndTimeStamp"), end.isEmpty() ? FakeString(p, QStringLiteral("StartTimeStamp")) : end);
    x.Element(QStringLiteral("Status"), FakeJsonNumber(p, QStringLiteral("Status")));
}

void WriteSession(TFakeXmlReply& x, const QJsonObject& s)
{
    x.Element(QStringLiteral("Login"), FakeString(s, QStringLiteral("Login")));
    x.Element(QStringLiteral("Privilege"), FakeJsonNumber(s, QStringLiteral("Privilege")));
    // An empty time is left out instead of being written as an empty element, so a session that is
    // still open has no Out.
    for (const char* name : {"On", "Out"})
        if (!FakeString(s, QString::fromLatin1(name)).isEmpty())
            x.Element(QString::fromLatin1(name), FakeString(s, QString::fromLatin1(name)));
    x.Element(QStringLiteral("IP"), FakeString(s, QStringLiteral("IP")));
    x.Element(QStringLiteral("HName"), FakeString(s, QStringLiteral("HName")));
    x.Element(QStringLiteral("ALO"), FakeJsonFlag(s, QStringLiteral("ALO")) ? 1 : 0);
    x.Element(QStringLiteral("ClientCode"), FakeJsonNumber(s, QStringLiteral("ClientCode"), 100));
}

} // namespace

void FakeInstallPolling(TFakeHxOracle& oracle)
{
    // The first polling gets id 700001 unless runs were loaded.
    oracle.WithState([](TFakeHxState& state) { state.SetFirstId(FakeKind::Pollings, 700001); });
    oracle.OnSection(FakeKind::Pollings, [](const QJsonValue& section, TFakeHxState& state) {
        FakeLoadTable(section, state, FakeKind::Pollings, [](QJsonObject& p) {
            // The start is required because WritePolling shows it, and also shows it as the end
            // while a run has none.
            if (FakeString(p, QStringLiteral("StartTimeStamp")).isEmpty())
                throw std::runtime_error("a polling run needs its start");
        });
    });
    oracle.OnSection(FakeKind::Inbox, [](const QJsonValue& section, TFakeHxState& state) {
        // A mail's answer is an archive of the demo, as the answers' are.
        FakeLoadTable(section, state, FakeKind::Inbox, [&state](QJsonObject& mail) { FakeLoadAnswerFile(mail, state); });
    });
    oracle.OnSection(FakeKind::Sessions, [](const QJsonValue& section, TFakeHxState& state) {
        FakeLoadTable(section, state, FakeKind::Sessions, [](QJsonObject& s) {
            if (FakeString(s, QStringLiteral("Login")).isEmpty())
                throw std::runtime_error("a session needs its login");
        });
    });
    // The handlers copy this pointer, as they are called after this function has returned. The
    // oracle must therefore outlive the commands declared on it.
    const TFakeHxOracle* o = &oracle;
    const TFakeField polling = FakeId(QStringLiteral("polling id"));
    const std::vector<TFakeField> listing = {FakeInt(QStringLiteral("first")), FakeInt(QStringLiteral("count"))};
    oracle.Declare({1046, QStringLiteral("DoPolling"), true, {}, 0, FakeAnyUser, {}},
                   [o](const TFakeCall& call, TFakeHxState& state) { return DoPolling(*o, call, state); });
    oracle.Declare({16, QStringLiteral("PollerStatusEx"), false, {polling}, 0, FakeAnyUser, {}},
                   [o](const TFakeCall& call, TFakeHxState& state) { return PollerStatus(*o, call, state); });
    oracle.Declare({1077, QStringLiteral("ListPolling"), true, listing, 0, FakeAnyUser, {}},
                   [o](const TFakeCall& call, TFakeHxState& state) {
                       return Newest(*o, call, state, FakeKind::Pollings, QStringLiteral("Polling"), WritePolling);
                   });
    oracle.Declare({1078, QStringLiteral("DeletePolling"), true, {polling}, 0, FakePrivileged, {}},
                   [o](const TFakeCall& call, TFakeHxState& state) {
                       const QJsonObject& p = FakeRequire(state, FakeKind::Pollings, call.Id(0));
                       // A run in progress cannot be deleted, since a client may still be asking
                       // PollerStatus for it and would get an unknown object instead of a result.
                       FakeRequireThat(FakeJsonNumber(p, QStringLiteral("Status")) != StatusInProgress, FakeErrInUse,
                                       QStringLiteral("polling %1 is in progress").arg(call.Id(0)));
                       // The erase ends the life of the object p refers to, so p must not be used
                       // after this line.
                       state.Table(FakeKind::Pollings).erase(call.Id(0));
                       return o->Ok();
                   });
    oracle.Declare({1079, QStringLiteral("ViewPolling"), true, {polling}, 0, FakeAnyUser, {}},
                   [o](const TFakeCall& call, TFakeHxState& state) {
                       const QJsonObject& p = FakeRequire(state, FakeKind::Pollings, call.Id(0));
                       TFakeXmlReply x;
                       x.W().writeStartElement(QStringLiteral("root"));
                       x.Element(QStringLiteral("Text"), FakeString(p, QStringLiteral("Log")));
                       return o->Ok(x.Text());
                   });
    oracle.Declare({1080, QStringLiteral("ListSessionHisto"), true, listing, 0, FakePrivileged, {}},
                   [o](const TFakeCall& call, TFakeHxState& state) {
                       return Newest(*o, call, state, FakeKind::Sessions, QStringLiteral("Session"), WriteSession);
                   });
    oracle.Declare({1081, QStringLiteral("PurgeSessionHisto"), true, {}, 0, FakePrivileged, {}},
                   [o](const TFakeCall&, TFakeHxState& state) {
                       // Open sessions stay: only the history of ended ones goes.
                       for (qint64 id : state.Select(FakeKind::Sessions, [](const QJsonObject& s) {
                                return !FakeString(s, QStringLiteral("Out")).isEmpty();
                            }))
                           state.Table(FakeKind::Sessions).erase(id);
                       return o->Ok();
                   });
}
