// The message dialogs against the stateful fake server with the demo data:
// the messages tab edits and adds through the real dialog, a body comes back
// byte for byte, the default messages are read and sent whole, and every
// bad reply leaves a clear error and nothing lost.
#include "../../lists/ListOpsFixture.h"
#include "MessageTestSupport.h"

#include "forms/campaigndialogs/messages/ListViewMessages.h"
#include "forms/campaigndialogs/messages/MessageDialogs.h"
#include "forms/campaigndialogs/messages/MessageForms.h"
#include "forms/campaigndialogs/messages/MessagePanel.h"
#include "forms/support/FormTestSupport.h"
#include "forms/support/ReadableTexts.h"
#include "forms/support/WindowShots.h"
#include "hxclient/commands/HxListCommands.h"
#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/objects/HxModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace listops;
using TCodes = std::vector<qint32>;

// The tests open the real message dialogs over a client session whose server is a fake kept in
// memory. A handler given to OnNextModal, or the steps of a TModalScript, answers a dialog while
// the call that opened it is still blocked, so it must be set up before that call. Afterwards a
// test compares the request codes sent since the last mark with the exact list it expects, and
// reads the stored records through m_oracle to see what really reached the server.
class MessageDialogsServerTest : public ListOpsTest {
protected:
    // Fills m_dialogs before a test body runs; RunDefaultMessages and the model list test take
    // their dialogs out of it with Require.
    MessageDialogsServerTest() { InstallMessageDialogs(*m_dialogs); }
    void SetLanguage(unsigned char language) { Languages()->SetLanguage(language); }
    QStringList Boxes() const { return m_env.Boxes->Texts(); }
    THxMessagesGridView& LoadMessages() { return Load<THxMessagesGridView>(); }
    void Select(THxMessagesGridView& list, const QString& name) { SelectRecord(list, RecordOf(list, 2, name)); }
    // The record is copied inside the WithState callback, so no pointer into the server's table
    // outlives the call. An unknown id gives an empty object, whose fields then read as an empty
    // string or 0, so a missing record shows up as a failed comparison and not as a crash.
    QJsonObject Stored(const QString& kind, qint64 id)
    {
        return m_oracle.WithState([&](TFakeHxState& state) {
            const QJsonObject* found = state.Find(kind, id);
            return found ? *found : QJsonObject();
        });
    }
    // The default message of `type` as the fake keeps it.
    QJsonObject StoredDefault(int type)
    {
        return m_oracle.WithState([&](TFakeHxState& state) {
            // Searches by the Type field because the table is keyed by id, not by type. Going
            // through toVariant reads the number whether it is held as a JSON number or as text.
            for (const auto& [id, message] : state.Table(QStringLiteral("defaultMessages")))
                if (message.value(QStringLiteral("Type")).toVariant().toInt() == type)
                    return message;
            return QJsonObject();
        });
    }
    // Blocks until the window closes and returns its dialog code. Rejected also comes back when
    // the window never opened, so the tests on bad replies need a separate check for that.
    int RunDefaultMessages() { return m_dialogs->DefaultMessages.Require().Execute(&m_owner, m_session.get()); }
    // The real 1050 reply's text with its message elements changed by `edit`.
    QString DefaultsReplyWith(const std::function<void(QStringList& messages)>& edit)
    {
        // This is a real request to the fake server. Build the altered replies before scripting
        // code 1050, or the script would answer here too, and call MarkRequests afterwards, or
        // this request is counted with those of the test.
        THxCommandListDefaultMessage list;
        list.Execute(m_session.get(), true);
        EXPECT_TRUE(list.Succeeded());
        const QString xml = list.Response->Text;
        // The space after the tag name keeps the enclosing "<Messages>" element from matching.
        const qsizetype first = xml.indexOf(QStringLiteral("<Message "));
        // 10 is the length of "</Message>", so `end` is the position just after the last closing
        // tag.
        const qsizetype end = xml.lastIndexOf(QStringLiteral("</Message>")) + 10;
        QStringList messages;
        // Each pass cuts one element, closing tag included, and jumps to the next opening tag.
        // indexOf returns -1 after the last one, which ends the loop.
        for (qsizetype at = first; at >= 0 && at < end;) {
            const qsizetype close = xml.indexOf(QStringLiteral("</Message>"), at) + 10;
            messages << xml.mid(at, close - at);
            at = xml.indexOf(QStringLiteral("<Message "), close);
        }
        // One element for each of the eight message types. A different count means the splitting
        // failed, and the replies built from it would prove nothing.
        EXPECT_EQ(messages.size(), 8);
        edit(messages);
        // What stands before the first element and after the last is kept as it came, so the reply
        // differs from a good one only by what `edit` did. The status word and its tab go in
        // front, as in the other scripted replies.
        return QStringLiteral("OK\t") + xml.left(first) + messages.join(QString()) + xml.mid(end);
    }

