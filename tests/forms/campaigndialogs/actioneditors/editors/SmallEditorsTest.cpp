// The SQL, closing, follow-up and restitution editors on the demo's
// metadata: what they show, what OK stores and refuses in both languages,
// the rules between their boxes, the read-only mode, and the editor table
// that now finds an editor for every type.

#include "EditorsFixture.h"

#include "forms/campaigndialogs/actioneditors/ActionEditors.h"
#include "forms/campaigndialogs/actioneditors/CompartmentTree.h"
#include "forms/campaigndialogs/actioneditors/HxActionRestitutionQst.h"
#include "forms/campaigndialogs/actioneditors/HxActionSmallEditors.h"
#include "forms/compartments/HxClientTableComboBox.h"
#include "hxclient/actions/HxActionCloseCamp.h"
#include "hxclient/actions/HxActionExecSQL.h"
#include "hxclient/actions/HxActionRelance.h"
#include "hxclient/actions/HxActionRestitutionQst.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using namespace editors;

// Drives four action editors on actions built in memory over stored model metadata, and checks
// both what the controls show and what ends up in the action. The usual path is to build the
// action, let Prepare load it into the editor, change the controls from code, call btnOKClick,
// then read the dialog result, the recorded message texts and the action's configuration. The
// editor works on a raw pointer to the action, so the action is declared first and outlives it.
// Message texts gather in the fixture's environment, so looping tests clear them before each
// language.
class SmallEditorsTest : public EditorsTest {
protected:
    template <typename Action>
    std::unique_ptr<Action> NewAction(qint64 modelId)
    {
        // The action is built without an id, unlike one opened from storage, so model, name and
        // metadata are set by hand.
        auto action = std::make_unique<Action>();
        std::unique_ptr<THxClientMetadata> metadata = Metadata(modelId);
        // The name has to be copied here, before the metadata is moved into the action and this
        // pointer becomes null. Missing metadata or a missing model gives an empty name rather
        // than a crash.
        const QString name = metadata && metadata->Model ? metadata->Model->Name : QString();
        action->SetMetadata(std::move(metadata));
        action->MId = modelId;
        action->ModelName = name;
        return action;
    }
    // Builds the editor and loads the action into it, with no user interaction. A null session
    // stands for the fixture's own; a test passes another one to open the editor under different
    // rights. The failed expectation does not stop the helper, so an editor is returned in either
    // case.
    template <typename Editor>
    std::unique_ptr<Editor> Open(THxAction* action, bool isNew = true, THxSession* session = nullptr)
    {
        auto editor = std::make_unique<Editor>(nullptr, *m_dialogs);
        EXPECT_EQ(editor->Prepare(session ? session : m_session.get(), action, isNew, nullptr), QDialog::Accepted);
        return editor;
    }
    // A restitution of model 101 whose distribution and tables pass the checks.
    std::unique_ptr<THxActionRestitutionQst> ValidRestitution()
    {
        auto action = NewAction<THxActionRestitutionQst>(101);
        // This is a reference into the action, so the assignments below fill the action that is
        // returned.
        THxActionRestitutionQstConfig& c = action->RestitutionConfig();
        c.AddressBookTable = c.AffectationRuleTable = QStringLiteral("ENTITES");
        c.AxeEMail = QStringLiteral("EMAIL");
        c.AxeLinkAddrBook = QStringLiteral("CODE");
        c.DiffusionAxes = QStringList{QStringLiteral("CODE")};
        return action;
    }
    // The control after `control` in tab order, the control's own inner widgets skipped.
    static QWidget* NextTabStop(QWidget* control)
    {
        // Follows Qt's focus chain, which also links widgets that Tab never stops at. Children of
        // the control, such as the line edit inside a spin box, and widgets without the tab focus
        // policy are passed over.
        QWidget* next = control->nextInFocusChain();
        while (next && (control->isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus)))
            next = next->nextInFocusChain();
        return next;
    }
    // Gives a table to each picker still at index 0 or -1, which count as no choice here; a picker
    // already on a later entry keeps it. The index is set from the entry's text, so the order of
    // the list does not matter.
    static void ChooseFirstTables(TfrmHxActionRestitutionQst& editor)
    {
        for (const TCompartmentControl* box : editor.Tree()->Boxes())
            for (const auto& couple : box->Couples()) {
                QComboBox* picker = couple->Picker->Combo();
                if (picker->currentIndex() <= 0)
                    picker->setCurrentIndex(picker->findText(QStringLiteral("BUDGET_FONCT")));
            }
    }
};

