// The message panel, the message dialog and the message list without a
// server: menus, placeholders, the rows each type shows, what is saved, the
// dialog's refusals and the list's add and delete in the model.
#include "MessageTestSupport.h"

#include "forms/campaigndialogs/messages/ListViewMessages.h"
#include "forms/campaigndialogs/messages/MessageForms.h"
#include "forms/campaigndialogs/messages/MessagePanel.h"
#include "forms/support/FormTestSupport.h"
#include "forms/support/LanguagesAndResolutions.h"
#include "forms/support/ReadableTexts.h"
#include "forms/support/WindowShots.h"
#include "hxclient/objects/HxCompartment.h"
#include "hxclient/objects/HxModel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// These tests build the panel, the dialog and the list directly on messages and models held in
// memory, with no session behind them. Message boxes are recorded by m_env instead of waiting for
// a user, so a refusal can be checked by its text. A control takes its labels in the language set
// when it is built, which is why the tests set the language before they construct a panel, a form
// or a list.
class MessagePanelTest : public ::testing::Test {
protected:
    void SetLanguage(unsigned char language) { Languages()->SetLanguage(language); }
    QStringList Boxes() const { return m_env.Boxes->Texts(); }

    // Declared first, so it is set up before the tables and goes after them. French is the
    // starting language; a test that compares English texts has to switch.
    TFormTestEnvironment m_env{lgFrench};
    TSysVarTablesScope m_tables;
};

std::unique_ptr<THxMessage> Message(THxMessageType type, const QString& name = QStringLiteral("Relance 1"))
{
    // The caller owns the message. In a call such as Message(type).get() it lives only until the
    // end of that statement.
    auto m = std::make_unique<THxMessage>();
    m->Type = type;
    m->Name = name;
    return m;
}

QStringList ComboTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

TEST_F(MessagePanelTest, TheTextMenuOffersTheVariablesOfTheTypeInOrderInBothLanguages)
{
    const struct {
        unsigned char Language;
        THxMessageType Type;
        QStringList Menu;
    } cases[] = {
        {lgEnglish, mtQstSend,
         {"--System variables--", "Model's name", "Model's filename", "Launch date", "Statement date", "Publication URL"}},
        {lgFrench, mtQstSend,
         {"--Variables systèmes--", "Nom du modèle", "Nom du fichier du modèle", "Date de lancement", "Date d'arrêté",
          "URL de publication"}},
        {lgEnglish, mtXLSSend, {"--System variables--", "Model's name", "Model's filename", "Launch date"}},
        {lgEnglish, mtFollowUp,
         {"--System variables--", "Model's name", "Model's filename", "Launch date", "Answer's sending date",
          "Answer's reception date", "Statement date", "Answer's validation status", "Validation comment", "Validator",
          "Validation date"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Type));
        SetLanguage(c.Language);
        // A new panel for each case, built after the change of language, so no label or item is
        // left over from the case before.
        TMessagePanel panel(nullptr);
        panel.BuildMenus(c.Type, false, nullptr, nullptr);
        EXPECT_EQ(MenuTexts(panel.TextMenu()), c.Menu);
        // Neither list given: the address menu exists and is empty.
        EXPECT_EQ(MenuTexts(panel.AddressMenu()), QStringList());
    }
    TMessagePanel panel(nullptr);
    panel.BuildMenus(mtQstSend, false, nullptr, nullptr);
    QStringList names;
    // The label is what the user reads and the data is the variable name that gets inserted, the
    // same in both languages. The section title has empty data, so it stands for no variable.
    for (const QAction* a : panel.TextMenu()->actions())
        names << a->data().toString();
    EXPECT_EQ(names, QStringList({"", "MODEL_NAME", "MODEL_FILE", "DATE_LAUNCH", "DATE_ARRETE", "PUBLISH_URL"}));
}