    TSysVarTablesScope m_tables;
};

// The item of the menu that opened for `edit`, triggered as a click does.
void ChooseFromMenu(TMessagePanel& panel, QWidget* edit, const QString& name)
{
    // A failed ASSERT returns from this helper only. The calling test goes on, and then fails on
    // the text that was not inserted.
    ASSERT_TRUE(RightClick(edit));
    // The body has to be passed as its viewport, the widget that receives the click; given
    // memoBody itself, this line would pick the address menu. The subject and the body share the
    // text menu, and the other edits take the address menu.
    QMenu* menu = edit == panel.editSubject || edit == panel.memoBody->viewport() ? panel.TextMenu() : panel.AddressMenu();
    QAction* item = MenuItem(menu, name);
    ASSERT_NE(item, nullptr) << name.toStdString();
    // Triggering the action from code does not close the menu as a mouse click would, hence the
    // hide() that follows.
    item->trigger();
    menu->hide();
}

int IndexOfText(const QComboBox* combo, const QString& text)
{
    // Gives -1 when no entry has that text. Passed on to setCurrentIndex, that would leave the
    // combo without a choice.
    return combo->findText(text, Qt::MatchExactly);
}

TEST_F(MessageDialogsServerTest, TheMessagesTabEditsThroughTheDialogAndSendsOnlyAChange)
{
    SetLanguage(lgFrench);
    THxMessagesGridView& list = LoadMessages();
    Select(list, QStringLiteral("Relance budget"));
    OnNextModal([](QDialog& dialog) {
        auto& form = static_cast<TfrmHxMessage&>(dialog);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Edition d'un message"));
        // OK without a change: the message was read with 1094 to fill the form, and neither a save
        // nor a new reading of the list may follow.
        form.btnOKClick();
    });
    list.EditItem();
    EXPECT_EQ(CodesSinceMark(), TCodes{1094});

    // Starts the count again, so that the codes checked below belong to the second edit alone.
    MarkRequests();
    Select(list, QStringLiteral("Relance budget"));
    OnNextModal([](QDialog& dialog) {
        auto& form = static_cast<TfrmHxMessage&>(dialog);
        form.Panel->editSubject->setText(QStringLiteral("Dernier rappel : "));
        // 17 is the length of "Dernier rappel : ", so the caret stands at the end and the
        // placeholder is added after the last space.
        form.Panel->editSubject->setCursorPosition(17);
        // The item is found by its variable name, not by its label, which is in French here. The
        // same name ends up between the brackets.
        ChooseFromMenu(*form.Panel, form.Panel->editSubject, QStringLiteral("MODEL_NAME"));
        form.btnOKClick();
        EXPECT_EQ(form.result(), QDialog::Accepted) << form.Panel->editSubject->text().toStdString();
        EXPECT_FALSE(form.isVisible());
    });
    list.EditItem();
    // 1094 reads the message, 1093 saves it and 1092 reads the list again to show the change.
    EXPECT_EQ(CodesSinceMark(), (TCodes{1094, 1093, 1092}));
    EXPECT_EQ(Stored(QStringLiteral("messages"), 203).value(QStringLiteral("Subject")).toString(),
              QStringLiteral("Dernier rappel : [[MODEL_NAME]]"));
}

