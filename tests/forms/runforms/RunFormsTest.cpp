// The closing and follow-up run forms over actions made in memory: what
// they show, what OK writes into the action, what they refuse, and the
// message view through the message editor's slot.
#include "../support/FormTestSupport.h"
#include "../support/WindowShots.h"

#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/runforms/RunForms.h"
#include "hxclient/actions/HxActionCloseCamp.h"
#include "hxclient/actions/HxActionRelance.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <ostream>

// Stays in the global namespace, outside the anonymous one below: GoogleTest finds PrintTo by
// argument-dependent lookup in the namespace of QString. Without it a failed comparison would not
// show the text as a quoted string.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Messages in the order a prepare reply may give them.
template <typename Action>
std::unique_ptr<Action> MakeAction(const QStringList& names = {QStringLiteral("Zeta"), QStringLiteral("alpha"),
                                                               QStringLiteral("Beta")})
{
    auto action = std::make_unique<Action>(77);
    action->SetMetadata(nullptr);
    // The numbers run 10, 11, 12 in the order given, so by default Zeta is 10, alpha 11 and Beta
    // 12. Neither the numbering nor the insertion order matches the order by name, which lets the
    // tests tell a sorted list from an untouched one.
    qint64 id = 10;
    for (const QString& name : names) {
        auto message = std::make_unique<THxMessage>(id++);
        message->Name = name;
        message->BodyText = QStringLiteral("corps ") + name;
        action->Messages.Add(std::move(message));
    }
    // The two lists hold different values, so the message view test would notice if the form
    // swapped them on the way to the editor.
    action->RootAxes = QStringList{QStringLiteral("ENTITE"), QStringLiteral("REGION")};
    action->KernelCols = QStringList{QStringLiteral("EMAIL")};
    return action;
}

// Reads the entries by rising index, so a comparison with its result checks their order as well as
// their content.
QStringList Items(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}


class RunFormsTest : public ::testing::Test {
protected:
    // Built anew for each test and destroyed after the test body. The forms are locals of the
    // bodies, so they are gone before its destructor takes the presenters, the program module and
    // the languages away.
    TFormTestEnvironment m_env{lgFrench};
};

TEST_F(RunFormsTest, MessagesAreSortedByNameAndTheFirstIsPreselected)
{
    // The order ignores case: comparing plain character codes would put the capitals first and
    // give Beta, Zeta, alpha.
    const QStringList sorted{QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("Zeta")};
    auto close = MakeAction<THxActionCloseCamp>();
    TfrmHxActionCloseCampExec closeForm(nullptr, nullptr);
    closeForm.Prepare(close.get());
    EXPECT_EQ(Items(*closeForm.cbMessages), sorted);
    // An ASSERT, as the next line dereferences the pointer; an EXPECT would go on and crash on
    // null.
    ASSERT_NE(closeForm.SelectedMessage(), nullptr);
    EXPECT_EQ(closeForm.SelectedMessage()->Name, QStringLiteral("alpha"));

    auto reminder = MakeAction<THxActionRelance>({QStringLiteral("<b>gras</b>"), QStringLiteral("Relance")});
    TfrmHxActionRelanceExec reminderForm(nullptr, nullptr);
    reminderForm.Prepare(reminder.get(), false);
    // A name that looks like markup is a name.
    EXPECT_EQ(Items(*reminderForm.cbMessages), (QStringList{QStringLiteral("<b>gras</b>"), QStringLiteral("Relance")}));
    // RichTextLabels reports each label whose format is not Qt::PlainText, Qt's default AutoText
    // included. The form's labels must therefore set the plain format explicitly, even where their
    // present text holds no markup.
    EXPECT_TRUE(RichTextLabels(reminderForm).isEmpty()) << RichTextLabels(reminderForm).join(u',').toStdString();
}