TEST_F(MessagePanelTest, RootAndKernelSectionsDropTheKernelColumnsAlreadyUnderRoot)
{
    SetLanguage(lgEnglish);
    // Qt takes a single "&" in a menu text as the mark of a shortcut letter, so "Site & Co" has to
    // become "Site && Co" to be shown as it is.
    const QStringList root{"REGION", "Site & Co", "<b>x</b>"};
    const QStringList kernel{"REGION", "region", "AGENCY"};
    const struct {
        const char* Name;
        // When set, a single "(model has changed)" line takes the place of the root columns.
        // Nothing is then listed under root, so the kernel section keeps "REGION" instead of
        // dropping it as a repeat.
        bool Replaced;
        // A null list leaves its whole section out, title included.
        const QStringList* Root;
        const QStringList* Kernel;
        QStringList Address;
    } cases[] = {
        // Exact comparison: "region" is not "REGION". An "&" shows as it is.
        {"both", false, &root, &kernel, {"--Root--", "REGION", "Site && Co", "<b>x</b>", "--Kernel--", "region", "AGENCY"}},
        {"model changed", true, &root, &kernel,
         {"--Root--", "(model has changed)", "--Kernel--", "REGION", "region", "AGENCY"}},
        {"kernel only", false, nullptr, &kernel, {"--Kernel--", "REGION", "region", "AGENCY"}},
        {"root only", false, &root, nullptr, {"--Root--", "REGION", "Site && Co", "<b>x</b>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMessagePanel panel(nullptr);
        panel.BuildMenus(mtFollowUp, c.Replaced, c.Root, c.Kernel);
        const QStringList address = MenuTexts(panel.AddressMenu());
        // The address menu holds no system variable; the text menu ends with the same sections.
        EXPECT_FALSE(address.contains(QStringLiteral("--System variables--")));
        const QStringList text = MenuTexts(panel.TextMenu());
        // Compares as many entries from the end of the text menu as the address menu has, so the
        // system variables in front do not matter.
        EXPECT_EQ(text.mid(text.size() - address.size()), address);
        EXPECT_EQ(address, c.Address);
    }
    // The French titles.
    SetLanguage(lgFrench);
    TMessagePanel panel(nullptr);
    panel.BuildMenus(mtFollowUp, true, &root, &kernel);
    // Three entries are enough to see both titles and the line between them; the kernel columns
    // that follow are the same in both languages.
    EXPECT_EQ(MenuTexts(panel.AddressMenu()).mid(0, 3),
              QStringList({"--Racine--", "(le modèle à changé)", "--Noyau--"}));
}

TEST_F(MessagePanelTest, APlaceholderReplacesTheSelectionAndLeavesTheCaretAfterIt)
{
    TMessagePanel panel(nullptr);
    panel.editSubject->setText(QStringLiteral("Rappel : XXXX pour vous"));
    // "Rappel : " is 9 characters long, so this selects exactly the four X.
    panel.editSubject->setSelection(9, 4);
    TMessagePanel::InsertPlaceholder(panel.editSubject, QStringLiteral("MODEL_NAME"));
    EXPECT_EQ(panel.editSubject->text(), QStringLiteral("Rappel : [[MODEL_NAME]] pour vous"));
    // "[[MODEL_NAME]]" has 14 characters and 9 + 14 = 23, the position just after the closing
    // brackets.
    EXPECT_EQ(panel.editSubject->cursorPosition(), 23);
    EXPECT_FALSE(panel.editSubject->hasSelectedText());

    panel.memoBody->setPlainText(QStringLiteral("a\tb\nSELECTED\nc"));
    QTextCursor cursor = panel.memoBody->textCursor();
    // The line before is 4 characters long, counting the tab and the line break, and "SELECTED"
    // runs from 4 to 12. The first call places the anchor, the second drags the selection from it.
    cursor.setPosition(4);
    cursor.setPosition(12, QTextCursor::KeepAnchor);
    panel.memoBody->setTextCursor(cursor);
    TMessagePanel::InsertPlaceholder(panel.memoBody, QStringLiteral("DATE_ARRETE"));
    EXPECT_EQ(panel.memoBody->toPlainText(), QStringLiteral("a\tb\n[[DATE_ARRETE]]\nc"));
    // "[[DATE_ARRETE]]" has 15 characters, so the caret ends at 19, before the line break.
    EXPECT_EQ(panel.memoBody->textCursor().position(), 4 + 15);

    // Any other control is left alone.
    QLabel label(QStringLiteral("x"));
    TMessagePanel::InsertPlaceholder(&label, QStringLiteral("MODEL_NAME"));
    EXPECT_EQ(label.text(), QStringLiteral("x"));
}

TEST_F(MessagePanelTest, ARightClickOpensTheMenuOfTheEditAndItsItemInsertsThere)
{
    QWidget window;
    window.resize(600, 560);
    auto* panel = new TMessagePanel(&window);
    window.show();
    // The message is destroyed at the end of this statement, so no later step of the test may
    // count on it.
    panel->LoadMessage(Message(mtFollowUp).get());
    const QStringList kernel{"AGENCY"};
    panel->BuildMenus(mtFollowUp, false, nullptr, &kernel);
    panel->editSubject->setText(QStringLiteral("Objet "));
    panel->editSubject->setCursorPosition(6);
    EXPECT_TRUE(RightClick(panel->editSubject));
    // Several edits share one menu. The panel remembers which of them was clicked, and the chosen
    // item inserts there.
    EXPECT_EQ(panel->MenuControl(), panel->editSubject);
    EXPECT_TRUE(panel->TextMenu()->isVisible());
    MenuItem(panel->TextMenu(), QStringLiteral("MODEL_NAME"))->trigger();
    panel->TextMenu()->hide();
    EXPECT_EQ(panel->editSubject->text(), QStringLiteral("Objet [[MODEL_NAME]]"));

    EXPECT_TRUE(RightClick(panel->editReplyTo));
    EXPECT_EQ(panel->MenuControl(), panel->editReplyTo);
    MenuItem(panel->AddressMenu(), QStringLiteral("AGENCY"))->trigger();
    panel->AddressMenu()->hide();
    EXPECT_EQ(panel->editReplyTo->text(), QStringLiteral("[[AGENCY]]"));

    // Read-only: no menus; the edits' own menus take the click.
    panel->SetReadOnly(true);
    panel->BuildMenus(mtFollowUp, false, nullptr, &kernel);
    EXPECT_EQ(panel->TextMenu(), nullptr);
    EXPECT_EQ(panel->AddressMenu(), nullptr);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    // Returning false lets the event go on to the edit, which then opens its own menu for copying.
    EXPECT_FALSE(panel->eventFilter(panel->editSubject, &event));
}

TEST_F(MessagePanelTest, EachTypeShowsItsRecipientRowAndModes)
{
    SetLanguage(lgEnglish);
    // The types without a recipient row still have 3 in ToModes, but the count is compared only
    // when the row is shown. Submission and Reporting have no row, and type 7 is the one whose CC
    // list is disabled.
    const struct {
        THxMessageType Type;
        bool Row;
        int ToModes;
        bool CcEnabled;
    } cases[] = {
        {mtQstSend, false, 3, true},          {mtAnswerARFirst, true, 3, true}, {mtAnswerARNext, true, 3, true},
        {mtAnswerRefusedCampClosed, true, 3, true}, {mtEndCampaign, true, 4, true}, {mtFollowUp, true, 4, true},
        {mtXLSSend, false, 3, true},          {mtAnswerRefusedQstClosed, true, 3, false},
    };
    // Turns design pixels into screen pixels, so the positions expected below hold on a screen of
    // any resolution.
    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Type));
        QWidget window;
        auto* panel = new TMessagePanel(&window);
        window.show();
        // Both measures are taken before the type is set, while the panel is as it was laid out,
        // with the recipient row. They are the reference for the moves checked below.
        const int subjectTop = panel->editSubject->y();
        const int bodyHeight = panel->memoBody->height();
        panel->SetMessageType(c.Type);
        EXPECT_EQ(panel->RecipientRowShown(), c.Row);
        EXPECT_EQ(panel->cbTo->isVisible(), c.Row);
        EXPECT_EQ(panel->cbCC->isVisible(), c.Row);
        EXPECT_EQ(panel->lblTo->isVisible(), c.Row);
        // The address fields 10 pixels right of the recipient lists, or in
        // their place up to the panel's right margin.
        const int listsEnd = panel->cbCC->geometry().right() + 1;
        EXPECT_EQ(panel->editCC->x(), c.Row ? listsEnd + s(10) : s(92));
        EXPECT_EQ(panel->editBCC->width(), c.Row ? s(200) : panel->width() - s(92) - s(8));
        // Without the row, the subject moves up by its 28 design pixels and the body grows by as
        // much, so the bottom edge of the body stays where it was.
        EXPECT_EQ(panel->editSubject->y(), subjectTop - (c.Row ? 0 : s(28)));
        EXPECT_EQ(panel->memoBody->height(), bodyHeight + (c.Row ? 0 : s(28)));
        EXPECT_EQ(panel->lblCC->y(), c.Row ? s(38) : s(10));
        EXPECT_EQ(panel->cbCC->isEnabled(), c.CcEnabled);
        if (c.Row)
            EXPECT_EQ(panel->cbTo->count(), c.ToModes);
        // The custom address shows only while mode 3 is chosen.
        EXPECT_FALSE(panel->editTo->isVisible());
        // Only End campaign and Followup have the fourth mode, the custom address. Their lists are
        // also worded differently from those of the other types.
        if (c.ToModes == 4) {
            EXPECT_EQ(ComboTexts(panel->cbTo),
                      QStringList({"To each correspondent", "To each respondent else to each correspondent",
                                   "To each of the two", "Custom address"}));
            panel->cbTo->setCurrentIndex(3);
            EXPECT_TRUE(panel->editTo->isVisible());
            panel->cbTo->setCurrentIndex(1);
            EXPECT_FALSE(panel->editTo->isVisible());
        } else if (c.Row) {
            EXPECT_EQ(ComboTexts(panel->cbTo),
                      QStringList({"to the correspondent", "to the respondent else to the correspondent", "both"}));
        }
        // Back to a type with the row: every control where the panel laid it out.
        panel->SetMessageType(mtFollowUp);
        EXPECT_EQ(panel->editSubject->y(), subjectTop);
        EXPECT_EQ(panel->memoBody->height(), bodyHeight);
        EXPECT_EQ(panel->editCC->x(), panel->cbCC->geometry().right() + 1 + s(10));
    }
}