// The server goes down as the edit is saved: the error is shown and the
// editor opens again with what was typed; OK then saves it, Cancel gives it up.
TEST_F(MessageDialogsServerTest, AnEditWhoseSaveFailsOpensAgainWithWhatWasTyped)
{
    SetLanguage(lgFrench);
    const QString typed = QStringLiteral("Dernier rappel");
    const QString stored = Stored(QStringLiteral("messages"), 203).value(QStringLiteral("Subject")).toString();
    ASSERT_NE(stored, typed);
    // Cancel has to come first: that pass expects the subject still stored as it was at the start,
    // and the second pass overwrites it.
    for (const bool saveAgain : {false, true}) {
        SCOPED_TRACE(saveAgain ? "OK again" : "Cancel");
        m_env.Services->Errors.clear();
        THxMessagesGridView& list = LoadMessages();
        Select(list, QStringLiteral("Relance budget"));
        // The fault strikes one 1093 only. The save sent from the reopened form therefore gets a
        // normal answer.
        m_core.SetFaultOnce(1093, TFakeFault::CloseWithoutReply);
        int shown = 0;
        OnNextModal([&](QDialog& dialog) {
            ++shown;
            auto& form = static_cast<TfrmHxMessage&>(dialog);
            form.Panel->editSubject->selectAll();
            QTest::keyClicks(form.Panel->editSubject, typed);
            // Set up before the first OK, because the second form opens within the same EditItem
            // call, as soon as the failed save has been reported.
            OnNextModal([&](QDialog& shownAgain) {
                ++shown;
                auto& again = static_cast<TfrmHxMessage&>(shownAgain);
                // The error is already recorded when the form comes back, so the user learns why
                // it reopened before typing again.
                EXPECT_EQ(m_env.Services->Errors.size(), 1);
                EXPECT_EQ(again.Panel->editSubject->text(), typed);
                if (saveAgain)
                    again.btnOKClick();
                else
                    again.btnCancel->click();
            });
            form.btnOKClick();
        });
        list.EditItem();
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(m_env.Services->Errors.size(), 1);
        // There is no second 1094: the form reopens from the typed values, and reading the message
        // again would lose them. After Cancel the list is not read again either, since nothing was
        // stored.
        EXPECT_EQ(CodesSinceMark(), saveAgain ? (TCodes{1094, 1093, 1093, 1092}) : (TCodes{1094, 1093}));
        EXPECT_EQ(Stored(QStringLiteral("messages"), 203).value(QStringLiteral("Subject")).toString(),
                  saveAgain ? typed : stored);
    }
}

