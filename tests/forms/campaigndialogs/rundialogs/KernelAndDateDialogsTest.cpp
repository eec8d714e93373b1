// The run dialogs before an action runs: the kernel values of a launch, a
// report or a restitution as the fake server prepares them, the recent
// forwarding addresses, and the statement date of an integration. The
// dialogs are driven without their modal loop: prepared, changed, then OK.
#include "RunDialogsFixture.h"

#include "../../support/KeyPresses.h"

#include "common/base/Clock.h"
#include "common/base/FormatSettings.h"
#include "common/settings/ApplicationModule.h"
#include "common/settings/OmbModule.h"
#include "forms/campaigndialogs/rundialogs/SelectDateArrete.h"
#include "forms/campaigndialogs/rundialogs/SelectKernelValues.h"
#include "hxclient/actions/HxActionIntCamp.h"
#include "hxclient/actions/HxActionLctCamp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTableWidget>
#include <QToolButton>

namespace {

using namespace rundialogs;

constexpr qint64 kReportAction = 303;
constexpr qint64 kIntegrationAction = 302;

// Every test here works on the same pair: an action filled by Prepared() and a dialog from
// Dialog() bound to it by Prepare(). The action must outlive the dialog's use of it, since OK
// writes the choices back into the action.
class KernelValuesTest : public RunDialogsTest {
protected:
    // m_editor has its initializer at the member, which runs before this body, so the pointer
    // handed over is already set.
    KernelValuesTest() { m_dialogs->MessageEditor = m_editor; }

    // The action `id` as PrepareAction leaves it.
    std::unique_ptr<THxAction> Prepared(qint64 id, std::uint8_t type)
    {
        // `type` picks the class the factory creates: the tests pass 0 with the launch id and 2
        // with the report id.
        std::unique_ptr<THxAction> action = StandardActionFactory().FindClass(type)->Create(id);
        THxCommandPrepareAction prepare;
        // The command only borrows the action; the unique_ptr keeps ownership and returns it to
        // the test.
        prepare.Action = action.get();
        prepare.Execute(m_session.get(), true);
        // EXPECT rather than ASSERT, as a fatal assertion can't be used in a function that returns
        // a value. A failed prepare is recorded with its error text and the test goes on.
        EXPECT_TRUE(prepare.Succeeded()) << prepare.GetErrorText().toStdString();
        action->LoadPrepareReply(prepare.GetResponseText());
        return action;
    }
    THxActionWithKernel* Kernel(const std::unique_ptr<THxAction>& action)
    {
        // Gives null for an action that has no kernel. The pointer is borrowed and valid only as
        // long as the unique_ptr passed in.
        return dynamic_cast<THxActionWithKernel*>(action.get());
    }
    std::unique_ptr<TfrmHxSelectKernelValues> Dialog()
    {
        return std::make_unique<TfrmHxSelectKernelValues>(&m_owner, m_dialogs);
    }
    // The texts of the message boxes raised so far, in order. They pile up until a test clears
    // m_env.Boxes->Boxes, so a comparison with an exact list also proves that no further box came
    // up.
    QStringList Errors() const { return m_env.Boxes->Texts(); }