TEST_F(MessagePanelTest, SavingKeepsWhatTheTypeShowsAndTrimsTheEnds)
{
    TMessagePanel panel(nullptr);
    // Mode 0 of a follow-up empties the custom address the hidden edit holds.
    const auto followUp = Message(mtFollowUp);
    followUp->AutoTo = 3;
    followUp->ToOverride = QStringLiteral("boss@example.org");
    panel.LoadMessage(followUp.get());
    EXPECT_EQ(panel.ToMode(), 3);
    // Mode 0 hides the address edit without clearing it. Only the saved message loses the address,
    // so a user who goes back to mode 3 finds it again.
    panel.cbTo->setCurrentIndex(0);
    THxMessage saved;
    saved.Type = mtFollowUp;
    panel.SaveMessage(&saved);
    EXPECT_EQ(saved.AutoTo, 0);
    EXPECT_EQ(saved.ToOverride, QString());
    panel.cbTo->setCurrentIndex(3);
    // The address comes from the edit, since `saved` was emptied by the save before.
    panel.SaveMessage(&saved);
    EXPECT_EQ(saved.ToOverride, QStringLiteral("boss@example.org"));

    // Type 7: the CC and BCC combos are disabled but saved as they show.
    const auto refused = Message(mtAnswerRefusedQstClosed);
    // Three different values, so that two modes swapped on the way would show.
    refused->AutoTo = 1;
    refused->AutoCC = 2;
    refused->AutoBCC = 3;
    panel.LoadMessage(refused.get());
    EXPECT_FALSE(panel.cbCC->isEnabled());
    panel.SaveMessage(&saved);
    EXPECT_EQ(std::vector<int>({saved.AutoTo, saved.AutoCC, saved.AutoBCC}), std::vector<int>({1, 2, 3}));

    // Without a recipient choice every mode is 0; texts lose their trailing blanks only.
    const auto launch = Message(mtQstSend);
    // A mode such a message should not carry. The panel has no row for it, and saving must drop it
    // instead of passing it on.
    launch->AutoCC = 2;
    panel.LoadMessage(launch.get());
    // "  Objet \t " has to become "  Objet": the two spaces in front may be meant, so they stay.
    panel.editSubject->setText(QStringLiteral("  Objet \t "));
    panel.memoBody->setPlainText(QStringLiteral("\tCorps\n\n"));
    panel.editCC->setText(QStringLiteral("a@b.c "));
    panel.SaveMessage(&saved);
    // `saved` was given the Followup type at the start, so these zeros come from the type the
    // panel shows.
    EXPECT_EQ(std::vector<int>({saved.AutoTo, saved.AutoCC, saved.AutoBCC}), std::vector<int>({0, 0, 0}));
    EXPECT_EQ(saved.Subject, QStringLiteral("  Objet"));
    EXPECT_EQ(saved.BodyText, QStringLiteral("\tCorps"));
    EXPECT_EQ(saved.CC, QStringLiteral("a@b.c"));
    // Both calls must accept a null message without failing.
    panel.SaveMessage(nullptr);
    panel.LoadMessage(nullptr);

    // Default recipients: BCC to the correspondents for the answer receipts only.
    for (const THxMessageType type : {mtAnswerARFirst, mtEndCampaign}) {
        panel.SetMessageType(type);
        // Puts both lists on values the defaults have to change for an answer receipt: To from 2
        // back to 0 and BCC from 0 to 1. For End campaign, BCC has to stay at 0.
        panel.cbTo->setCurrentIndex(2);
        panel.cbBCC->setCurrentIndex(0);
        panel.SetDefaultRecipients(type);
        EXPECT_EQ(panel.ToMode(), 0);
        EXPECT_EQ(panel.cbBCC->currentData().toInt(), type == mtAnswerARFirst ? 1 : 0);
    }
}