TEST_F(MessageDialogsServerTest, TheMessagesTabAddsAMessageOfTheChosenType)
{
    SetLanguage(lgEnglish);
    THxMessagesGridView& list = LoadMessages();
    Select(list, QStringLiteral("Relance budget"));
    QStringList offered;
    OnNextModal([&](QDialog& dialog) {
        auto& form = static_cast<TfrmHxMessage&>(dialog);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Add message"));
        for (int i = 0; i < form.cbType->count(); ++i)
            offered << form.cbType->itemText(i);
        // Chosen by its text because an index in this combo need not be the type's number: with
        // Reporting not offered, "Answer refused, questionnaire closed" stands at index 6 while
        // its type is 7.
        form.cbType->setCurrentIndex(IndexOfText(form.cbType, QStringLiteral("Followup")));
        // Called by hand to play the user's choice, which goes with the change of index.
        form.cbTypeChange();
        // A name the model holds is refused first.
        form.editName->setText(QStringLiteral("relance BUDGET"));
        // Refused although the case differs from "Relance budget". The form has to stay open so
        // that the name can be corrected.
        form.btnOKClick();
        EXPECT_TRUE(form.isVisible());
        form.editName->setText(QStringLiteral("Relance 2"));
        form.Panel->editSubject->setText(QStringLiteral("Second rappel"));
        // Index 3 is the custom address mode. Its edit is still empty, so the next OK is refused
        // for the address although the name is now good.
        form.Panel->cbTo->setCurrentIndex(3);
        form.btnOKClick();
        EXPECT_TRUE(form.isVisible());
        form.Panel->editTo->setText(QStringLiteral("chef@example.org"));
        form.btnOKClick();
    });
    list.AddItem();
    EXPECT_EQ(offered, QStringList({"Submission", "First answer", "Next answers", "Answer refused, campaign closed",
                                    "End campaign", "Followup", "Answer refused, questionnaire closed"}));
    // One box for each refused OK, in the order the checks fail; the third OK shows none.
    EXPECT_EQ(Boxes(), QStringList({"There is already a message named \"relance BUDGET\" for this model.",
                                    "You must type a custom address for mailing adress."}));
    // A single 1096, the request that stores a new message, shows that the two refused OKs sent
    // nothing.
    EXPECT_EQ(CodesSinceMark(), (TCodes{1097, 1096, 1092}));
    const QJsonObject added = Stored(QStringLiteral("messages"), LastIdOf(QStringLiteral("messages")));
    EXPECT_EQ(added.value(QStringLiteral("Name")).toString(), QStringLiteral("Relance 2"));
    EXPECT_EQ(added.value(QStringLiteral("ToOverride")).toString(), QStringLiteral("chef@example.org"));
    EXPECT_EQ(added.value(QStringLiteral("AutoTo")).toVariant().toInt(), 3);
    EXPECT_EQ(added.value(QStringLiteral("Type")).toVariant().toInt(), 5);
}

// The stored messages of that name.
std::vector<qint64> StoredMessagesNamed(TFakeHxOracle& oracle, const QString& name)
{
    // Returns every matching id and not just the first, so that a message stored twice is noticed.
    // The comparison is exact, case included.
    return oracle.WithState([&](TFakeHxState& state) {
        return state.Select(QStringLiteral("messages"),
                            [&](const QJsonObject& m) { return m.value(QStringLiteral("Name")).toString() == name; });
    });
}

// The form's first step: a name and a subject typed, then OK.
std::function<void(QDialog&)> TypeNewMessage(const QString& name)
{
    // The name is captured by value because the function runs later, when the dialog opens, and
    // the caller's argument may be gone by then.
    return [name](QDialog& dialog) {
        auto& form = static_cast<TfrmHxMessage&>(dialog);
        QTest::keyClicks(form.editName, name);
        QTest::keyClicks(form.Panel->editSubject, QStringLiteral("Rappel"));
        form.btnOKClick();
    };
}

// The server stores a new message but its answer never comes (dropped, or
// later than the read time-out): the list is read again and the message
// found, so the user is told it was saved and the list shows it; the form
// does not open again for a second OK.
TEST_F(MessageDialogsServerTest, ANewMessageWhoseAnswerIsLostIsFoundSavedInTheList)
{
    SetLanguage(lgFrench);
    // Keeps the NeverReply case from waiting for the normal read time-out. The wait is shortened
    // just before the form's step, and PutBack goes along with the fault so that the normal wait
    // can return for the requests that follow.
    const TShortReadTimeout shortRead;
    const struct {
        TFakeFault Fault;
        const char* Name;
    } cases[] = {{TFakeFault::CloseWithoutReply, "Relance perdue"}, {TFakeFault::NeverReply, "Relance tardive"}};
    // Each case has its own name. With a shared one, the second add would be refused as a
    // duplicate and the count of stored messages could not be 1.
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.Name);
        SCOPED_TRACE(c.Name);
        m_env.Services->Errors.clear();
        m_env.Boxes->Boxes.clear();
        THxMessagesGridView& list = LoadMessages();
        Select(list, QStringLiteral("Relance budget"));
        m_core.SetReplyLostOnce(1096, c.Fault, shortRead.PutBack());
        std::vector<std::function<void(QDialog&)>> steps{TypeNewMessage(name)};
        // Changes the step in place, so it has to come before the steps are moved into the script.
        shortRead.ShortenBefore(steps.back());
        {
            TModalScript script(std::move(steps));
            list.AddItem();
            EXPECT_EQ(script.Answered(), 1);
            // An extra dialog would be the form opening again, and a second OK there could store
            // the message twice.
            EXPECT_EQ(script.Extra(), 0);
        }
        EXPECT_EQ(m_env.Services->Errors, QStringList());
        EXPECT_EQ(Boxes(), QStringList(QStringLiteral("Le serveur n'a pas répondu à temps, mais \"%1\" est bien "
                                                      "enregistré : la liste le montre.")
                                           .arg(name)));
        const TCodes codes = CodesSinceMark();
        // The lost answer must not make the client send the new message a second time.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 1096), 1);
        const std::vector<qint64> stored = StoredMessagesNamed(m_oracle, name);
        // An ASSERT because stored[0] is read just below.
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(list.GetSelectedId(), stored[0]);
    }
}