    // Shared with m_dialogs, so a test can set what the double writes and afterwards read what the
    // dialog passed to it.
    std::shared_ptr<TMessageEditorDouble> m_editor = std::make_shared<TMessageEditorDouble>();
};

TEST_F(KernelValuesTest, ALaunchOffersItsEntitiesAndWritesTheChoicesOnOk)
{
    auto action = Prepared(kLaunchAction, 0);
    THxActionWithKernel* launch = Kernel(action);
    // Two entities at least: row 1 is deselected below, and the plural status text differs from
    // the one for a single entity.
    ASSERT_GT(launch->Kernel->Count(), 1);
    auto dialog = Dialog();
    ASSERT_TRUE(dialog->Prepare(launch));
    THxSelectValuesListGrid& grid = dialog->ValuesGrid();
    EXPECT_EQ(grid.Grid()->rowCount(), launch->Kernel->Count());
    // One leading column, one for each value of the first entity, and the forwarding column where
    // there is one. With two values and forwarding that makes 1 + 2 + 1 = 4. A negative
    // ForwardingColumn() means there is none.
    EXPECT_EQ(grid.Grid()->columnCount(), 1 + launch->Kernel->GetItem(0)->Count() + (grid.ForwardingColumn() >= 0 ? 1 : 0));
    EXPECT_TRUE(dialog->PreviewBox()->isChecked());
    EXPECT_FALSE(dialog->DiagnosticBox()->isHidden());
    EXPECT_EQ(dialog->StatusText(), QStringLiteral("no entity selected"));

    grid.SetChecked(0, true);
    EXPECT_EQ(dialog->StatusText(), QStringLiteral("one entity selected"));
    dialog->SelectAll(true);
    EXPECT_EQ(dialog->StatusText(), QStringLiteral("%1 entities selected").arg(launch->Kernel->Count()));
    // Leaving out one row in the middle of a full selection shows that each row's mark reaches its
    // own entity: the loop at the end expects Selected for every row but 1.
    grid.SetChecked(1, false);
    dialog->DateEdit()->setDate(QDate(2026, 12, 31));
    // The OK handler is called directly; without a modal loop the outcome is read from result().
    dialog->btnOKClick();
    EXPECT_EQ(Errors(), QStringList());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(launch->DateArrete, EncodeDate(2026, 12, 31));
    EXPECT_NE(launch->Message, nullptr);
    EXPECT_TRUE(launch->Preview);
    EXPECT_FALSE(launch->DiagMode);
    for (int row = 0; row < launch->Kernel->Count(); ++row)
        EXPECT_EQ(launch->Kernel->GetItem(row)->Selected, row != 1) << row;
}

TEST_F(KernelValuesTest, ARefusalForEachMissingChoiceInBothLanguages)
{
    // Each case takes a dialog that is otherwise complete and spoils one choice, so the single box
    // expected afterwards can only come from that choice. The editor's minimum date counts as no
    // date chosen.
    const struct {
        const char* Name;
        std::function<void(TfrmHxSelectKernelValues&)> Spoil;
        const char* French;
        const char* English;
    } cases[] = {
        {"no date", [](TfrmHxSelectKernelValues& d) { d.DateEdit()->setDate(d.DateEdit()->minimumDate()); },
         "Il faut choisir une date d'arrêté.", "You must select a statement date"},
        {"no message", [](TfrmHxSelectKernelValues& d) { d.Messages()->setCurrentIndex(-1); },
         "Il faut sélectionner un message.", "You must select a message."},
        {"no forwarding address",
         [](TfrmHxSelectKernelValues& d) {
             d.RedirectBox()->setChecked(true);
             d.RedirectAddress()->setEditText(QString());
         },
         "Il faut une addresse de redirection.", "Forwarding address missing"},
        {"deselect all", [](TfrmHxSelectKernelValues& d) { d.SelectAll(false); },
         "Il faut sélectionner au moins une entité.", "You must select at least one entity."},
        {"an address that is none",
         [](TfrmHxSelectKernelValues& d) {
             // The address contains markup characters, and the refusal has to quote them exactly
             // as typed.
             d.RedirectBox()->setChecked(true);
             d.RedirectAddress()->setEditText(QStringLiteral("<b>nobody</b>"));
         },
         "L'adresse \"<b>nobody</b>\" n'est pas valide.", "The address \"<b>nobody</b>\" is not valid."},
    };
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Languages()->SetLanguage(language);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            // A new action and dialog for each case, so that a choice spoilt in one can't carry
            // over into the next.
            auto action = Prepared(kLaunchAction, 0);
            auto dialog = Dialog();
            ASSERT_TRUE(dialog->Prepare(Kernel(action)));
            dialog->DateEdit()->setDate(QDate(2026, 12, 31));
            dialog->SelectAll(true);
            c.Spoil(*dialog);
            // Cleared after Spoil and just before OK: the list compared below then holds only what
            // the OK click itself raised.
            m_env.Boxes->Boxes.clear();
            dialog->btnOKClick();
            EXPECT_EQ(Errors(), QStringList{QString::fromUtf8(language == lgFrench ? c.French : c.English)});
            EXPECT_NE(dialog->result(), QDialog::Accepted);
        }
    }
    // Back to English, the language in which other tests here expect their texts.
    Languages()->SetLanguage(lgEnglish);
}