TEST_F(RunFormsTest, ClosingFormTicksFromTheConfigurationAndTheSendBoxGovernsTheAttachments)
{
    const struct {
        bool Send, Qst, Pdf, Histo;
    } cases[] = {{true, true, false, true}, {true, false, true, false}, {false, true, true, true}};
    for (const auto& c : cases) {
        // Packs the four flags into one decimal number for the failure message: the first row
        // shows as 1101, the second as 1010 and the third, with Send off, as 111.
        SCOPED_TRACE(c.Send * 1000 + c.Qst * 100 + c.Pdf * 10 + c.Histo);
        auto action = MakeAction<THxActionCloseCamp>();
        THxActionCloseCampConfig& config = action->CloseConfig();
        config.DoSendMessage = c.Send;
        config.AttachQst = c.Qst;
        config.AttachPDF = c.Pdf;
        config.AttachHisto = c.Histo;
        TfrmHxActionCloseCampExec form(nullptr, nullptr);
        form.Prepare(action.get());
        EXPECT_EQ(form.cbDoSendMessage->isChecked(), c.Send);
        // Without the message the attachments go too.
        for (const auto& [box, ticked] : {std::pair{form.cbAttachQst, c.Qst}, std::pair{form.cbAttachPDF, c.Pdf},
                                          std::pair{form.cbAttachHisto, c.Histo}}) {
            EXPECT_EQ(box->isEnabled(), c.Send);
            // The third row is the telling one: the configuration asks for all three attachments,
            // yet Send is false, so every box must come up unticked.
            EXPECT_EQ(box->isChecked(), c.Send && ticked);
        }
    }
    // Unticking unticks and disables; ticking again enables them unticked.
    auto action = MakeAction<THxActionCloseCamp>();
    action->CloseConfig().DoSendMessage = true;
    action->CloseConfig().AttachQst = true;
    action->CloseConfig().AttachHisto = true;
    TfrmHxActionCloseCampExec form(nullptr, nullptr);
    form.Prepare(action.get());
    // click() acts as the user would and emits clicked as well as toggled, while setChecked()
    // emits only toggled. The box starts ticked from the configuration, so this first click
    // unticks it.
    form.cbDoSendMessage->click();
    for (QCheckBox* box : {form.cbAttachQst, form.cbAttachPDF, form.cbAttachHisto}) {
        EXPECT_FALSE(box->isEnabled());
        EXPECT_FALSE(box->isChecked());
    }
    form.cbDoSendMessage->click();
    for (QCheckBox* box : {form.cbAttachQst, form.cbAttachPDF, form.cbAttachHisto}) {
        EXPECT_TRUE(box->isEnabled());
        // The configuration still holds true for AttachQst and AttachHisto here, so this shows
        // that ticking the send box again does not bring the configured values back.
        EXPECT_FALSE(box->isChecked());
    }
    // OK writes the boxes and the chosen message into the action.
    form.cbAttachPDF->setChecked(true);
    // Index 2 is Zeta in the sorted list but Beta in the action's own order, so the check on the
    // name below fails if the form uses the combo index directly on the action's messages.
    form.cbMessages->setCurrentIndex(2);
    form.btnOKClick();
    // A new QDialog has the result Rejected, so Accepted can only come from the OK handler.
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(action->CloseConfig().DoSendMessage);
    EXPECT_FALSE(action->CloseConfig().AttachQst);
    EXPECT_TRUE(action->CloseConfig().AttachPDF);
    EXPECT_FALSE(action->CloseConfig().AttachHisto);
    ASSERT_NE(action->Message, nullptr);
    EXPECT_EQ(action->Message->Name, QStringLiteral("Zeta"));
}