// The message is stored only after the list was read again: the error shows
// and the form opens again; the server stores it meanwhile. OK again finds it
// and edits it with the subject typed since: one message, no "already used".
TEST_F(MessageDialogsServerTest, OkAgainAfterALostAnswerEditsTheMessageStoredMeanwhile)
{
    SetLanguage(lgEnglish);
    const QString name = QStringLiteral("Relance lente");
    THxMessagesGridView& list = LoadMessages();
    Select(list, QStringLiteral("Relance budget"));
    // Unlike SetReplyLostOnce in the test above, this fault leaves the message unstored, so the
    // list read afterwards does not hold it and the form has to come back.
    m_core.SetFaultOnce(1096, TFakeFault::CloseWithoutReply);
    {
        TModalScript script({TypeNewMessage(name), [&](QDialog& dialog) {
                                 auto& again = static_cast<TfrmHxMessage&>(dialog);
                                 EXPECT_EQ(Boxes(), QStringList(NotSavedAfterLostAnswer(name)));
                                 EXPECT_EQ(again.editName->text(), name);
                                 // Hands the client's own 1096 request to the server a second
                                 // time, this time without the fault. The message thus appears
                                 // between the two OKs, as when a slow server finishes late.
                                 m_core.Handle(RequestSinceMark(1096).Text.toUtf8(), false, QString());
                                 // Typed after the "Rappel" of the first step. The stored subject
                                 // "Rappel final" then proves that the second OK carried the new
                                 // text and did not merely find the message.
                                 QTest::keyClicks(again.Panel->editSubject, QStringLiteral(" final"));
                                 again.btnOKClick();
                             }});
        list.AddItem();
        EXPECT_EQ(script.Answered(), 2);
        EXPECT_EQ(script.Extra(), 0);
    }
    EXPECT_EQ(m_env.Services->Errors, QStringList());
    EXPECT_EQ(Boxes(), QStringList({NotSavedAfterLostAnswer(name),
                                    QStringLiteral("The server did not answer in time, but \"%1\" is saved: the list "
                                                   "shows it.")
                                        .arg(name)}));
    const TCodes codes = CodesSinceMark();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 1096), 2); // the client's, and the server's late handling
    // The second OK goes out as an edit of the message found, not as another creation.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 1093), 1);
    const std::vector<qint64> stored = StoredMessagesNamed(m_oracle, name);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(Stored(QStringLiteral("messages"), stored[0]).value(QStringLiteral("Subject")).toString(),
              QStringLiteral("Rappel final"));
    EXPECT_EQ(list.GetSelectedId(), stored[0]);
}

