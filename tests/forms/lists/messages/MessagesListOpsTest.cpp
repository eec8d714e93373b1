// The messages tab's operations against the stateful fake server with the
// demo data: what the editor is offered, what is sent, and what is refused.
#include "../ListOpsFixture.h"

#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/objects/HxUser.h"

namespace {

using namespace listops;
using TCodes = std::vector<qint32>;

// Drives the messages grid through add, edit and delete while a double stands in for the editor
// dialog, then compares the command codes, the message boxes and the state left behind. The usual
// path is to load the grid, select a row by name, set what the double writes and returns, run the
// operation and read the codes sent since the mark. Names are sought in column 2, type labels in
// column 3 and subjects in column 4. Server changes last until the end of a test, so the order of
// cases counts where one of them writes.
class MessagesListOpsTest : public ListOpsTest {
protected:
    // The default initializer of m_editor runs before this body, so the pointer is already set.
    // The fixture keeps a share and can therefore script and inspect the editor it has handed
    // over.
    MessagesListOpsTest() { m_dialogs->MessageEditor = m_editor; }
    THxMessagesGridView& LoadMessages(const THxSession* session = nullptr)
    {
        return Load<THxMessagesGridView>(session);
    }
    void Select(THxMessagesGridView& list, const QString& name) { SelectRecord(list, RecordOf(list, 2, name)); }
    // A message of the budget model, with `more` fields as the server keeps them.
    qint64 AddBudgetMessage(int type, const QString& name, const QString& subject, const QJsonObject& more = {})
    {
        return m_oracle.WithState([&](TFakeHxState& state) {
            // Starts from `more` and then writes the fixed fields, so these four win over entries
            // of the same name in `more`.
            QJsonObject message = more;
            message[QStringLiteral("ModelId")] = QStringLiteral("101");
            message[QStringLiteral("Type")] = type;
            message[QStringLiteral("Name")] = name;
            message[QStringLiteral("Subject")] = subject;
            return state.Insert(QStringLiteral("messages"), message);
        });
    }
    // A second message of the launch type for the budget model.
    qint64 AddSecondLaunchMessage()
    {
        // Gives the budget model two messages of type 0, so that Lancement bis is not the last of
        // its type and may be deleted.
        return AddBudgetMessage(0, QStringLiteral("Lancement bis"), QStringLiteral("Encore"),
                                {{QStringLiteral("BodyText"), QStringLiteral("[[PUBLISH_URL]]")}});
    }