TEST_F(SmallEditorsTest, EveryTypeHasItsEditorAndAnUnknownTypeIsRefusedByName)
{
    // The position in the array is the action type. A null entry, as for types 1 and 2, means that
    // only the existence of an editor is checked, not its class.
    const char* expected[7] = {"TfrmHxActionLancement", nullptr, nullptr, "TfrmHxActionRelance",
                               "TfrmHxActionCloseCamp", "TfrmHxActionExecSQL", "TfrmHxActionRestitutionQst"};
    for (std::uint8_t type = 0; type < 7; ++type) {
        std::unique_ptr<THxActionForm> editor = CreateActionEditor(type, nullptr, *m_dialogs);
        ASSERT_NE(editor, nullptr) << int(type);
        // The text of a typeid name depends on the compiler and may carry extra characters, so the
        // class name is searched for inside it.
        if (expected[type])
            EXPECT_NE(std::string(typeid(*editor).name()).find(expected[type]), std::string::npos) << int(type);
    }
    // 7 is the first value past the known types and 255 the largest an unsigned byte can hold.
    EXPECT_EQ(CreateActionEditor(7, nullptr, *m_dialogs), nullptr);
    EXPECT_EQ(CreateActionEditor(255, nullptr, *m_dialogs), nullptr);
}

TEST_F(SmallEditorsTest, AnSqlTextOfBlanksIsRefusedAndTheEndsOfAnotherAreNotStored)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Use(language);
        // Without this, the second language would find the first one's message still in the list
        // and the comparison with a single text would fail.
        m_env.Boxes->Boxes.clear();
        auto action = NewAction<THxActionExecSQL>(101);
        auto editor = Open<TfrmHxActionExecSQL>(action.get());
        const bool fr = language == lgFrench;
        EXPECT_EQ(editor->windowTitle(), fr ? QStringLiteral("Nouvelle action SQL") : QStringLiteral("New SQL Action"));
        // Mixes spaces, a tab and both kinds of line ending, so a check for an empty string alone
        // would let it through.
        editor->Memo()->setPlainText(QStringLiteral(" \n\t \r\n  "));
        editor->btnOKClick();
        EXPECT_EQ(editor->result(), QDialog::Rejected);
        // Rejected is also the result of a dialog that has just been created, so the message is
        // what shows that OK really refused.
        EXPECT_EQ(m_env.Boxes->Texts(),
                  QStringList{fr ? QStringLiteral("La phrase SQL est vide.") : QStringLiteral("Empty SQL sentence.")});
        EXPECT_EQ(action->SQLConfig().SQL, QString());

        // The same editor is used again after the refusal. Blanks and line breaks at both ends go,
        // while the line break and tab inside the statement must survive.
        editor->Memo()->setPlainText(QStringLiteral("\n  select 1\n\tfrom t  \n\n"));
        editor->GetTimeoutSpin()->setValue(15);
        editor->btnOKClick();
        EXPECT_EQ(editor->result(), QDialog::Accepted);
        EXPECT_EQ(action->SQLConfig().SQL, QStringLiteral("select 1\n\tfrom t"));
        // The spin box value is stored multiplied by sixty: 15 becomes 900.
        EXPECT_EQ(action->CommandTimeout, 900);
    }
}

TEST_F(SmallEditorsTest, UncheckingTheClosingMessageClearsAndDisablesItsAttachments)
{
    auto action = NewAction<THxActionCloseCamp>(101);
    // The reference stays bound to the action's configuration, so the checks after OK read the
    // stored values through it.
    THxActionCloseCampConfig& c = action->CloseConfig();
    c.DoSendMessage = true;
    c.AttachQst = c.AttachPDF = c.AttachHisto = true;
    action->Name = QStringLiteral("Clôture");
    auto editor = Open<TfrmHxActionCloseCamp>(action.get(), false);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Action \"Clôture\""));
    for (QCheckBox* box : {editor->AttachQst(), editor->AttachPDF(), editor->AttachHisto()})
        EXPECT_TRUE(box->isEnabled() && box->isChecked());
    // A click goes through the button's own signals as a user's would, so the rule linking the
    // boxes runs.
    editor->DoSendMessage()->click();
    for (QCheckBox* box : {editor->AttachQst(), editor->AttachPDF(), editor->AttachHisto()})
        EXPECT_FALSE(box->isEnabled() || box->isChecked());
    editor->btnOKClick();
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    EXPECT_FALSE(c.DoSendMessage || c.AttachQst || c.AttachPDF || c.AttachHisto);

    // A closing without message opens with its attachments disabled.
    auto again = Open<TfrmHxActionCloseCamp>(action.get(), false);
    // The action now holds the values stored by the first editor, so this one opens with the
    // message off. Ticking it must make the attachments available again.
    EXPECT_FALSE(again->AttachQst()->isEnabled());
    again->DoSendMessage()->click();
    EXPECT_TRUE(again->AttachQst()->isEnabled());
}