// What the user types reaches the server and comes back as typed: variables
// stay "[[NAME]]" text, markup and entities stay characters.
TEST_F(MessageDialogsServerTest, ABodyReachesTheServerAndComesBackByteForByte)
{
    QString body = QStringLiteral("Bonjour,\n");
    // Goes through the whole table by its count, so a variable added later is covered without a
    // change here.
    for (int v = 0; v < kSysVarCount; ++v)
        body += QStringLiteral("[[%1]]\t").arg(SysVarName(static_cast<THxSysVar>(v)));
    // An unknown variable, an opening "[[" that is never closed, markup, entities, an empty line,
    // a tab and a no-break space: none of it may be expanded, escaped or tidied up. The text ends
    // with "!" because saving trims blanks at the end.
    body += QStringLiteral("\n[[FOO]] [[MODEL_NAME <b>x</b> &amp; &lt;\n\n\tfin\u00a0!");
    const QString subject = QStringLiteral("<b>x</b> &amp; [[MODEL_NAME");
    THxMessagesGridView& list = LoadMessages();
    Select(list, QStringLiteral("Relance budget"));
    OnNextModal([&](QDialog& dialog) {
        auto& form = static_cast<TfrmHxMessage&>(dialog);
        form.Panel->memoBody->setPlainText(body);
        form.Panel->editSubject->setText(subject);
        form.Panel->editCC->setText(QStringLiteral("<a@b.c>"));
        form.btnOKClick();
    });
    list.EditItem();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1094, 1093, 1092}));
    EXPECT_EQ(Stored(QStringLiteral("messages"), 203).value(QStringLiteral("BodyText")).toString(), body);

    // Shown again as it is.
    MarkRequests();
    Select(list, QStringLiteral("Relance budget"));
    QString shownBody, shownSubject, shownCC;
    OnNextModal([&](QDialog& dialog) {
        auto& form = static_cast<TfrmHxMessage&>(dialog);
        shownBody = form.Panel->BodyText();
        shownSubject = form.Panel->editSubject->text();
        shownCC = form.Panel->editCC->text();
        form.btnOKClick();
    });
    // The form is filled from a new 1094 reading, so what it shows has made the whole trip to the
    // server and back.
    list.EditItem();
    EXPECT_EQ(shownBody.toUtf8(), body.toUtf8());
    EXPECT_EQ(shownSubject, subject);
    EXPECT_EQ(shownCC, QStringLiteral("<a@b.c>"));
    // Nothing changed: nothing sent.
    EXPECT_EQ(CodesSinceMark(), TCodes{1094});
}

TEST_F(MessageDialogsServerTest, TheDefaultMessagesAreReadThenSentAllEightWithTheEditsOfEachType)
{
    SetLanguage(lgEnglish);
    // No list is loaded in this test, so the count of requests has to be started by hand.
    MarkRequests();
    QStringList types;
    OnNextModal([&](QDialog& dialog) {
        auto& form = static_cast<TfrmHxDefaultMessages&>(dialog);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Default messages"));
        for (int i = 0; i < form.cbType->count(); ++i)
            types << form.cbType->itemText(i);
        // Only the system variables of the type: no root, no kernel.
        EXPECT_EQ(MenuTexts(form.Panel->AddressMenu()), QStringList());
        form.Panel->editSubject->setText(QStringLiteral("Nouveau lancement"));
        // Leaving type 0 must keep the subject just typed. One set of edits serves the eight
        // types, and type 5 now fills it.
        form.cbType->setCurrentIndex(5);
        EXPECT_TRUE(form.Panel->RecipientRowShown());
        form.Panel->memoBody->setPlainText(QStringLiteral("Relancé\tle [[DATE_LAUNCH]]"));
        form.Panel->cbTo->setCurrentIndex(2);
        // OK is pressed with type 0 on show, so the body and recipient mode of type 5 can reach
        // the server only if this switch keeps them.
        form.cbType->setCurrentIndex(0);
        EXPECT_EQ(form.Panel->editSubject->text(), QStringLiteral("Nouveau lancement"));
        form.btnOKClick();
    });
    EXPECT_EQ(RunDefaultMessages(), QDialog::Accepted);
    // Here Reporting is listed too, so an index in this combo is the type's number: index 5 above
    // is the message that StoredDefault(5) reads.
    EXPECT_EQ(types, QStringList({"Submission", "First answer", "Next answers", "Answer refused, campaign closed",
                                  "End campaign", "Followup", "Reporting", "Answer refused, questionnaire closed"}));
    EXPECT_EQ(CodesSinceMark(), (TCodes{1050, 1047}));
    EXPECT_EQ(RequestSinceMark(1047).Text.count(QStringLiteral("<Message ")), 8);
    EXPECT_EQ(StoredDefault(0).value(QStringLiteral("Subject")).toString(), QStringLiteral("Nouveau lancement"));
    EXPECT_EQ(StoredDefault(5).value(QStringLiteral("BodyText")).toString(), QStringLiteral("Relancé\tle [[DATE_LAUNCH]]"));
    EXPECT_EQ(StoredDefault(5).value(QStringLiteral("AutoTo")).toVariant().toInt(), 2);
    // A type that was never opened is sent with the others and must arrive with its own subject,
    // not with an empty one.
    EXPECT_EQ(StoredDefault(6).value(QStringLiteral("Subject")).toString(), QStringLiteral("[[MODEL_NAME]]"));
}