    std::shared_ptr<TMessageEditorDouble> m_editor = std::make_shared<TMessageEditorDouble>();
};

TEST_F(MessagesListOpsTest, AMessageOfATypeWithoutALabelIsListedWithItsNumber)
{
    AddBudgetMessage(9, QStringLiteral("Rappel nouveau type"), QStringLiteral("Rappel"));
    THxMessagesGridView& list = LoadMessages();
    const int record = RecordOf(list, 2, QStringLiteral("Rappel nouveau type"));
    // A negative record means that the name was not found; stopping here keeps it from being used
    // as a row.
    ASSERT_GE(record, 0);
    EXPECT_EQ(list.View()->Value(record, 3).toString(), QStringLiteral("9"));
    // The other messages are there with their labels.
    const int known = RecordOf(list, 2, QStringLiteral("Relance budget"));
    ASSERT_GE(known, 0);
    EXPECT_EQ(list.View()->Value(known, 3).toString(), QStringLiteral("Followup"));
    SelectRecord(list, record);
    ASSERT_NE(list.GetSelectedMessage(), nullptr);
    EXPECT_EQ(list.GetSelectedMessage()->Type, 9);
}

TEST_F(MessagesListOpsTest, AMessageWithARecipientModeWithoutALabelIsListedAndKeepsItsModes)
{
    AddBudgetMessage(1, QStringLiteral("Accuse nouveau mode"), QStringLiteral("Merci"),
                     {{QStringLiteral("AutoTo"), 5}, {QStringLiteral("AutoCC"), 0}, {QStringLiteral("AutoBCC"), -1}});
    THxMessagesGridView& list = LoadMessages();
    const int record = RecordOf(list, 2, QStringLiteral("Accuse nouveau mode"));
    ASSERT_GE(record, 0);
    // One message with an unknown mode must not cost the list its other rows.
    EXPECT_GE(RecordOf(list, 2, QStringLiteral("Relance budget")), 0);
    SelectRecord(list, record);
    const THxMessage* message = list.GetSelectedMessage();
    ASSERT_NE(message, nullptr);
    // The three values differ, so swapped fields would show as well as a mode forced into a known
    // range.
    EXPECT_EQ(std::vector<int>({message->AutoTo, message->AutoCC, message->AutoBCC}), std::vector<int>({5, 0, -1}));
}

TEST_F(MessagesListOpsTest, AnAddOffersTheTypesOfTheRowsModelAndFocusesTheNewMessage)
{
    // Mask holds one bit per offered type. 0xBF is 1011 1111 in binary: bits 0 to 5 and bit 7 are
    // offered, bit 6 is not. Names are those of the selected row's model alone, including the row
    // itself.
    const struct {
        const char* Row;
        unsigned Mask;
        THxMessageType Type;
        const char* Model;
        QStringList Names;
    } cases[] = {
        // A spreadsheet model's messages are of its own type only.
        {"Envoi de la synthèse", 1u << mtXLSSend, mtXLSSend, "Synthèse budgétaire", {QStringLiteral("Envoi de la synthèse")}},
        {"Relance budget", 0xBF, mtEndCampaign, "Budget 2027",
         {QStringLiteral("Lancement budget"), QStringLiteral("Accusé de réception"), QStringLiteral("Relance budget"),
          QStringLiteral("Clôture budget"), QStringLiteral("Restitution budget")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        THxMessagesGridView& list = LoadMessages();
        Select(list, QString::fromUtf8(c.Row));
        const int before = list.View()->RecordCount();
        // Server texts with TABs and line breaks travel as character references.
        const QString body = QStringLiteral("Bonjour,\r\n\tligne\tindentée\nfin <b>brute</b> & co");
        // The lambda refers to `c` and `body`, which end with the pass, so each pass must install
        // its own before AddItem runs.
        m_editor->Write = [&](THxMessage& message) {
            message.Type = c.Type;
            message.Name = QStringLiteral("Nouveau %1").arg(c.Type);
            message.Subject = QStringLiteral("Sujet\tà tabulation");
            message.BodyText = body;
        };
        list.AddItem();
        // 1097 comes before the editor opens, 1096 carries the new message, and 1092 follows once
        // it is stored.
        EXPECT_EQ(CodesSinceMark(), (TCodes{1097, 1096, 1092}));
        EXPECT_FALSE(m_editor->HadMessage);
        EXPECT_EQ(m_editor->TypeMask, c.Mask);
        EXPECT_EQ(m_editor->ModelName, QString::fromUtf8(c.Model));
        EXPECT_EQ(m_editor->Names, c.Names);
        EXPECT_FALSE(m_editor->ReadOnly);
        const TFakeRequest insert = RequestSinceMark(1096);
        // Decimal and hexadecimal references mean the same character, so either form is accepted.
        // This looks at the request itself; the read-back below shows that the text also returns
        // intact.
        EXPECT_TRUE(insert.Text.contains(QStringLiteral("&#9;")) || insert.Text.contains(QStringLiteral("&#x9;")))
            << insert.Text.toStdString();
        EXPECT_EQ(list.View()->RecordCount(), before + 1);
        // Nothing was selected after the add, so the new name can only be found here if the grid
        // moved its selection to the new message.
        const THxMessageWithModel* focused = list.GetSelectedMessage();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->Name, QStringLiteral("Nouveau %1").arg(c.Type));

        // Read back as the server stored it.
        THxCommandViewMessage view(focused->Id);
        view.Execute(m_session.get(), true);
        ASSERT_TRUE(view.Succeeded());
        // GetMessage takes a place for the model too; only the message matters here.
        std::unique_ptr<THxModel> model;
        const std::unique_ptr<THxMessage> stored = view.GetMessage(model);
        ASSERT_NE(stored, nullptr);
        // Exact equality covers the CR LF, the lone LF, the TABs, the markup and the ampersand:
        // none may be normalized or decoded on the way.
        EXPECT_EQ(stored->BodyText, body);
        EXPECT_EQ(stored->Subject, QStringLiteral("Sujet\tà tabulation"));
    }
}

TEST_F(MessagesListOpsTest, AnEditIsSentOnlyWhenTheMessageChanged)
{
    // Accepting is not enough for a write: without a difference only 1094 is sent, which fetches
    // the message before the editor opens. A cancelled edit stops there too, although a new
    // subject is scripted. The changing case comes last because the fake server keeps its result.
    const struct {
        const char* Name;
        int Result;
        const char* Subject; // null: unchanged
        TCodes Codes;
    } cases[] = {
        {"unchanged", QDialog::Accepted, nullptr, {1094}},
        {"cancelled", QDialog::Rejected, "Autre sujet", {1094}},
        {"changed", QDialog::Accepted, "Rappel urgent : [[MODEL_NAME]]", {1094, 1093, 1092}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        THxMessagesGridView& list = LoadMessages();
        Select(list, QStringLiteral("Relance budget"));
        m_editor->Result = c.Result;
        m_editor->Write = [&](THxMessage& message) {
            if (c.Subject)
                message.Subject = QString::fromUtf8(c.Subject);
        };
        list.EditItem();
        EXPECT_EQ(CodesSinceMark(), c.Codes);
        EXPECT_TRUE(m_editor->HadMessage);
        EXPECT_EQ(m_editor->ModelName, QStringLiteral("Budget 2027"));
        EXPECT_TRUE(m_editor->Names.contains(QStringLiteral("Relance budget")));
    }
    // Loads once more, so the subject is read from a fresh list and not from the one that was
    // edited.
    THxMessagesGridView& list = LoadMessages();
    const int record = RecordOf(list, 2, QStringLiteral("Relance budget"));
    EXPECT_EQ(list.View()->Value(record, 4).toString(), QStringLiteral("Rappel urgent : [[MODEL_NAME]]"));
}

TEST_F(MessagesListOpsTest, AUserWithoutPrivilegeNorRight100SeesTheMessageReadOnly)
{
    // Either the administrator privilege or right 100 is enough to edit; only the case with
    // neither is read-only.
    const struct {
        std::uint8_t Privilege;
        bool Right100;
        bool ReadOnly;
    } cases[] = {
        {hxpAdministrator, false, false},
        {hxpNone, true, false},
        {hxpNone, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Privilege) + (c.Right100 ? " with" : " without"));
        // The privilege and rights of each case are set on a clone. It is passed on as a plain
        // pointer, so this owner must live until the edit is done.
        std::unique_ptr<THxSession> session = m_session->Clone();
        session->User->Privilege = c.Privilege;
        // Clears the rights first, so that bit 100 alone can decide the outcome.
        session->User->Rights.Clear();
        session->User->Rights.SetBit(100, c.Right100);
        THxMessagesGridView& list = LoadMessages(session.get());
        Select(list, QStringLiteral("Lancement budget"));
        m_editor->Write = nullptr;
        list.EditItem();
        EXPECT_EQ(m_editor->ReadOnly, c.ReadOnly);
    }
}

TEST_F(MessagesListOpsTest, TheLastMessageOfItsTypeStaysAndOthersGoAfterTheQuestion)
{
    // Inserted before the first load, so the list already holds both launch messages when the
    // cases begin.
    const qint64 second = AddSecondLaunchMessage();
    // The cases build on each other: Lancement bis survives the cancelled question, goes with the
    // next case, and so leaves Lancement budget as the last of its type. The count is per model:
    // Lancement effectifs is refused although other models have launch messages. A refusal sends
    // no command at all.
    const struct {
        const char* Name;
        int Answer;
        TCodes Codes;
        QString Box;
        bool Gone;
    } cases[] = {
        {"Lancement effectifs", IDOK, {}, QStringLiteral("Unable to delete the only message of type \"Submission\""), false},
        {"Envoi de la synthèse", IDOK, {}, QStringLiteral("Unable to delete the only message of type \"Reporting\""), false},
        {"Lancement bis", IDCANCEL, {}, QStringLiteral("Are you sure you want to delete message Lancement bis ?"), false},
        {"Lancement bis", IDOK, {1095, 1092}, QStringLiteral("Are you sure you want to delete message Lancement bis ?"), true},
        // Alone of its type again.
        {"Lancement budget", IDOK, {}, QStringLiteral("Unable to delete the only message of type \"Submission\""), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(c.Answer));
        THxMessagesGridView& list = LoadMessages();
        m_env.Boxes->Boxes.clear();
        // One answer per pass is enough, since a refusal and a question each show a single box.
        m_env.Boxes->Answers = {c.Answer};
        Select(list, QString::fromUtf8(c.Name));
        list.DeleteItem();
        EXPECT_EQ(CodesSinceMark(), c.Codes);
        // Comparing the whole list also proves that a refusal is not followed by the question.
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList{c.Box});
        // RecordOf is negative once the name has left the list, so the comparison reads as "gone".
        EXPECT_EQ(RecordOf(list, 2, QString::fromUtf8(c.Name)) < 0, c.Gone);
    }
    // Asks the server state itself, so a row that only vanished from the grid would not pass.
    EXPECT_EQ(m_oracle.WithState([&](TFakeHxState& state) { return state.Find(QStringLiteral("messages"), second); }),
              nullptr);
}

TEST_F(MessagesListOpsTest, AMessageReplyThatDoesNotDecodeIsReportedAndNothingFollows)
{
    // Each operation is paired with the first command it sends, the one whose reply the editor
    // depends on.
    const struct {
        const char* Name;
        qint32 Code;
        void (THxMessagesGridView::*Operation)();
    } cases[] = {
        {"edit", 1094, &THxMessagesGridView::EditItem},
        {"add", 1097, &THxMessagesGridView::AddItem},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        THxMessagesGridView& list = LoadMessages();
        // The status says OK but the XML breaks off inside its first tag, so the failure arises in
        // decoding and not from a refusal by the server.
        Script(c.Code, QStringLiteral("OK\t<Message"));
        m_env.Boxes->Boxes.clear();
        m_editor->Calls = 0;
        Select(list, QStringLiteral("Relance budget"));
        (list.*c.Operation)();
        // The single code shows that neither a write nor 1092 follows the broken reply.
        EXPECT_EQ(CodesSinceMark(), TCodes{c.Code});
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QStringLiteral("Invalid response from HXServer.")});
        EXPECT_EQ(m_editor->Calls, 0);
    }
}

} // namespace
