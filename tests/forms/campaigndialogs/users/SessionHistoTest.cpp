// The session history against the stateful fake server: the line count
// asked, the empty logout of an open session, the purge and its question.
#include "UsersTestSupport.h"

#include "forms/campaigndialogs/users/SessionHisto.h"

#include <QComboBox>

namespace {

using namespace users;

class SessionHistoTest : public UsersTest {
protected:
    std::unique_ptr<TfrmHxListSessionHisto> Open()
    {
        auto form = std::make_unique<TfrmHxListSessionHisto>(&m_owner);
        MarkRequests();
        EXPECT_TRUE(form->Prepare(m_session.get()));
        return form;
    }
    // The record whose login column shows `login`, or -1.
    static int RecordOfLogin(const TfrmHxListSessionHisto& form, const QString& login)
    {
        const TcxOmbrelGridTableView& view = *form.Grid()->View();
        for (int record = 0; record < view.RecordCount(); ++record)
            if (view.Value(record, 0).toString() == login)
                return record;
        return -1;
    }
};

TEST_F(SessionHistoTest, OpeningAsksTheFirstHundredAndShowsEveryEntry)
{
    const auto form = Open();
    EXPECT_EQ(CodesSinceMark(), TCodes{1080});
    // The first two fields are skipped. The remaining ones are a 0 and the number of lines asked,
    // 100 when the window opens.
    EXPECT_EQ(FieldsOf(1080).front().mid(2), (QStringList{QStringLiteral("0"), QStringLiteral("100")}));
    const int count = form->List()->Count();
    // The count comes from the loaded list and is used again in both titles, so only a minimum is
    // required and not an exact number.
    ASSERT_GE(count, 3);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Connexions log: %1 line(s)").arg(count));
    const TcxOmbrelGridTableView& view = *form->Grid()->View();
    const int dev = RecordOfLogin(*form, QStringLiteral("dev"));
    const int gestion = RecordOfLogin(*form, QStringLiteral("gestion"));
    ASSERT_GE(dev, 0);
    ASSERT_GE(gestion, 0);
    // A session still open has no logout.
    EXPECT_TRUE(view.DisplayText(dev, 3).isEmpty());
    EXPECT_FALSE(view.DisplayText(gestion, 3).isEmpty());
    EXPECT_EQ(view.Value(dev, 1).toString(), QStringLiteral("Developer"));
    // Column 7 tells whether the session was logged out automatically. It holds a translated word
    // or stays empty, as for dev, whose session is still open.
    EXPECT_EQ(view.Value(gestion, 7).toString(), QStringLiteral("Yes"));
    EXPECT_TRUE(view.Value(dev, 7).toString().isEmpty());
    EXPECT_EQ(view.Value(dev, 5).toString(), QStringLiteral("poste-dev"));
    EXPECT_EQ(form->Grid()->GetRecordImageIndex(dev), 3);

    Languages()->SetLanguage(lgFrench);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Historique des connexions: %1 ligne(s)").arg(count));
    EXPECT_EQ(view.Column(3)->Caption, QStringLiteral("Déconnexion"));
    EXPECT_EQ(view.Column(7)->Caption, QStringLiteral("Déconnecté automatiquement"));
    // The row numbers found earlier are used again: the language switch changes the cell texts but
    // keeps the records in place.
    EXPECT_EQ(view.Value(gestion, 7).toString(), QStringLiteral("Oui"));
    EXPECT_EQ(view.Value(dev, 1).toString(), QStringLiteral("Développeur"));
    EXPECT_EQ(form->acPurgeHisto->text(), QStringLiteral("Purger"));
    SaveWindowShot(*form, "HX_SHOTS", QStringLiteral("session-history-fr.png"));
    Languages()->SetLanguage(lgEnglish);
    EXPECT_EQ(view.Column(5)->Caption, QStringLiteral("Hostname"));
    EXPECT_EQ(form->acPurgeHisto->text(), QStringLiteral("Empty"));
    SaveWindowShot(*form, "HX_SHOTS", QStringLiteral("session-history-en.png"));
}

TEST_F(SessionHistoTest, TheCountTypedIsAskedANegativeOneAsZeroAndNoNumberNothing)
{
    const auto form = Open();
    const QString title = form->windowTitle();
    // The typed text is read as a whole number: blanks around it are ignored and -5 is sent as 0.
    // 99999999999 exceeds the largest 32-bit integer, 2147483647, so it counts as no number, like
    // abc or an empty text.
    const struct {
        const char* Typed;
        const char* Sent; // none: nothing sent
    } cases[] = {
        {"50", "50"}, {"-5", "0"}, {"abc", nullptr}, {"99999999999", nullptr}, {"", nullptr}, {" 200 ", "200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        form->CountCombo()->setEditText(QString::fromLatin1(c.Typed));
        // Marked for each case, so the request of the previous count is not taken for this one.
        MarkRequests();
        form->LoadHistory();
        if (!c.Sent) {
            EXPECT_EQ(CodesSinceMark(), TCodes{});
            // A text that is no number leaves the title and the lines as they were, rather than
            // emptying the window.
            EXPECT_EQ(form->windowTitle(), title);
            EXPECT_GT(form->Grid()->View()->RecordCount(), 0);
            continue;
        }
        EXPECT_EQ(CodesSinceMark(), TCodes{1080});
        EXPECT_EQ(FieldsOf(1080).front().last(), QLatin1String(c.Sent));
    }
}

// The purge cannot be undone, so a No must send nothing. After a Yes the order matters: 1081
// empties the log first, and 1080 then reads what is left.
TEST_F(SessionHistoTest, PurgeAsksAndOnYesEmptiesThenReloads)
{
    const auto form = Open();
    MarkRequests();
    m_env.Boxes->Answers = {IDNO};
    form->acPurgeHisto->trigger();
    EXPECT_EQ(CodesSinceMark(), TCodes{});
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Are you sure you want to delete all connexions log ?")});
    EXPECT_EQ(m_env.Boxes->Boxes.front().Flags & MB_ICONWARNING, unsigned(MB_ICONWARNING));

    m_env.Boxes->Answers = {IDYES};
    form->acPurgeHisto->trigger();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1081, 1080}));
    // The purge carries the two leading fields and no argument of its own: it applies to the whole
    // log, not to the lines shown.
    EXPECT_EQ(FieldsOf(1081).front().size(), 2);

    Languages()->SetLanguage(lgFrench);
    ClearShown();
    m_env.Boxes->Answers = {IDNO};
    form->PurgeHisto();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Etes vous sûr(e) de vouloir supprimer tout l'historique de connexion ?")});
}