// The default messages in both languages: caption, type labels, nothing cut,
// and a picture of each.
TEST_F(MessageDialogsServerTest, TheDefaultMessagesInBothLanguages)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        SetLanguage(language);
        const bool french = language == lgFrench;
        MarkRequests();
        QString caption, first;
        std::string cut;
        OnNextModal([&](QDialog& dialog) {
            auto& form = static_cast<TfrmHxDefaultMessages&>(dialog);
            caption = form.windowTitle();
            first = form.cbType->itemText(0);
            // End campaign has the recipient row, so the check for cut texts covers those controls
            // as well.
            form.cbType->setCurrentIndex(4);
            cut = UnreadableTexts(form);
            SaveWindowShot(form, "HX_FORM_SHOTS",
                           QStringLiteral("frmHxDefaultMessages-%1.png").arg(french ? "fr" : "en"));
        });
        // The handler leaves the window open and it ends as Rejected, so 1050 is the only code
        // expected.
        EXPECT_EQ(RunDefaultMessages(), QDialog::Rejected);
        EXPECT_EQ(caption, french ? QStringLiteral("Messages par défaut") : QStringLiteral("Default messages"));
        EXPECT_EQ(first, french ? QStringLiteral("Lancement") : QStringLiteral("Submission"));
        EXPECT_EQ(cut, "");
        EXPECT_EQ(CodesSinceMark(), TCodes{1050});
    }
}

TEST_F(MessageDialogsServerTest, DefaultMessagesThatCannotBeHadKeepTheWindowClosedWithAClearError)
{
    m_env.UseProgramTexts();
    // Seven and nine stand on either side of the eight that are required. Both are made from the
    // real reply while 1050 still gets its normal answer; the loop below scripts that code.
    const QString seven = DefaultsReplyWith([](QStringList& m) { m.removeLast(); });
    const QString nine = DefaultsReplyWith([](QStringList& m) { m << m.last(); });
    // A wrong count is named in the box. A Type that is no number and a text cut inside an element
    // both leave no list at all, hence their common message. An ERR reply goes to the service
    // errors and shows no box.
    const struct {
        const char* Case;
        QString Reply;
        QStringList Boxes;
        bool ServerError;
    } cases[] = {
        {"seven", seven, {"Error: invalid default messages count: 7"}, false},
        {"nine", nine, {"Error: invalid default messages count: 9"}, false},
        {"not decodable", QStringLiteral("OK\t<Messages><Message Id=\"1\" Type=\"neuf\" Name=\"x\"/></Messages>"),
         {"Error: FMessages = nil"}, false},
        {"cut short", QStringLiteral("OK\t<Messages><Message Id=\"1\""), {"Error: FMessages = nil"}, false},
        {"refused", QStringLiteral("ERR\t10008\tNo right"), {}, true},
    };
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        SetLanguage(language);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Case);
            Script(1050, c.Reply);
            m_env.Boxes->Boxes.clear();
            m_env.Services->Errors.clear();
            MarkRequests();
            // Counts the windows that try to open. Rejected alone would not tell a window that
            // stayed closed from one that was cancelled.
            const TModalRefuser refuser;
            EXPECT_EQ(RunDefaultMessages(), QDialog::Rejected);
            EXPECT_EQ(refuser.Refused(), 0);
            EXPECT_EQ(Boxes(), c.Boxes);
            EXPECT_EQ(m_env.Services->Errors.size(), c.ServerError ? 1 : 0) << m_env.Services->Errors.join(u'\n').toStdString();
            EXPECT_EQ(CodesSinceMark(), TCodes{1050});
        }
    }
}