TEST_F(KernelValuesTest, NoMessageOrNoEntityRefusesBeforeTheDialogShows)
{
    const struct {
        unsigned char Language;
        const char* NoMessage;
        const char* NoEntity;
    } cases[] = {{lgFrench, "Aucun message à envoyer pour cette action.", "Aucune entité"},
                 {lgEnglish, "No message to send for this action.", "No entity"}};
    for (const auto& c : cases) {
        Languages()->SetLanguage(c.Language);
        m_env.Boxes->Boxes.clear();
        // One entity but no message, so only the missing message can be the reason for the
        // refusal. The entity needs no values for that.
        THxActionLctCamp noMessage;
        noMessage.Kernel->Add(std::make_unique<TAxesValues>());
        // Execute is the call that would show the dialog. Nobody is there to close it, so it has
        // to refuse and return by itself.
        EXPECT_EQ(Dialog()->Execute(&noMessage), QDialog::Rejected);
        auto action = Prepared(kLaunchAction, 0);
        // The reverse case: the prepared action keeps its messages and loses its entities.
        Kernel(action)->Kernel->Clear();
        EXPECT_EQ(Dialog()->Execute(Kernel(action)), QDialog::Rejected);
        // The boxes are cleared once per language, not between the two refusals, so both texts are
        // expected here in the order of the calls.
        EXPECT_EQ(Errors(), (QStringList{QString::fromUtf8(c.NoMessage), QString::fromUtf8(c.NoEntity)}));
    }
    Languages()->SetLanguage(lgEnglish);
}

TEST_F(KernelValuesTest, AReportShowsNoDateEncryptionNorDiagnosticAndAPreparedDateIsKept)
{
    auto report = Prepared(kReportAction, 2);
    // Should the demo report's model have no entity of its own.
    if (Kernel(report)->Kernel->Count() == 0) {
        // A minimal entity with a single value, since Prepare refuses an action without entities.
        // The same holds for the message added below.
        auto entity = std::make_unique<TAxesValues>();
        auto value = std::make_unique<TAxisValue>();
        value->Code = QStringLiteral("Entity");
        value->DisplayText = QStringLiteral("E01");
        entity->Add(std::move(value));
        Kernel(report)->Kernel->Add(std::move(entity));
    }
    if (Kernel(report)->Messages.Count() == 0)
        Kernel(report)->Messages.Add(std::make_unique<THxMessage>(1));
    auto dialog = Dialog();
    ASSERT_TRUE(dialog->Prepare(Kernel(report))) << Errors().join(u'|').toStdString();
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false for all of
    // them here, as the dialog has not been shown yet.
    EXPECT_TRUE(dialog->DateEdit()->isHidden());
    EXPECT_TRUE(dialog->EncryptionBox()->isHidden());
    EXPECT_TRUE(dialog->DiagnosticBox()->isHidden());
    // Its forwarding box takes the preview's place, the preview the diagnostic box's.
    const auto top = [](QDialog& shown, QWidget* w) {
        // Positions are only settled once the dialog is shown and its events have run. mapTo gives
        // the y in the dialog's own coordinates, so widgets can be compared whatever container
        // they sit in.
        shown.show();
        QCoreApplication::processEvents();
        return w->mapTo(&shown, QPoint(0, 0)).y();
    };
    ASSERT_FALSE(dialog->RedirectBox()->isHidden());
    EXPECT_LT(top(*dialog, dialog->RedirectBox()), top(*dialog, dialog->PreviewBox()));
    dialog->SelectAll(true);
    // No date was set, yet OK accepts: a report isn't asked for one, unlike the launch in the
    // refusal cases.
    dialog->btnOKClick();
    EXPECT_EQ(Errors(), QStringList());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    auto launch = Prepared(kLaunchAction, 0);
    // Set before the dialog's Prepare, which reads it: a date already in the action locks the
    // editor on that date.
    Kernel(launch)->DateArrete = EncodeDate(2024, 11, 20);
    auto dated = Dialog();
    ASSERT_TRUE(dated->Prepare(Kernel(launch)));
    EXPECT_FALSE(dated->DateEdit()->isEnabled());
    // The launch has the opposite order to the report above: preview first, forwarding box below
    // it.
    EXPECT_LT(top(*dated, dated->PreviewBox()), top(*dated, dated->RedirectBox()));
    EXPECT_EQ(dated->DateEdit()->date(), QDate(2024, 11, 20));
    dated->SelectAll(true);
    dated->btnOKClick();
    EXPECT_EQ(Kernel(launch)->DateArrete, EncodeDate(2024, 11, 20));
}