// A recipient mode the server sent that has no label shows as its number
// while its message is shown and goes back as it came unless changed.
TEST_F(MessagePanelTest, ARecipientModeWithoutALabelShowsAsItsNumberAndIsSavedAsItCame)
{
    SetLanguage(lgEnglish);
    TMessagePanel panel(nullptr);
    const auto odd = Message(mtAnswerARFirst);
    odd->AutoTo = 1;
    // 7 and -2 lie on either side of the labelled modes, so neither end of the range may be
    // clamped. Mode 1 above is a labelled one and has to keep its text.
    odd->AutoCC = 7;
    odd->AutoBCC = -2;
    panel.LoadMessage(odd.get());
    EXPECT_EQ(panel.cbCC->currentText(), QStringLiteral("7"));
    EXPECT_EQ(panel.cbBCC->currentText(), QStringLiteral("-2"));
    EXPECT_EQ(panel.cbTo->currentText(), QStringLiteral("to the respondent else to the correspondent"));
    THxMessage saved;
    saved.Type = mtAnswerARFirst;
    panel.SaveMessage(&saved);
    EXPECT_EQ(std::vector<int>({saved.AutoTo, saved.AutoCC, saved.AutoBCC}), std::vector<int>({1, 7, -2}));
    SaveWindowShot(panel, "HX_FORM_SHOTS", QStringLiteral("MessagePanel-unknown-modes.png"));
    // Changed by the user, it goes back changed.
    panel.cbCC->setCurrentIndex(panel.cbCC->findData(2));
    panel.SaveMessage(&saved);
    EXPECT_EQ(saved.AutoCC, 2);

    // The next message shown offers the labelled modes only.
    const auto plain = Message(mtAnswerARFirst);
    plain->AutoCC = 1;
    panel.LoadMessage(plain.get());
    // The additional entry goes with its message. Were it kept, the lists would grow with each odd
    // message and offer a mode that means nothing for the next one.
    EXPECT_EQ(panel.cbCC->count(), kRecipientModeCount);
    EXPECT_EQ(panel.cbBCC->count(), kRecipientModeCount);
    EXPECT_EQ(panel.cbCC->currentData().toInt(), 1);
    EXPECT_EQ(panel.cbBCC->currentData().toInt(), 0);
}

TEST_F(MessagePanelTest, LimitsAndHintsInBothLanguages)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        SetLanguage(language);
        TMessagePanel panel(nullptr);
        EXPECT_EQ(panel.editSubject->maxLength(), 512);
        EXPECT_EQ(panel.editSubject->toolTip(),
                  language == lgFrench ? QStringLiteral("Limité à 512 caractères") : QStringLiteral("Limited to 512 chars"));
        // These four hold addresses and share one limit, half of the subject's.
        for (QLineEdit* edit : {panel.editTo, panel.editCC, panel.editBCC, panel.editReplyTo}) {
            EXPECT_EQ(edit->maxLength(), 256);
            EXPECT_EQ(edit->toolTip(), language == lgFrench ? QStringLiteral("Limité à 256 caractères")
                                                            : QStringLiteral("Limited to 256 chars"));
        }
        EXPECT_EQ(panel.lblTo->text(), language == lgFrench ? QStringLiteral("A") : QStringLiteral("To"));
        EXPECT_EQ(panel.lblReplyTo->text(), language == lgFrench ? QStringLiteral("Réponses à") : QStringLiteral("ReplyTo"));
        EXPECT_EQ(panel.lblSubject->text(), language == lgFrench ? QStringLiteral("Sujet") : QStringLiteral("Subject"));
    }
}