TEST_F(MessageDialogsServerTest, AFailedSaveOfTheDefaultMessagesKeepsTheWindowAndTheEdits)
{
    Script(1047, QStringLiteral("ERR\t10008\tNo right"));
    MarkRequests();
    QStringList after;
    OnNextModal([&](QDialog& dialog) {
        auto& form = static_cast<TfrmHxDefaultMessages&>(dialog);
        form.Panel->editSubject->setText(QStringLiteral("Gardé"));
        form.btnOKClick();
        EXPECT_TRUE(form.isVisible());
        // Checks both places: the text on show and the message kept in the form's own list, from
        // which the next OK sends.
        after << form.Panel->editSubject->text() << form.Messages()->GetItem(0)->Subject;
        // The scripted refusal still applies, so this sends a second 1047 and adds a second error.
        // A failed save must not block another try.
        form.btnOKClick();
        EXPECT_TRUE(form.isVisible());
    });
    EXPECT_EQ(RunDefaultMessages(), QDialog::Rejected);
    EXPECT_EQ(after, QStringList({"Gardé", "Gardé"}));
    EXPECT_EQ(CodesSinceMark(), (TCodes{1050, 1047, 1047}));
    EXPECT_EQ(m_env.Services->Errors.size(), 2);
    // The refused saves changed nothing on the server.
    EXPECT_EQ(StoredDefault(0).value(QStringLiteral("Subject")).toString(), QStringLiteral("[[MODEL_NAME]]"));
}

// The model editors' list changes the model object only: nothing is sent.
TEST_F(MessageDialogsServerTest, AModelsListAddsAndDeletesInTheModelOnly)
{
    SetLanguage(lgEnglish);
    THxCommandViewModelNoRights view(101);
    view.WithData = 0;
    view.Execute(m_session.get(), false);
    ASSERT_TRUE(view.Succeeded());
    // The test owns the model and the list works on it by pointer, so the model is declared first
    // and outlives the list.
    const std::unique_ptr<THxModel> model = view.GetModel();
    ASSERT_NE(model, nullptr);
    const int before = model->Messages.Count();
    std::unique_ptr<IMessageListView> list = m_dialogs->MessageList.Require().Create(&m_owner);
    // 0xFF has the bits of all eight message types set, so the mask itself excludes none.
    list->Setup(m_session.get(), model.get(), 0xFF, 4);
    // Reading the model above sent a request, which must not count against the list.
    MarkRequests();
    OnNextModal([](QDialog& dialog) {
        auto& form = static_cast<TfrmHxMessage&>(dialog);
        form.cbType->setCurrentIndex(IndexOfText(form.cbType, QStringLiteral("Followup")));
        form.cbTypeChange();
        form.editName->setText(QStringLiteral("Relance 2"));
        form.btnOKClick();
    });
    list->AddMessage();
    ASSERT_EQ(model->Messages.Count(), before + 1);
    ASSERT_NE(list->SelectedMessage(), nullptr);
    EXPECT_EQ(list->SelectedMessage()->Name, QStringLiteral("Relance 2"));
    list->DeleteMessage();
    EXPECT_EQ(model->Messages.Count(), before);
    EXPECT_EQ(CodesSinceMark(), TCodes{});
}

} // namespace