TEST_F(SmallEditorsTest, TheFollowUpStoresItsBoxesAndTheFormFitsItsCaptionsInBothLanguages)
{
    auto action = NewAction<THxActionRelance>(101);
    action->Name = QStringLiteral("Relance");
    action->RelanceConfig().AttachHisto = true;
    auto editor = Open<TfrmHxActionRelance>(action.get(), false);
    EXPECT_TRUE(editor->AttachHisto()->isChecked());
    EXPECT_FALSE(editor->AttachQst()->isChecked());
    // Starts with a non-empty text so that an empty result proves the method cleared it.
    QString caption = QStringLiteral("x");
    editor->GetNewActionCaption(caption);
    EXPECT_EQ(caption, QString());
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Use(language);
        for (QCheckBox* box : {editor->AttachQst(), editor->AttachPDF(), editor->AttachHisto()}) {
            // A box narrower than its size hint would cut its caption, and one whose right edge
            // lies beyond the form would be clipped. The edge is mapped to the form because the
            // box's own position is relative to its parent.
            EXPECT_GE(box->width(), box->sizeHint().width());
            EXPECT_LE(box->mapTo(editor.get(), QPoint(box->width(), 0)).x(), editor->width());
        }
        // QRect's bottom is the last row inside the rectangle: a panel at 10 with height 100 ends
        // at 109, so the button must start at 110 or lower.
        EXPECT_GT(editor->OkButton()->y(), editor->Panel()->geometry().bottom());
    }
    // Tab order: the three boxes in the order the form lists them, then the buttons.
    EXPECT_EQ(NextTabStop(editor->GetTimeoutSpin()), editor->AttachQst());
    EXPECT_EQ(NextTabStop(editor->AttachQst()), editor->AttachPDF());
    EXPECT_EQ(NextTabStop(editor->AttachPDF()), editor->AttachHisto());
    EXPECT_EQ(NextTabStop(editor->AttachHisto()), editor->OkButton());
    // Each click flips a box: the questionnaire goes from off to on, the history from on to off,
    // and the untouched PDF box stays off.
    editor->AttachQst()->click();
    editor->AttachHisto()->click();
    editor->btnOKClick();
    const THxActionRelanceConfig& c = action->RelanceConfig();
    EXPECT_TRUE(c.AttachQst);
    EXPECT_FALSE(c.AttachHisto || c.AttachPDF);
}

TEST_F(SmallEditorsTest, AUserWithoutPrivilegeGetsReadOnlyControlsAndACloseButton)
{
    // Declared before the editors that receive its raw pointer, so it is destroyed after them.
    std::unique_ptr<THxSession> reader = Logon(QStringLiteral("gestion"), QStringLiteral("Gestion#2026"));
    ASSERT_TRUE(reader);
    auto sql = NewAction<THxActionExecSQL>(101);
    sql->Name = QStringLiteral("Purge");
    auto sqlEditor = Open<TfrmHxActionExecSQL>(sql.get(), false, reader.get());
    EXPECT_EQ(sqlEditor->windowTitle(), QStringLiteral("Action \"Purge\" (read only)"));
    EXPECT_TRUE(sqlEditor->Memo()->isReadOnly());
    EXPECT_TRUE(sqlEditor->GetNameEdit()->isReadOnly());
    EXPECT_EQ(sqlEditor->OkButton()->text(), QStringLiteral("Close"));
    // For a child widget, isHidden reports an explicit hide, whereas isVisible would also be false
    // merely because the window is not on screen.
    EXPECT_TRUE(sqlEditor->CancelButton()->isHidden());
    auto close = NewAction<THxActionCloseCamp>(101);
    // With the message on, the attachment boxes would normally be enabled, so finding them
    // disabled shows the effect of the read-only mode.
    close->CloseConfig().DoSendMessage = true;
    auto closeEditor = Open<TfrmHxActionCloseCamp>(close.get(), false, reader.get());
    for (QCheckBox* box : {closeEditor->DoSendMessage(), closeEditor->AttachQst(), closeEditor->AttachPDF()})
        EXPECT_FALSE(box->isEnabled());
    auto restitution = ValidRestitution();
    auto restitutionEditor = Open<TfrmHxActionRestitutionQst>(restitution.get(), false, reader.get());
    EXPECT_TRUE(restitutionEditor->FileNameEdit()->isReadOnly());
    for (QCheckBox* box : {restitutionEditor->SendMails(), restitutionEditor->ZipMails(),
                           restitutionEditor->WriteFiles(), restitutionEditor->BlockingCheck()})
        EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(restitutionEditor->CancelButton()->isHidden());
}