// The measures follow the resolution the start-up row read.
TEST_F(MessagePanelTest, ThePanelScalesWithTheResolution)
{
    ForEachLanguageAndResolution([&](unsigned char, int ppi, const QString& suffix) {
        // The measures are kept for the whole class and not by each panel, so they must be
        // computed again after each change of resolution and before a panel is built.
        TMessagePanel::InitializeScale();
        QWidget window;
        auto* panel = new TMessagePanel(&window);
        // The window takes the size the panel chose, so a text found cut is cut by the panel's own
        // layout and not by the window.
        window.resize(panel->size());
        const auto message = Message(mtFollowUp);
        message->Subject = QStringLiteral("<b>Rappel</b> &amp; [[MODEL_NAME]]");
        message->BodyText = QStringLiteral("Bonjour,\n\tvotre réponse <i>manque</i>.");
        panel->LoadMessage(message.get());
        // Scales and rounds to the nearest pixel. At 120 ppi, 231 gives (27720 + 48) / 96 = 289,
        // where plain division would give 288.
        const auto s = [ppi](int v) { return (v * ppi + 48) / 96; };
        // Wider by what the recipient lists need beyond their design width.
        const int gain = panel->cbCC->width() - s(231);
        EXPECT_GE(gain, 0);
        // Only the width takes the gain. The height depends on the resolution alone.
        EXPECT_EQ(panel->size(), QSize(s(541) + gain, s(506)));
        // Each part is scaled and rounded by itself and then added, as the rows are stacked;
        // scaling the sum at once could be off by a pixel. At 96 ppi the top is 10 + 84 + 33 + 23
        // + 52 = 202.
        EXPECT_EQ(panel->memoBody->geometry(),
                  QRect(s(6), s(10) + 3 * s(28) + s(33) + s(23) + s(52), s(527) + gain, s(227)));
        EXPECT_EQ(panel->cbCC->geometry().left(), s(92));
        panel->SetMessageType(mtQstSend);
        // The same stack without the 28 of the recipient row: 122 at 96 ppi instead of 150.
        EXPECT_EQ(panel->editSubject->y(), s(10) + 3 * s(28) + s(33) + s(23) - s(28));
        // Brings the row back, since the picture and the checks below look at the recipient lists.
        panel->SetMessageType(mtFollowUp);
        SaveWindowShot(window, "HX_FORM_SHOTS", QStringLiteral("MessagePanel-%1.png").arg(suffix));
        EXPECT_EQ(CutTexts(window), "");
        // Every entry of the recipient lists whole.
        for (QComboBox* list : {panel->cbTo, panel->cbCC, panel->cbBCC})
            for (int entry = 0; entry < list->count(); ++entry) {
                // A closed combo shows one entry at a time, so each is chosen in turn; otherwise a
                // long label that is not the current one would go unnoticed.
                list->setCurrentIndex(entry);
                EXPECT_EQ(CutCombos(window).join(u'\n').toStdString(), "");
            }
    });
    // Ends the use of the measures once the last resolution is done, outside the loop that sets
    // them up.
    TMessagePanel::FinalizeScale();
}

// ---- the message dialog

TEST_F(MessagePanelTest, TheDialogRefusesBadNamesAndAMissingCustomAddressInBothLanguages)
{
    THxModel model;
    auto own = std::make_unique<THxMessage>();
    own->Assign(*Message(mtFollowUp, QStringLiteral("Relance 1")));
    // The pointer is taken before the message is moved into the model. The move hands over
    // ownership and the object stays where it is, so the pointer remains good as long as the model
    // holds it.
    const THxMessage* edited = own.get();
    model.Messages.Add(std::move(own));
    auto other = std::make_unique<THxMessage>();
    other->Assign(*Message(mtFollowUp, QStringLiteral("Relance 2")));
    model.Messages.Add(std::move(other));
    const QStringList names{"Relance 1", "Lancement"};
    const struct {
        const char* Case;
        // With a list of names, the check runs against that list; with null, against the messages
        // of the model. In English the two refusals are worded differently, which shows which
        // check spoke.
        const QStringList* Names;
        QString Name;
        int ToMode;
        QString French;
        QString English;
    } cases[] = {
        {"empty name", &names, QString(), 0, "Le nom ne peut pas être vide.", "Empty name not allowed."},
        {"name in the list, case aside", &names, "LANCEMENT", 0,
         "Il y a déjà un message nommé \"LANCEMENT\" pour ce modèle.",
         "There is already a message named \"LANCEMENT\" for this model."},
        {"name of another message of the model", nullptr, "Relance 2", 0,
         "Il y a déjà un message nommé \"Relance 2\" pour ce modèle.",
         "A message named \"Relance 2\" already exists for this model"},
        {"custom address missing", nullptr, "Relance 1", 3, "Il faut saisir adresse spécifique pour l'adresse d'envoi.",
         "You must type a custom address for mailing adress."},
    };
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        SetLanguage(language);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Case);
            m_env.Boxes->Boxes.clear();
            TfrmHxMessage form(nullptr);
            form.Prepare(edited, &model, c.Names, false, 0, nullptr, nullptr);
            form.editName->setText(c.Name);
            // Mode 3 while no address was typed: the last case has a good name, so it gets past
            // the name checks and fails here.
            form.Panel->cbTo->setCurrentIndex(c.ToMode);
            form.btnOKClick();
            EXPECT_NE(form.result(), QDialog::Accepted);
            // Exactly one box: the first failed check ends the OK, with no second complaint after
            // it. An ASSERT, since the box is read just below.
            ASSERT_EQ(Boxes().size(), 1);
            EXPECT_EQ(Boxes()[0], language == lgFrench ? c.French : c.English);
            EXPECT_EQ(m_env.Boxes->Boxes[0].Flags & MB_ICONERROR, unsigned(MB_ICONERROR)) << "error icon";
        }
    }
    // Its own name, case changed, passes the list; the model's own message is no rival.
    m_env.Boxes->Boxes.clear();
    TfrmHxMessage form(nullptr);
    form.Prepare(edited, &model, nullptr, false, 0, nullptr, nullptr);
    form.editName->setText(QStringLiteral("Relance 1"));
    form.btnOKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Boxes(), QStringList());
}