TEST_F(KernelValuesTest, DiagnosticModeLocksPreviewAndForwarding)
{
    auto action = Prepared(kLaunchAction, 0);
    auto dialog = Dialog();
    ASSERT_TRUE(dialog->Prepare(Kernel(action)));
    // The test compares the visibility of this column, so it can't go on with a negative index.
    ASSERT_GE(dialog->ValuesGrid().ForwardingColumn(), 0) << "the demo launch allows forwarding";
    QTableWidget* grid = dialog->ValuesGrid().Grid();
    const int forwarding = dialog->ValuesGrid().ForwardingColumn();
    // One address for the whole run replaces those of the rows: the column disappears and the
    // address field opens. Unchecking brings the column back.
    dialog->RedirectBox()->setChecked(true);
    EXPECT_TRUE(grid->isColumnHidden(forwarding));
    EXPECT_TRUE(dialog->RedirectAddress()->isEnabled());
    dialog->RedirectBox()->setChecked(false);
    EXPECT_FALSE(grid->isColumnHidden(forwarding));
    // Switched off first, so that finding it checked below proves that diagnostic mode did it.
    dialog->PreviewBox()->setChecked(false);

    dialog->DiagnosticBox()->setChecked(true);
    EXPECT_TRUE(dialog->PreviewBox()->isChecked());
    EXPECT_FALSE(dialog->PreviewBox()->isEnabled());
    EXPECT_FALSE(dialog->RedirectBox()->isChecked());
    EXPECT_FALSE(dialog->RedirectBox()->isEnabled());
    EXPECT_FALSE(dialog->EncryptionBox()->isEnabled());
    // Hidden although the forwarding box is unchecked: diagnostic mode hides the column on its own
    // account, and leaving it shows the column again.
    EXPECT_TRUE(grid->isColumnHidden(forwarding));
    dialog->DiagnosticBox()->setChecked(false);
    EXPECT_TRUE(dialog->PreviewBox()->isEnabled());
    EXPECT_FALSE(grid->isColumnHidden(forwarding));
}