// Each row sets the form, presses OK and compares the outcome. Box is the text of the refusal
// expected, or null where no message box may appear; AutoSelect is looked at only in rows that are
// accepted.
TEST_F(RunFormsTest, ReminderOkWritesTheSelectionModeOrRefuses)
{
    const struct {
        const char* Name;
        bool FromAnswers;
        bool Auto;
        bool NoAnswers, Pending, Invalidated;
        bool Accepted;
        const char* Box;
        bool AutoSelect;
    } cases[] = {
        {"automatic, two criteria", false, true, true, false, true, true, nullptr, true},
        {"automatic, no criterion", false, true, false, false, false, false,
         "Il faut sélectionner des entités à relancer.", false},
        {"from the answers window", true, false, true, true, true, true, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto action = MakeAction<THxActionRelance>();
        action->RelanceConfig().AttachHisto = true;
        TfrmHxActionRelanceExec form(nullptr, nullptr);
        form.Prepare(action.get(), c.FromAnswers);
        EXPECT_TRUE(form.cbAttachHisto->isChecked());
        EXPECT_FALSE(form.cbAttachQst->isChecked());
        // The answers row leaves the radio buttons as Prepare set them, since that choice is not
        // open to the user there.
        if (c.Auto)
            form.rbtnAuto->setChecked(true);
        // setChecked() works on disabled boxes too, so the answers row can tick all three criteria
        // and then prove that OK ignores them.
        form.cbNoAnswers->setChecked(c.NoAnswers);
        form.cbPending->setChecked(c.Pending);
        form.cbInvalidated->setChecked(c.Invalidated);
        form.cbAttachPDF->setChecked(true);
        // The recorder is shared by all rows; without this the refusal recorded in the second row
        // would still be there when the third expects none.
        m_env.Boxes->Boxes.clear();
        form.btnOKClick();
        // A refused form keeps the Rejected it started with, which alone would not tell a refusal
        // from a handler that did nothing. The box text on the next line makes the difference.
        EXPECT_EQ(form.result() == QDialog::Accepted, c.Accepted);
        EXPECT_EQ(m_env.Boxes->Texts(), c.Box ? QStringList{QString::fromUtf8(c.Box)} : QStringList());
        if (!c.Accepted)
            continue;
        EXPECT_EQ(action->AutoSelect, c.AutoSelect);
        // The criteria count only in automatic mode.
        EXPECT_EQ(action->AutoSelectNoAnswers, c.AutoSelect && c.NoAnswers);
        EXPECT_EQ(action->AutoSelectPending, c.AutoSelect && c.Pending);
        EXPECT_EQ(action->AutoSelectInvalidated, c.AutoSelect && c.Invalidated);
        EXPECT_TRUE(action->RelanceConfig().AttachPDF);
        EXPECT_TRUE(action->RelanceConfig().AttachHisto);
        ASSERT_NE(action->Message, nullptr);
        // No row touches the combo, so this is the preselected first name, written by OK without
        // any choice by the user.
        EXPECT_EQ(action->Message->Name, QStringLiteral("alpha"));
    }
}

TEST_F(RunFormsTest, FromTheAnswersWindowTheEntitySelectionIsGone)
{
    auto action = MakeAction<THxActionRelance>();
    TfrmHxActionRelanceExec full(nullptr, nullptr);
    full.Prepare(action.get(), false);
    EXPECT_TRUE(full.rbtnAuto->isChecked());
    EXPECT_TRUE(full.cbNoAnswers->isEnabled());
    // Checking one radio button unchecks the other, and the criteria must follow that change at
    // once, before OK.
    full.rbtnManual->setChecked(true);
    EXPECT_FALSE(full.cbNoAnswers->isEnabled());

    TfrmHxActionRelanceExec cut(nullptr, nullptr);
    cut.Prepare(action.get(), true);
    EXPECT_TRUE(cut.rbtnManual->isChecked());
    EXPECT_FALSE(cut.rbtnManual->isEnabled());
    EXPECT_FALSE(cut.rbtnAuto->isEnabled());
    // The panel must end exactly where bvl starts, so what lies from there down is cut off. The
    // form shrinks with it, hence the comparison with the full form next.
    EXPECT_EQ(cut.pnl->height(), cut.bvl->y());
    EXPECT_LT(cut.height(), full.height());
    // Adds the panel's offset to that of the combo to bring it into the form's coordinates, then
    // checks that the button moved up with the cut without landing above the message choice.
    EXPECT_GT(cut.btnOK->y(), cut.pnl->y() + cut.cbMessages->y());
}

TEST_F(RunFormsTest, TextsFollowTheLanguage)
{
    const struct {
        unsigned char Language;
        QStringList Closing;
        QStringList Reminder;
    } cases[] = {
        {lgFrench,
         {"Paramètres de la fermeture", "Envoyer le message de fermeture",
          "Joindre la dernière réponse (ou le questionnaire envoyé)", "Joindre la dernière réponse en PDF",
          "Joindre l'historique des réponses", "Message", "OK", "Annuler"},
         {"Paramètres de la relance", "Relancer les entités : ", "Sélectionner manuellement les entités à relancer",
          "Sans réponse", "En attente de validation", "Invalidées"}},
        {lgEnglish,
         {"Closing parameters", "Send the closing message", "Attach the last answer (or the last questionnaire sent)",
          "Attach the last answer as a PDF file", "Attach answers log", "Message", "OK", "Cancel"},
         {"Follow-up parameters", "Send entities follow-up: ", "Manually select the entities to send a follow-up",
          "Without answer", "Waiting for validation", "Invalidated"}},
    };
    for (const auto& c : cases) {
        // Replaces the languages, presenters and program module that m_env installed, and its
        // destructor clears them instead of restoring those of m_env. Forms must therefore be made
        // inside the loop, after this line; one made after the loop would find none of them.
        TFormTestEnvironment env(c.Language);
        auto close = MakeAction<THxActionCloseCamp>();
        close->CloseConfig().DoSendMessage = true;
        TfrmHxActionCloseCampExec closing(nullptr, nullptr);
        closing.Prepare(close.get());
        // The texts are listed in the order of the Closing column, title first. The extra
        // parentheses keep the commas inside the braces from splitting the macro's arguments.
        EXPECT_EQ((QStringList{closing.windowTitle(), closing.cbDoSendMessage->text(), closing.cbAttachQst->text(),
                               closing.cbAttachPDF->text(), closing.cbAttachHisto->text(), closing.lblMessage->text(),
                               closing.btnOK->text(), closing.btnCancel->text()}),
                  c.Closing);
        auto relance = MakeAction<THxActionRelance>();
        TfrmHxActionRelanceExec reminder(nullptr, nullptr);
        reminder.Prepare(relance.get(), false);
        EXPECT_EQ((QStringList{reminder.windowTitle(), reminder.rbtnAuto->text(), reminder.rbtnManual->text(),
                               reminder.cbNoAnswers->text(), reminder.cbPending->text(), reminder.cbInvalidated->text()}),
                  c.Reminder);
        // Keeps the pictures of the two passes apart, so the English ones do not overwrite the
        // French.
        const QString suffix = c.Language == lgFrench ? QStringLiteral("fr") : QStringLiteral("en");
        SaveWindowShot(closing, "HX_RUNFORM_SHOTS", QStringLiteral("closing-%1.png").arg(suffix));
        SaveWindowShot(reminder, "HX_RUNFORM_SHOTS", QStringLiteral("reminder-%1.png").arg(suffix));
        // Made for its picture only: no text of this shortened form is compared.
        TfrmHxActionRelanceExec fromAnswers(nullptr, nullptr);
        fromAnswers.Prepare(relance.get(), true);
        SaveWindowShot(fromAnswers, "HX_RUNFORM_SHOTS", QStringLiteral("reminder-from-answers-%1.png").arg(suffix));
    }
}

// Stands in for the message editor: keeps what the request carried, changes the subject and
// returns the Result set beforehand. It writes the subject even when Result is Rejected, so the
// form itself has to keep a cancelled edit out of the action.
class TScriptedEditor : public IMessageEditorDialog {
public:
    int Execute(QWidget*, const TMessageEditRequest& request, THxMessage& edited) override
    {
        // Copies the values instead of keeping the request's pointers, so the test can read them
        // after the call has returned. A null pointer becomes an empty value and shows up as a
        // failed comparison, not a crash.
        Seen = request.Message ? request.Message->Name : QString();
        Axes = request.Axes ? *request.Axes : QStringList();
        KernelCols = request.KernelCols ? *request.KernelCols : QStringList();
        edited.Subject = QStringLiteral("Sujet ajusté");
        return Result;
    }
    int Result = QDialog::Accepted;
    QString Seen;
    QStringList Axes;
    QStringList KernelCols;
};

TEST_F(RunFormsTest, TheMessageViewAdjustsTheSelectedMessageOnlyOnOk)
{
    for (const int result : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        auto editor = std::make_shared<TScriptedEditor>();
        editor->Result = result;
        auto dialogs = std::make_shared<TCampaignDialogs>();
        dialogs->MessageEditor = editor;
        auto action = MakeAction<THxActionCloseCamp>();
        TfrmHxActionCloseCampExec form(nullptr, dialogs);
        form.Prepare(action.get());
        // Beta is second in the sorted list but last in the action, so the editor sees the right
        // message only if the form goes by the entry selected.
        form.cbMessages->setCurrentIndex(1);
        form.sbtnViewMessageClick();
        EXPECT_EQ(editor->Seen, QStringLiteral("Beta"));
        EXPECT_EQ(editor->Axes, action->RootAxes);
        EXPECT_EQ(editor->KernelCols, action->KernelCols);
        // Fetched after the editor has closed, so the checks read the message as the form holds it
        // now.
        const THxMessage* beta = form.SelectedMessage();
        ASSERT_NE(beta, nullptr);
        // After Rejected the subject must still be empty, although the editor filled it in; after
        // Accepted it must have arrived. The body stays the same both times, as the editor never
        // touches it.
        EXPECT_EQ(beta->Subject, result == QDialog::Accepted ? QStringLiteral("Sujet ajusté") : QString());
        EXPECT_EQ(beta->BodyText, QStringLiteral("corps Beta"));
    }
    // No editor given: a clear error rather than nothing.
    auto action = MakeAction<THxActionCloseCamp>();
    TfrmHxActionCloseCampExec form(nullptr, std::make_shared<TCampaignDialogs>());
    form.Prepare(action.get());
    // The slot is called directly, so the exception travels straight up to the macro and not
    // through Qt's signal delivery.
    EXPECT_THROW(form.sbtnViewMessageClick(), EDialogUnavailable);
}

} // namespace