TEST_F(MessagePanelTest, ANewMessageOffersTheAllowedTypesAndAnEditOnlyItsOwn)
{
    SetLanguage(lgEnglish);
    TfrmHxMessage form(nullptr);
    // 0x71 has bits 0, 4, 5 and 6 set. Each bit allows the type of that number, which gives
    // Submission, End campaign, Followup and Reporting.
    form.Prepare(nullptr, nullptr, nullptr, false, 0x71, nullptr, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Add message"));
    EXPECT_EQ(ComboTexts(form.cbType), QStringList({"Submission", "End campaign", "Followup", "Reporting"}));
    EXPECT_TRUE(form.cbType->isEnabled());
    // The first allowed type, Submission, is chosen at the start, and it has no recipient row.
    EXPECT_FALSE(form.Panel->RecipientRowShown());
    // A user's choice of Followup shows the row and the default recipients.
    form.cbType->setCurrentIndex(2);
    form.cbTypeChange();
    EXPECT_TRUE(form.Panel->RecipientRowShown());
    EXPECT_EQ(form.Panel->cbTo->count(), 4);
    EXPECT_EQ(form.Panel->ToMode(), 0);
    // The section title and the ten variables of a follow-up. The menu was built again for the new
    // type; the one for Submission has six entries.
    EXPECT_EQ(MenuTexts(form.Panel->TextMenu()).size(), 11);
    form.editName->setText(QStringLiteral("Nouvelle relance"));
    form.btnOKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The accepted values are read from the form's working message; with no model and no message
    // given, there is nothing else they could have gone to.
    EXPECT_EQ(form.Working().Type, mtFollowUp);
    EXPECT_EQ(form.Working().Name, QStringLiteral("Nouvelle relance"));

    const auto edited = Message(mtAnswerARNext, QStringLiteral("Accusé"));
    TfrmHxMessage edit(nullptr);
    // The mask allows all eight types and has no effect here: the type of an existing message
    // cannot be changed.
    edit.Prepare(edited.get(), nullptr, nullptr, false, 0xFF, nullptr, nullptr);
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("Edit message"));
    EXPECT_EQ(ComboTexts(edit.cbType), QStringList({"Next answers"}));
    EXPECT_FALSE(edit.cbType->isEnabled());
    EXPECT_EQ(edit.editName->text(), QStringLiteral("Accusé"));
}

TEST_F(MessagePanelTest, AReadOnlyDialogHasNoCancelNoMenusAndClosesWithoutChecks)
{
    SetLanguage(lgFrench);
    const auto edited = Message(mtFollowUp);
    // Custom address mode with no address, and below an empty name: two reasons for an editable
    // form to refuse OK. Accepted without a box proves that the checks are skipped.
    edited->AutoTo = 3;
    TfrmHxMessage form(nullptr);
    form.Prepare(edited.get(), nullptr, nullptr, true, 0, nullptr, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Message"));
    // isHidden rather than isVisible, because the form is never shown here and its children would
    // count as not visible anyway.
    EXPECT_TRUE(form.btnCancel->isHidden());
    EXPECT_TRUE(form.editName->isReadOnly());
    EXPECT_TRUE(form.Panel->memoBody->isReadOnly());
    // A combo box has no read-only state, so it is disabled instead.
    EXPECT_FALSE(form.Panel->cbTo->isEnabled());
    EXPECT_EQ(form.Panel->TextMenu(), nullptr);
    form.editName->setText(QString());
    form.btnOKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Boxes(), QStringList());
}

TEST_F(MessagePanelTest, TheModelsRootCompartmentGivesTheRootAxes)
{
    SetLanguage(lgEnglish);
    THxModel model;
    auto root = std::make_unique<THxCompartment>();
    root->Axes = QStringList{"REGION", "AGENCY"};
    model.Compartments.Add(std::move(root));
    const QStringList kernel{"AGENCY", "SITE"};
    TfrmHxMessage form(nullptr);
    // The mask has the Followup bit alone. The null before the kernel columns means that no root
    // axes are given, so the dialog takes them from the model's compartment.
    form.Prepare(nullptr, &model, nullptr, false, 1u << mtFollowUp, nullptr, &kernel);
    // "AGENCY" is already listed under root, so only "SITE" is left in the kernel section.
    EXPECT_EQ(MenuTexts(form.Panel->AddressMenu()),
              QStringList({"--Root--", "REGION", "AGENCY", "--Kernel--", "SITE"}));
    // Given axes win over the model's.
    const QStringList given{"SITE"};
    // The same form is prepared again, so its menus must be replaced and not added to. With "SITE"
    // under root, it is now "AGENCY" that stays under kernel.
    form.Prepare(nullptr, &model, nullptr, false, 1u << mtFollowUp, &given, &kernel);
    EXPECT_EQ(MenuTexts(form.Panel->AddressMenu()), QStringList({"--Root--", "SITE", "--Kernel--", "AGENCY"}));
    // A file chosen in the model editor and not saved: the root axes may be stale.
    model.FileReplaced = true;
    // The axes are still in the model but are no longer listed, so the kernel section gets
    // "AGENCY" back.
    form.Prepare(nullptr, &model, nullptr, false, 1u << mtFollowUp, nullptr, &kernel);
    EXPECT_EQ(MenuTexts(form.Panel->AddressMenu()),
              QStringList({"--Root--", "(model has changed)", "--Kernel--", "AGENCY", "SITE"}));
}

// ---- the message list of the model editors