TEST_F(KernelValuesTest, GlobalForwardingIgnoresTheRowsOwnAddresses)
{
    // Both passes fill in the row's address and the global one; only the box differs. The address
    // that doesn't apply must be ignored although its text is there.
    for (const bool global : {false, true}) {
        SCOPED_TRACE(global ? "global" : "per row");
        auto action = Prepared(kLaunchAction, 0);
        THxActionWithKernel* launch = Kernel(action);
        auto dialog = Dialog();
        ASSERT_TRUE(dialog->Prepare(launch));
        dialog->DateEdit()->setDate(QDate(2026, 12, 31));
        dialog->SelectAll(true);
        QTableWidget* grid = dialog->ValuesGrid().Grid();
        // Written straight into the cell's item, without opening its editor.
        grid->item(0, dialog->ValuesGrid().ForwardingColumn())->setText(QStringLiteral("row@demo.localhost"));
        dialog->RedirectBox()->setChecked(global);
        dialog->RedirectAddress()->setEditText(QStringLiteral("all@demo.localhost"));
        dialog->btnOKClick();
        ASSERT_EQ(dialog->result(), QDialog::Accepted) << Errors().join(u'|').toStdString();
        EXPECT_EQ(launch->GlobalRedirAddr, global ? QStringLiteral("all@demo.localhost") : QString());
        // With global forwarding the row's own address is dropped, not kept beside the global one.
        EXPECT_EQ(launch->Kernel->GetItem(0)->EMail, global ? QString() : QStringLiteral("row@demo.localhost"));
        // Row 1 was given no address and stays empty in both passes, so the global address is not
        // copied into the rows.
        EXPECT_EQ(launch->Kernel->GetItem(1)->EMail, QString());
    }
}