// After a refused purge the log still exists on the server, so the window keeps its lines. No 1080
// follows, and the error is reported once.
TEST_F(SessionHistoTest, AFailedPurgeKeepsTheLinesShown)
{
    const auto form = Open();
    const int shown = form->Grid()->View()->RecordCount();
    Script(1081, QStringLiteral("ERR\t4242\thistory locked"));
    MarkRequests();
    m_env.Boxes->Answers = {IDYES};
    form->PurgeHisto();
    EXPECT_EQ(CodesSinceMark(), TCodes{1081});
    EXPECT_EQ(form->Grid()->View()->RecordCount(), shown);
    EXPECT_EQ(m_env.Services->Errors.size(), 1);
}

TEST_F(SessionHistoTest, WithoutSessionOrAnUndecodableListTheWindowDoesNotOpen)
{
    TfrmHxListSessionHisto form(&m_owner);
    // Without a session there is no server to ask, so Execute gives 2 at once instead of using the
    // null pointer.
    EXPECT_EQ(form.Execute(nullptr), 2);
    // A server error, a text that is not XML, and a list whose privilege is not a number. The last
    // one is well formed, yet its single bad value rejects the list and no partial row is shown.
    const char* replies[] = {
        "ERR\t4242\thistory store down",
        "OK\t1\tnot xml at all",
        "OK\t1\t<Sessions><Session><Login>x</Login><Privilege>abc</Privilege></Session></Sessions>",
    };
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        ClearShown();
        Script(1080, QString::fromLatin1(reply));
        TfrmHxListSessionHisto failing(&m_owner);
        EXPECT_EQ(failing.Execute(m_session.get()), 2);
        EXPECT_EQ(failing.Grid()->View()->RecordCount(), 0);
        EXPECT_EQ(failing.windowTitle(), QStringLiteral("Connexions log: 0 line(s)"));
        // One failure gives one message: the load must not report it a second time when the window
        // gives up opening.
        EXPECT_EQ(Shown().size(), 1) << Shown().join(u'|').toStdString();
    }
}

} // namespace