class MessageListTest : public MessagePanelTest {
protected:
    THxMessage* AddToModel(THxMessageType type, const QString& name)
    {
        auto message = std::make_unique<THxMessage>();
        message->Assign(*Message(type, name));
        // Markup in the subject lets the tests see that the list shows it as plain characters.
        message->Subject = QStringLiteral("<b>%1</b>").arg(name);
        // Taken before the move, after which `message` is null. The model owns the object, and the
        // pointer is good until the model drops it.
        THxMessage* added = message.get();
        m_model.Messages.Add(std::move(message));
        return added;
    }
    // The edit and delete commands act on the current item, so a test has to select the row before
    // it calls them.
    void Select(TListViewMessages& list, int row) { list.setCurrentItem(list.topLevelItem(row)); }
    THxModel m_model;
};

TEST_F(MessageListTest, AQuestionnaireModelsNewMessagesAreNarrowedToItsFourTypes)
{
    SetLanguage(lgEnglish);
    AddToModel(mtQstSend, QStringLiteral("Lancement"));
    const struct {
        std::int32_t ModelType;
        // One bit for each type, as in the dialog. 0x23 allows types 0, 1 and 5, and First answer
        // falls away for a campaign model. 0x43 allows 0, 1 and 6, and the other model type keeps
        // all three, so the narrowing applies to the campaign type alone.
        unsigned Allowed;
        QStringList Offered;
    } cases[] = {
        {hxmtCampaign, 0xFF, {"Submission", "End campaign", "Followup", "Reporting"}},
        {hxmtCampaign, 0x23, {"Submission", "Followup"}},
        {hxmtRestitution, 0x43, {"Submission", "First answer", "Reporting"}},
    };
    for (const auto& c : cases) {
        m_model.Type = c.ModelType;
        TListViewMessages list(nullptr);
        list.LoadModelMessages(nullptr, &m_model, c.Allowed, 4);
        QStringList offered;
        OnNextModal([&](QDialog& dialog) {
            auto& form = static_cast<TfrmHxMessage&>(dialog);
            offered = ComboTexts(form.cbType);
        });
        list.AddMessageExecute();
        EXPECT_EQ(offered, c.Offered);
        // The handler only reads the combo and never presses OK, so the model must still hold its
        // single message.
        EXPECT_EQ(m_model.Messages.Count(), 1);
    }
}

TEST_F(MessageListTest, AddEditAndDeleteChangeTheModelOnly)
{
    SetLanguage(lgEnglish);
    m_model.Type = hxmtCampaign;
    AddToModel(mtQstSend, QStringLiteral("Lancement"));
    AddToModel(mtFollowUp, QStringLiteral("Relance"));
    TListViewMessages list(nullptr);
    list.LoadModelMessages(nullptr, &m_model, 0xFF, 4);
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(list.headerItem()->text(0), QStringLiteral("Name"));
    EXPECT_EQ(list.headerItem()->text(2), QStringLiteral("Subject"));
    EXPECT_EQ(list.topLevelItem(1)->text(1), QStringLiteral("Followup"));
    EXPECT_EQ(list.topLevelItem(1)->text(2), QStringLiteral("<b>Relance</b>"));

    // Add a second follow-up through the real dialog.
    OnNextModal([](QDialog& dialog) {
        auto& form = static_cast<TfrmHxMessage&>(dialog);
        // Index 2 among the four types left for a campaign model: Submission, End campaign,
        // Followup, Reporting.
        form.cbType->setCurrentIndex(2);
        form.cbTypeChange();
        form.editName->setText(QStringLiteral("Relance 2"));
        form.Panel->editSubject->setText(QStringLiteral("Second"));
        form.btnOKClick();
    });
    list.AddMessageExecute();
    ASSERT_EQ(m_model.Messages.Count(), 3);
    EXPECT_EQ(m_model.Messages.GetItem(2)->Name, QStringLiteral("Relance 2"));
    // The new message becomes the current row, so an edit or a delete that follows applies to it.
    EXPECT_EQ(list.currentItem(), list.topLevelItem(2));
    EXPECT_EQ(list.topLevelItem(2)->text(2), QStringLiteral("Second"));

    // A name the model holds is refused; the dialog stays until Cancel.
    OnNextModal([&](QDialog& dialog) {
        auto& form = static_cast<TfrmHxMessage&>(dialog);
        form.editName->setText(QStringLiteral("Lancement"));
        form.btnOKClick();
        // The handler ends with the form still open, which counts as a cancel: the name in the
        // model has to be the old one afterwards.
        EXPECT_TRUE(form.isVisible());
    });
    Select(list, 2);
    list.EditMessageExecute();
    EXPECT_EQ(m_model.Messages.GetItem(2)->Name, QStringLiteral("Relance 2"));
    EXPECT_EQ(Boxes(), QStringList({"A message named \"Lancement\" already exists for this model"}));
    m_env.Boxes->Boxes.clear();

    // The only Submission stays; one of two follow-ups goes at once.
    Select(list, 0);
    list.DeleteMessageExecute();
    EXPECT_EQ(Boxes(), QStringList({"Unable to delete the only message of type \"Submission\""}));
    EXPECT_EQ(m_model.Messages.Count(), 3);
    // The list was built in English. The refusal must use the language in force when the command
    // runs, for the sentence as well as for the type's name in it.
    SetLanguage(lgFrench);
    m_env.Boxes->Boxes.clear();
    list.DeleteMessageExecute();
    EXPECT_EQ(Boxes(), QStringList({"Impossible de supprimer l'unique message de type \"Lancement\""}));
    Select(list, 1);
    // Two follow-ups are left, so deleting one does not take away the last of its type, and
    // neither a refusal nor a question stops it.
    list.DeleteMessageExecute();
    EXPECT_EQ(m_model.Messages.Count(), 2);
    EXPECT_EQ(list.topLevelItemCount(), 2);
    // "Relance 2" moves up from row 2 to row 1, in the model and in the list alike. If the two
    // orders differed, a later command would act on the wrong message.
    EXPECT_EQ(m_model.Messages.GetItem(1)->Name, QStringLiteral("Relance 2"));
    EXPECT_EQ(list.topLevelItem(1)->text(0), QStringLiteral("Relance 2"));
}