// A forwarding cell is edited in place: Enter ends the edit of the cell,
// never the dialog; an address that is no address is refused and the cell's
// editor stays open on the text as typed.
TEST_F(KernelValuesTest, AForwardingCellKeepsARefusedAddressInItsEditor)
{
    auto action = Prepared(kLaunchAction, 0);
    auto dialog = Dialog();
    ASSERT_TRUE(dialog->Prepare(Kernel(action)));
    dialog->show();
    QTableWidget* grid = dialog->ValuesGrid().Grid();
    const int column = dialog->ValuesGrid().ForwardingColumn();
    ASSERT_GE(column, 0);
    const QModelIndex cell = grid->model()->index(0, column);
    // Looked up anew at each call, because the editor comes and goes during the test. Null means
    // that no editor is open on the cell.
    const auto editor = [&] { return qobject_cast<QComboBox*>(grid->indexWidget(cell)); };
    // Several rounds, as handling one event may post others that only a later round delivers.
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };

    // Every way into a cell edits it: becoming current opens its editor.
    grid->setCurrentIndex(cell);
    ASSERT_NE(editor(), nullptr);
    editor()->setEditText(QStringLiteral("not an address"));
    PressEnter(editor());
    settle();
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("The address \"not an address\" is not valid.")});
    ASSERT_NE(editor(), nullptr) << "the refused text's editor was closed";
    EXPECT_EQ(editor()->currentText(), QStringLiteral("not an address"));
    // The refused text lives in the editor only. The cell may have no item at all or an empty one;
    // both count as nothing stored.
    EXPECT_EQ(grid->item(0, column) ? grid->item(0, column)->text() : QString(), QString());
    EXPECT_TRUE(dialog->isVisible());

    editor()->setEditText(QStringLiteral("row@demo.localhost"));
    PressEnter(editor());
    settle();
    // A valid address is the opposite case: the same key closes the editor and the text moves into
    // the cell.
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(grid->item(0, column)->text(), QStringLiteral("row@demo.localhost"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    // Still the one box from the refused text: the second Enter raised none.
    EXPECT_EQ(Errors().size(), 1);
}

// Rows that hold more or fewer values than the first fill the columns they have.
TEST_F(KernelValuesTest, RowsOfOtherLengthsThanTheFirstFillTheColumnsTheyHave)
{
    THxActionLctCamp action;
    action.Messages.Add(std::make_unique<THxMessage>(1));
    // Builds an entity from its texts, with codes A0, A1 and so on counted from 0 in each row.
    const auto row = [](std::initializer_list<const char*> texts) {
        auto set = std::make_unique<TAxesValues>();
        int i = 0;
        for (const char* text : texts) {
            auto value = std::make_unique<TAxisValue>();
            value->Code = QStringLiteral("A%1").arg(i++);
            value->DisplayText = QString::fromUtf8(text);
            set->Add(std::move(value));
        }
        return set;
    };
    action.Kernel->Add(row({"a", "b"}));
    action.Kernel->Add(row({"c"}));
    action.Kernel->Add(row({"d", "e", "f", "g"}));
    auto dialog = Dialog();
    ASSERT_TRUE(dialog->Prepare(&action));
    QTableWidget* grid = dialog->ValuesGrid().Grid();
    // The first row alone sets the width: one leading column plus its two values. This action gets
    // no forwarding column.
    ASSERT_EQ(grid->columnCount(), 3);
    // A cell without an item reads as empty, so the row with only "c" compares as "c" and "".
    const auto text = [grid](int r, int c) { return grid->item(r, c) ? grid->item(r, c)->text() : QString(); };
    EXPECT_EQ(QStringList({text(0, 1), text(0, 2)}), QStringList({"a", "b"}));
    EXPECT_EQ(QStringList({text(1, 1), text(1, 2)}), QStringList({"c", ""}));
    // The third row has four values for two columns: "d" and "e" are shown, "f" and "g" have no
    // place.
    EXPECT_EQ(QStringList({text(2, 1), text(2, 2)}), QStringList({"d", "e"}));
}

TEST_F(KernelValuesTest, TheMessageIsEditedForThisRunThroughTheMessageEditor)
{
    auto action = Prepared(kLaunchAction, 0);
    THxActionWithKernel* launch = Kernel(action);
    auto dialog = Dialog();
    ASSERT_TRUE(dialog->Prepare(launch));
    // Plays the user's part: the double applies this change to the message it is given.
    m_editor->Write = [](THxMessage& edited) { edited.Name = QStringLiteral("Edited for this run"); };
    dialog->ViewMessageButton()->click();
    ASSERT_EQ(m_editor->Calls, 1);
    EXPECT_TRUE(m_editor->HadMessage);
    EXPECT_FALSE(m_editor->ReadOnly);
    EXPECT_EQ(m_editor->ModelName, QString());
    EXPECT_EQ(dialog->Messages()->currentText(), QStringLiteral("Edited for this run"));
    // The entry's data is the index of the message in the action's list. The new name must be in
    // the action's own message as well as in the combo text, since the run uses the action.
    EXPECT_EQ(launch->Messages.GetItem(dialog->Messages()->currentData().toInt())->Name,
              QStringLiteral("Edited for this run"));
}

// ---- recent forwarding addresses

class RedirAddressCacheTest : public RunDialogsTest {
protected:
    ISettingsStore& Store() { return ApplicationModule()->Store(); }
    int StoredCount()
    {
        // -1 for a missing count, so that nothing stored can be told from a stored 0.
        return Store().ReadInteger(TSettingsHive::User, THxRedirAddressCache::RegistryKey(), QStringLiteral("Count")).value_or(-1);
    }
};

TEST_F(RedirAddressCacheTest, AnAddressUsedAgainComesFirstOnceAndFortyLeaveThirtyTwo)
{
    THxRedirAddressCache cache;
    // The list is ordered by time of use, so each address gets its own minute: without a fixed
    // clock the entries could fall too close together to order.
    TClock::SetFixed(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
    cache.AddAddress(QStringLiteral("a@demo.localhost"));
    TClock::SetFixed(QDateTime(QDate(2026, 12, 1), QTime(9, 1)));
    cache.AddAddress(QStringLiteral("b@demo.localhost"));
    TClock::SetFixed(QDateTime(QDate(2026, 12, 1), QTime(9, 2)));
    // The same address as the first but for its case. It replaces that entry instead of adding a
    // third, takes the later time and keeps the spelling last typed.
    cache.AddAddress(QStringLiteral("A@Demo.Localhost"));
    QStringList addresses;
    cache.GetAddresses(addresses);
    EXPECT_EQ(addresses, (QStringList{"A@Demo.Localhost", "b@demo.localhost"}));
    cache.SaveToRegistry();
    // A second cache has only what was stored, so the same list here shows that order and spelling
    // survive the save.
    THxRedirAddressCache read;
    read.LoadFromRegistry();
    read.GetAddresses(addresses);
    EXPECT_EQ(addresses, (QStringList{"A@Demo.Localhost", "b@demo.localhost"}));

    // Forty new addresses, one a minute on the following day, all later than the two already
    // there. Of these 42 the save keeps the 32 latest: user39 down to user8, as 39 - 8 + 1 = 32.
    for (int i = 0; i < 40; ++i) {
        TClock::SetFixed(QDateTime(QDate(2026, 12, 2), QTime(10, i)));
        read.AddAddress(QStringLiteral("user%1@demo.localhost").arg(i));
    }
    read.SaveToRegistry();
    EXPECT_EQ(StoredCount(), 32);
    THxRedirAddressCache again;
    again.LoadFromRegistry();
    again.GetAddresses(addresses);
    ASSERT_EQ(addresses.size(), 32);
    EXPECT_EQ(addresses.first(), QStringLiteral("user39@demo.localhost"));
    EXPECT_EQ(addresses.last(), QStringLiteral("user8@demo.localhost"));
    // Releases the clock, which would otherwise stay fixed for the tests that follow.
    TClock::SetFixed(std::nullopt);
}

// A stored list is read as far as it makes sense: a count beyond what a save
// writes reads 32 entries, an entry missing a value is skipped, a time stamp
// that is no date-time too.
TEST_F(RedirAddressCacheTest, AStoredListIsReadWithinWhatASaveWrites)
{
    const QString key = THxRedirAddressCache::RegistryKey();
    Store().CreateKey(key);
    Store().WriteInteger(key, QStringLiteral("Count"), 1000000);
    const double stamp = 46000.5;
    // A time stamp is stored as the raw bytes of a double. The three bytes of "bad" have the wrong
    // length for one.
    const QByteArray bytes(reinterpret_cast<const char*>(&stamp), sizeof stamp);
    for (int i = 0; i < 40; ++i) {
        Store().WriteString(key, QStringLiteral("Addr%1").arg(i), QStringLiteral("u%1@demo.localhost").arg(i));
        if (i != 3)
            Store().WriteBinary(key, QStringLiteral("TS%1").arg(i), i == 4 ? QByteArray("bad") : bytes);
    }
    THxRedirAddressCache cache;
    cache.LoadFromRegistry();
    // Entries 0 to 31 are read in spite of the huge count. Entry 3 has no time stamp and entry 4 a
    // bad one, which leaves 32 - 2 = 30.
    EXPECT_EQ(cache.Items().size(), 30u);

    Store().WriteInteger(key, QStringLiteral("Count"), -5);
    // Loaded into the same cache on purpose: a negative count reads nothing, and the 30 entries of
    // the earlier load must be gone too.
    cache.LoadFromRegistry();
    EXPECT_TRUE(cache.Items().empty());
}

// ---- statement date of an integration

class DateArreteTest : public RunDialogsTest {};

TEST_F(DateArreteTest, APreparedDateIsOfferedAloneAndLocked)
{
    THxActionIntCamp action;
    action.DateArrete = EncodeDate(2026, 6, 30);
    // A different date on offer, which must not appear: the action's own date takes precedence
    // over the list.
    action.StatementDates.Add(EncodeDate(2026, 12, 31));
    TfrmHxSelectDateArreteForIntegration dialog(&m_owner);
    dialog.LoadDates(&action);
    EXPECT_EQ(dialog.DateList()->count(), 1);
    EXPECT_EQ(dialog.DateList()->currentIndex(), 0);
    EXPECT_FALSE(dialog.DateList()->isEnabled());
    // Only the date is locked; the diagnostic choice stays open and OK writes it to the action.
    dialog.DiagnosticBox()->setChecked(true);
    dialog.btnOKClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(action.DateArrete, EncodeDate(2026, 6, 30));
    EXPECT_TRUE(action.DiagMode);
}

TEST_F(DateArreteTest, WithoutADateOkIsRefusedInBothLanguages)
{
    const struct {
        unsigned char Language;
        const char* Text;
    } cases[] = {{lgFrench, "Sélectionnez une date d'arrêté"}, {lgEnglish, "Select a statement date"}};
    for (const auto& c : cases) {
        Languages()->SetLanguage(c.Language);
        m_env.Boxes->Boxes.clear();
        // Neither a date of its own nor any on offer, so the list stays empty and OK has nothing
        // to take.
        THxActionIntCamp action;
        TfrmHxSelectDateArreteForIntegration dialog(&m_owner);
        // The title and the refusal share one text, compared in each language.
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.Text));
        dialog.LoadDates(&action);
        EXPECT_EQ(dialog.DateList()->count(), 0);
        dialog.btnOKClick();
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QString::fromUtf8(c.Text)});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    Languages()->SetLanguage(lgEnglish);
}