TEST_F(SmallEditorsTest, TheRestitutionFileNameTakesItsExtensionAndOneOptionIsNeeded)
{
    struct Case {
        QString typed;
        QString stored;
    };
    // The extension is recognised whatever its case, another one such as .xls is kept and followed
    // by .xlsx, and an empty name stays empty instead of becoming a bare extension.
    const Case cases[] = {
        {QStringLiteral("rapport_[[CODE]]"), QStringLiteral("rapport_[[CODE]].xlsx")},
        {QStringLiteral("RAPPORT.XLSX"), QStringLiteral("RAPPORT.XLSX")},
        {QStringLiteral("rapport.xls"), QStringLiteral("rapport.xls.xlsx")},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        auto action = ValidRestitution();
        auto editor = Open<TfrmHxActionRestitutionQst>(action.get());
        // The action has no file name yet, so the new editor proposes this default, which each
        // case then replaces.
        EXPECT_EQ(editor->FileNameEdit()->text(), QStringLiteral("[[MODEL_NAME]].xlsx"));
        ChooseFirstTables(*editor);
        editor->FileNameEdit()->setText(c.typed);
        // One output option must be ticked, or OK would refuse before storing the name.
        editor->SendMails()->setChecked(true);
        editor->btnOKClick();
        EXPECT_EQ(editor->result(), QDialog::Accepted) << m_env.Boxes->Texts().join(u'|').toStdString();
        EXPECT_EQ(action->RestitutionConfig().TaggedQstName, c.stored);
        EXPECT_EQ(action->RestitutionConfig().PublicationFlags, 0u);
    }

    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Use(language);
        m_env.Boxes->Boxes.clear();
        auto action = ValidRestitution();
        action->RestitutionConfig().DoSendMails = true;
        // The stored zip flag shows on the mail side here, as mails are on; the file side's zip
        // box stays disabled.
        action->RestitutionConfig().DoZipFiles = true;
        auto editor = Open<TfrmHxActionRestitutionQst>(action.get());
        EXPECT_TRUE(editor->ZipMails()->isEnabled() && editor->ZipMails()->isChecked());
        EXPECT_FALSE(editor->ZipFiles()->isEnabled());
        // Turning mails off clears their zip box too, and leaves no output option ticked for the
        // OK below.
        editor->SendMails()->click();
        EXPECT_FALSE(editor->ZipMails()->isEnabled() || editor->ZipMails()->isChecked());
        editor->FileNameEdit()->setText(QStringLiteral("sans_extension"));
        editor->btnOKClick();
        EXPECT_EQ(editor->result(), QDialog::Rejected);
        const bool fr = language == lgFrench;
        EXPECT_EQ(m_env.Boxes->Texts(),
                  QStringList{fr ? QStringLiteral("Il faut cocher au moins une option: \n\"Envoi de mail\" ou "
                                                  "\"Stockage des fichiers\"")
                                 : QStringLiteral("You must check at least one option:\n\"Send mail\" or \"Files "
                                                  "storing\"")});
        // Refused before the extension is added.
        EXPECT_EQ(editor->FileNameEdit()->text(), QStringLiteral("sans_extension"));
        EXPECT_EQ(editor->windowTitle(),
                  fr ? QStringLiteral("Nouvelle action de restitution QSTX") : QStringLiteral("New QSTX based reporting action"));
    }
}

TEST_F(SmallEditorsTest, TheRestitutionPlaceholderMenuOffersSystemVariablesThenKernelColumns)
{
    auto action = ValidRestitution();
    auto editor = Open<TfrmHxActionRestitutionQst>(action.get());
    // The caller owns the menu; declared after the editor, it is destroyed first.
    std::unique_ptr<QMenu> menu(editor->BuildPlaceholderMenu());
    QStringList captions;
    for (QAction* item : menu->actions())
        captions << item->text();
    // Stops the test here if the menu is too short, since the first and second entries are read
    // without further checks.
    ASSERT_GE(captions.size(), 6);
    EXPECT_EQ(captions.front(), QStringLiteral("System variables"));
    EXPECT_TRUE(captions.contains(QStringLiteral("Kernel")));
    editor->FileNameEdit()->setText(QStringLiteral("r_.xlsx"));
    // Position 2 lies just after the underscore, so the variable must land between "r_" and
    // ".xlsx" rather than at the end or over the whole text.
    editor->FileNameEdit()->setCursorPosition(2);
    // Entry 0 is the heading, so entry 1 is the first variable that can be inserted.
    menu->actions().at(1)->trigger();
    EXPECT_EQ(editor->FileNameEdit()->text(), QStringLiteral("r_[[MODEL_NAME]].xlsx"));
}

} // namespace