// The action editors hand their kernel columns through the list's
// interface: the message dialog's menu offers them.
TEST_F(MessageListTest, KernelColumnsHandedThroughTheInterfaceReachTheDialogsMenu)
{
    SetLanguage(lgEnglish);
    m_model.Type = hxmtCampaign;
    AddToModel(mtFollowUp, QStringLiteral("Relance"));
    TListViewMessages list(nullptr);
    list.LoadModelMessages(nullptr, &m_model, 0xFF, 4);
    // Used through the interface because the callers outside this folder know the list only that
    // way.
    IMessageListView& view = list;
    // A function is handed over and not a list of names, so the columns can be asked for when they
    // are needed.
    view.SetKernelColumnsSource([] { return QStringList{QStringLiteral("REGION")}; });
    QStringList offered;
    OnNextModal([&](QDialog& dialog) {
        auto& form = static_cast<TfrmHxMessage&>(dialog);
        for (const QAction* action : form.Panel->TextMenu()->actions())
            offered << action->text();
        // Closes the dialog without saving; only the menu matters here.
        form.reject();
    });
    Select(list, 0);
    list.EditMessageExecute();
    EXPECT_TRUE(offered.contains(QStringLiteral("REGION"))) << offered.join(u'|').toStdString();
}

} // namespace

namespace {

// Line breaks as a Windows server writes them stay as they came when the
// body is shown and saved untouched.
TEST_F(MessagePanelTest, ABodyWithCarriageReturnsIsSavedAsItCame)
{
    TMessagePanel panel(nullptr);
    const auto message = Message(mtQstSend);
    // Mixes "\r\n", an empty line and a lone "\r". The edit shows them all as plain line ends, so
    // the original text cannot be rebuilt from what it shows.
    message->BodyText = QStringLiteral("Bonjour\u00a0:\r\n\r\n\tligne\r\nfin\rseule");
    panel.LoadMessage(message.get());
    THxMessage saved;
    panel.SaveMessage(&saved);
    // With nothing typed, the body has to go back exactly as it came, the lone "\r" included.
    EXPECT_EQ(saved.BodyText.toUtf8(), message->BodyText.toUtf8());
    // Typed into, it keeps the "\r\n" line breaks it came with.
    panel.memoBody->moveCursor(QTextCursor::End);
    panel.memoBody->insertPlainText(QStringLiteral("\najout"));
    panel.SaveMessage(&saved);
    // Once the text was changed it is written out from the edit, with one kind of break
    // throughout. The lone "\r" before "seule" becomes "\r\n", and so does the "\n" just typed.
    EXPECT_EQ(saved.BodyText.toUtf8(),
              QStringLiteral("Bonjour\u00a0:\r\n\r\n\tligne\r\nfin\r\nseule\r\najout").toUtf8());
    // A body of "\n" line breaks stays so.
    message->BodyText = QStringLiteral("a\nb");
    panel.LoadMessage(message.get());
    panel.memoBody->moveCursor(QTextCursor::End);
    panel.memoBody->insertPlainText(QStringLiteral("\nc"));
    panel.SaveMessage(&saved);
    // The kind of break follows the body loaded last; nothing may remain from the "\r\n" message
    // shown before it in the same panel.
    EXPECT_EQ(saved.BodyText, QStringLiteral("a\nb\nc"));
}

// Pictures of the message dialog (Submission, Followup) and of the default
// messages in both languages, and nothing of theirs cut or outside.
TEST_F(MessagePanelTest, TheDialogsInBothLanguages)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        SetLanguage(language);
        const QString suffix = language == lgFrench ? QStringLiteral("fr") : QStringLiteral("en");
        THxModel model;
        auto root = std::make_unique<THxCompartment>();
        // Gives the dialog root columns, so its menus are built with a root section as for a real
        // model.
        root->Axes = QStringList{"REGION", "AGENCE"};
        model.Compartments.Add(std::move(root));
        for (const THxMessageType type : {mtQstSend, mtFollowUp}) {
            const auto message = Message(type, type == mtQstSend ? QStringLiteral("Lancement budget")
                                                                  : QStringLiteral("Relance <b>budget</b>"));
            message->Subject = QStringLiteral("Rappel : [[MODEL_NAME]] & <i>co</i>");
            message->BodyText = QStringLiteral("Bonjour,\n\n\tMerci de répondre : [[PUBLISH_URL]]\n<b>x</b> &amp;");
            message->CC = QStringLiteral("controle@demo.localhost");
            // Set for both types. A submission has no recipient row, so there the custom address
            // must not appear or take up room.
            message->AutoTo = 3;
            message->ToOverride = QStringLiteral("chef@demo.localhost");
            TfrmHxMessage form(nullptr);
            form.Prepare(message.get(), &model, nullptr, false, 0, nullptr, nullptr);
            EXPECT_EQ(UnreadableTexts(form), "");
            // A label that guesses its format would turn the markup in these names and subjects
            // into bold or italic text. None may be in rich text mode.
            EXPECT_EQ(RichTextLabels(form), QStringList());
            SaveWindowShot(form, "HX_FORM_SHOTS",
                           QStringLiteral("frmHxMessage-%1-%2.png").arg(type == mtQstSend ? "submission" : "followup", suffix));
        }
    }
}

} // namespace