// The chosen date is the entry's own: a short format with a two-digit year
// shows 2024 and 1924 alike, and each entry still gives its own year.
TEST_F(DateArreteTest, TheChosenDateIsTheEntrysOwnWhateverItsText)
{
    TFormatSettings saved = GetGlobalFormatSettings();
    TFormatSettings twoDigits = saved;
    twoDigits.ShortDateFormat = QStringLiteral("dd/MM/yy");
    twoDigits.DateSeparator = u'/';
    // The settings are global, so they are put back at the end. They must be in place before
    // LoadDates, which makes the entries' texts.
    SetGlobalFormatSettings(twoDigits);
    // The first two both show as 20/11/24. A date read back from that text could be right for one
    // of them at most, so the dialog has to keep the date with the entry.
    const TDateTime offered[] = {EncodeDate(2024, 11, 20), EncodeDate(1924, 11, 20), EncodeDate(2068, 1, 5)};
    for (int i = 0; i < 3; ++i) {
        THxActionIntCamp action;
        for (TDateTime date : offered)
            action.StatementDates.Add(date);
        TfrmHxSelectDateArreteForIntegration dialog(&m_owner);
        dialog.LoadDates(&action);
        ASSERT_EQ(dialog.DateList()->count(), 3);
        // Makes sure the texts really are alike; otherwise the test would prove nothing about
        // where the date comes from.
        EXPECT_EQ(dialog.DateList()->itemText(0), dialog.DateList()->itemText(1));
        // Chosen by position: the entries are expected in the order in which the dates were added,
        // not sorted.
        dialog.DateList()->setCurrentIndex(i);
        dialog.btnOKClick();
        EXPECT_EQ(action.DateArrete, offered[i]) << i;
    }
    SetGlobalFormatSettings(saved);
}

// The kernel dialog's date editor likewise gives its own date, four digits shown.
TEST_F(KernelValuesTest, TheStatementDateIsTheEditorsOwnDate)
{
    TFormatSettings saved = GetGlobalFormatSettings();
    auto action = Prepared(kLaunchAction, 0);
    auto dialog = Dialog();
    ASSERT_TRUE(dialog->Prepare(Kernel(action)));
    EXPECT_TRUE(dialog->DateEdit()->displayFormat().contains(QStringLiteral("yyyy")));
    // With a two-digit year 1924 would look like 2024, hence the check for four digits above and a
    // date from the earlier century here.
    dialog->DateEdit()->setDate(QDate(1924, 11, 20));
    dialog->SelectAll(true);
    dialog->btnOKClick();
    EXPECT_EQ(action->DateArrete, EncodeDate(1924, 11, 20));
    SetGlobalFormatSettings(saved);
}

} // namespace
