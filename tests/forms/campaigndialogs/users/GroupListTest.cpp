// The group management against the stateful fake server: names checked
// ignoring case, the changes computed at commit and sent in one document
// (read back with xmllint), the close question, the rights grid and the
// item filters.
#include "UsersTestSupport.h"

#include "forms/campaigndialogs/users/GroupItemFilter.h"
#include "forms/campaigndialogs/users/ListGroup.h"
#include "forms/campaigndialogs/users/UserDialogs.h"
#include "forms/compartments/HxClientTableComboBox.h"
#include "forms/compartments/HxSelectAxesFromTable.h"
#include "hxclient/objects/HxClientDatabase.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using namespace users;

// Drives the group management window and its item filter dialog against a fake server, checking
// the requests sent, the texts shown and the names stored. Open() loads the groups with request
// 1066 and then resets the request mark, so the codes a test reads afterwards come from its own
// actions. Edits stay in the window until acCommit compares them with the loaded groups and sends
// one 1067 document, which XPath() reads back. In these tests a result of 1 means changes were
// accepted, while 2 means nothing was saved. ItemFilterTest adds the steps that open the filter
// dialog for a named group.
class GroupListTest : public UsersTest {
protected:
    std::unique_ptr<TfrmHXListGroup> Open()
    {
        auto form = std::make_unique<TfrmHXListGroup>(&m_owner);
        MarkRequests();
        EXPECT_TRUE(form->Prepare(m_session.get()));
        EXPECT_EQ(CodesSinceMark(), TCodes{1066});
        // Marking again drops the 1066 of the opening from the count. Without it, a test expecting
        // an empty code list after its edits would see that load.
        MarkRequests();
        return form;
    }
    static QStringList Names(const TfrmHXListGroup& form)
    {
        QStringList names;
        for (int row = 0; row < form.GroupList()->count(); ++row)
            names << form.GroupList()->item(row)->text();
        return names;
    }
    // Passing the name by pointer gives AddGroup its answer directly, so no prompt opens. The
    // prompt itself is tested through acAddGroup.
    static void Add(TfrmHXListGroup& form, const QString& name) { form.AddGroup(&name); }
    static void Rename(TfrmHXListGroup& form, const QString& name) { form.RenameGroup(&name); }
    // The values `xpath` selects in the one 1067 document sent since the mark.
    QString XPath(const QString& xpath)
    {
        // Exactly one 1067 must have been sent since the mark. A test that commits twice has to
        // mark again between the commits before it can use this helper.
        const std::vector<QStringList> edits = FieldsOf(1067);
        EXPECT_EQ(edits.size(), 1u);
        if (edits.empty())
            return {};
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("groups.xml")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The document is the last field of the request. It is written as UTF-8 because the names
        // hold accented letters.
        file.write(edits.front().last().toUtf8());
        // Closing flushes the buffered text to disk before the other process opens the file.
        file.close();
        QProcess xmllint;
        xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), xpath, file.fileName()});
        EXPECT_TRUE(xmllint.waitForFinished(20000));
        // The trim removes the newline xmllint prints after a value. It also hides leading or
        // trailing blanks of the value itself, so a name that differs only there cannot be checked
        // this way.
        return QString::fromUtf8(xmllint.readAllStandardOutput()).trimmed();
    }
};

// Checks the first state of the window, then switches the language while it is open. Titles,
// categories, right names and button texts must follow without the form being built again.
TEST_F(GroupListTest, TheListShowsTheGroupsAndTheRightsOfTheSelectedOneInCategories)
{
    const auto form = Open();
    EXPECT_EQ(Names(*form), (QStringList{QStringLiteral("Campagnes budget"), QStringLiteral("Consultation"),
                                         QStringLiteral("Rédaction des messages")}));
    EXPECT_EQ(form->SelectedGroup()->Name, QStringLiteral("Campagnes budget"));
    THxGroupRightsGrid& rights = form->RightsGrid();
    EXPECT_TRUE(rights.Tree()->isEnabled());
    EXPECT_EQ(rights.ShownCategories(), (QStringList{QStringLiteral("Answer"), QStringLiteral("Campaign"),
                                                     QStringLiteral("Execution"), QStringLiteral("List"),
                                                     QStringLiteral("View"), QStringLiteral("Other")}));
    // Top level items count from 0, so index 5 is the sixth category, Other, which comes last
    // although the categories before it are in alphabetical order.
    const QTreeWidgetItem* other = rights.Tree()->topLevelItem(5);
    ASSERT_EQ(other->childCount(), 2);
    EXPECT_EQ(other->child(0)->text(1), QStringLiteral("Delete log records one by one"));
    EXPECT_EQ(other->child(1)->text(1), QStringLiteral("Messages management"));
    EXPECT_EQ(other->background(0).color(), QColor(253, 234, 218));
    // Rights are looked up by their number, not by their row, so these checks do not depend on the
    // category a right is placed in.
    EXPECT_EQ(rights.RightItem(40)->checkState(0), Qt::Checked);
    EXPECT_EQ(rights.RightItem(100)->checkState(0), Qt::Unchecked);

    Languages()->SetLanguage(lgFrench);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Gérer les groupes"));
    EXPECT_EQ(rights.ShownCategories().last(), QStringLiteral("Autre"));
    EXPECT_EQ(rights.RightItem(100)->text(1), QStringLiteral("Gérer les messages"));
    EXPECT_EQ(form->acCommit->text(), QStringLiteral("Valider et fermer"));
    SaveWindowShot(*form, "HX_SHOTS", QStringLiteral("groups-fr.png"));
    Languages()->SetLanguage(lgEnglish);
    EXPECT_EQ(form->acCancel->text(), QStringLiteral("Cancel and close"));
    SaveWindowShot(*form, "HX_SHOTS", QStringLiteral("groups-en.png"));
}

// The name check works on the groups held by the window, including those added but not committed.
// It therefore sends no request, which the empty code list at the end confirms.
TEST_F(GroupListTest, NamesAreUniqueIgnoringCaseForAddAndRename)
{
    const auto form = Open();
    Add(*form, QStringLiteral("SALES"));
    EXPECT_EQ(form->SelectedGroup()->Name, QStringLiteral("SALES"));
    Add(*form, QStringLiteral("Sales"));
    Add(*form, QStringLiteral("consultation"));
    // The message quotes the name as the existing group spells it, not as it was typed: typing
    // consultation reports Consultation.
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("Group \"SALES\" already exists"),
                                    QStringLiteral("Group \"Consultation\" already exists")}));
    // Add leaves the new group selected, so the next Rename acts on Other.
    Add(*form, QStringLiteral("Other"));
    ClearShown();
    // Renaming Other to sales finds SALES; renaming SALES to Sales finds itself.
    Rename(*form, QStringLiteral("sales"));
    form->SelectRow(Names(*form).indexOf(QStringLiteral("SALES")));
    Rename(*form, QStringLiteral("Sales"));
    Rename(*form, QStringLiteral("SALES"));
    // Three renames give two messages. Other to sales and SALES to Sales are both refused with the
    // existing spelling, while giving SALES the name it already has is silent. A change of case
    // alone is thus not accepted as a rename.
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("Group \"SALES\" already exists"),
                                    QStringLiteral("Group \"SALES\" already exists")}));
    Rename(*form, QStringLiteral("Ventes"));
    EXPECT_EQ(form->SelectedGroup()->Name, QStringLiteral("Ventes"));
    EXPECT_TRUE(Names(*form).contains(QStringLiteral("Ventes")));
    Languages()->SetLanguage(lgFrench);
    ClearShown();
    Add(*form, QStringLiteral("VENTES"));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Il y a déjà un groupe \"Ventes\"")});
    EXPECT_EQ(CodesSinceMark(), TCodes{});
}

// A commit whose answer is lost. Done by the server, the groups read again
// show it and the user is told, and the window closes; not done, the user is
// told and the window keeps the changes, whose next commit saves them, not
// refused as a name already used.
TEST_F(GroupListTest, ACommitWhoseAnswerIsLostIsToldAsTheServerKeptIt)
{
    // Both cases lose the answer to the commit; they differ in whether the server stored the group
    // first. The second code, 1066, is the window reading the groups again to find out which of
    // the two happened.
    const struct {
        const char* Name;
        bool Done; // the server did it, then its answer was lost
        const char* Box;
        TCodes Codes;
    } cases[] = {
        {"Ventes", true, "The server did not answer in time, but the groups are saved as you changed them.",
         {1067, 1066}},
        {"Achats", false,
         "The server did not answer in time and the groups are not saved. Your changes stay in the window: commit "
         "again to save them.",
         {1067, 1066, 1067}},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.Name);
        SCOPED_TRACE(c.Name);
        const auto form = Open();
        ClearShown();
        Add(*form, name);
        // SetReplyLostOnce lets the server carry out the request before the answer is dropped,
        // whereas SetFaultOnce drops it with the group not stored. The window sees the same broken
        // exchange either way.
        if (c.Done)
            m_core.SetReplyLostOnce(1067, TFakeFault::CloseWithoutReply);
        else
            m_core.SetFaultOnce(1067, TFakeFault::CloseWithoutReply);
        form->acCommit->trigger();
        EXPECT_EQ(Shown(), QStringList(QString::fromUtf8(c.Box)));
        // After the failed save Achats is still an uncommitted addition in the window. The second
        // commit must send it again and close without a message, which gives the third code, 1067.
        if (!c.Done) {
            EXPECT_TRUE(Names(*form).contains(name));
            ClearShown();
            form->acCommit->trigger();
            EXPECT_EQ(Shown(), QStringList());
        }
        EXPECT_EQ(form->result(), 1);
        EXPECT_EQ(CodesSinceMark(), c.Codes);
        // StoredIdOf gives 0 for a name the server does not hold, so an id above 0 proves the
        // group was stored in both cases.
        EXPECT_GT(StoredIdOf(FakeKind::Groups, QStringLiteral("Name"), name), 0);
    }
}

TEST_F(GroupListTest, AddAsksTheNameInAPromptAndMarkupStaysText)
{
    const auto form = Open();
    // The name mixes tags, an entity and a tab. The entity has to come back as the five characters
    // typed, which works only if its ampersand is escaped again in the document.
    const QString name = QStringLiteral("<i>Région</i> &amp; tab\tici");
    // Triggering the action runs a modal prompt, so the name is typed and accepted from the second
    // callback, while the first is still waiting inside trigger().
    WithModal<QInputDialog>([&] { form->acAddGroup->trigger(); }, [&](QInputDialog& ask) {
        EXPECT_EQ(ask.windowTitle(), QStringLiteral("Add"));
        EXPECT_EQ(ask.labelText(), QStringLiteral("Name"));
        ask.setTextValue(name);
        ask.accept();
    });
    EXPECT_EQ(form->SelectedGroup()->Name, name);
    form->acCommit->trigger();
    EXPECT_EQ(CodesSinceMark(), TCodes{1067});
    EXPECT_EQ(form->result(), 1);
    // The tab inside the name must not split the request: it still has three fields, the same
    // number as for a name holding a line break.
    EXPECT_EQ(FieldsOf(1067).front().size(), 3);
    EXPECT_EQ(XPath(QStringLiteral("string(/root/ToAddOrUpdate/Group/Name)")), name);
    EXPECT_GT(StoredIdOf(FakeKind::Groups, QStringLiteral("Name"), name), 0);
}

// Checks which group becomes selected after a deletion, down to an empty list, and that an
// addition undone before the commit counts as no change.
TEST_F(GroupListTest, DeletingMovesTheSelectionAndAnAddedThenDeletedGroupSendsNothing)
{
    const auto form = Open();
    form->SelectRow(0);
    // The rows are Campagnes budget, Consultation and Rédaction des messages. Deleting row 0
    // selects the group that moves up into its place, Consultation.
    form->DeleteGroup();
    EXPECT_EQ(form->SelectedGroup()->Name, QStringLiteral("Consultation"));
    // Row 1 is now Rédaction des messages, the last one. Nothing follows it, so its deletion moves
    // the selection back to Consultation.
    form->SelectRow(1);
    form->DeleteGroup();
    EXPECT_EQ(form->SelectedGroup()->Name, QStringLiteral("Consultation"));
    form->DeleteGroup();
    // With no group left the selection is null. The rights grid and the delete and rename actions
    // must be disabled, because they have no group to work on.
    EXPECT_EQ(form->SelectedGroup(), nullptr);
    EXPECT_FALSE(form->RightsGrid().Tree()->isEnabled());
    EXPECT_FALSE(form->acDeleteGroup->isEnabled());
    EXPECT_FALSE(form->acRenameGroup->isEnabled());

    // The first form was not committed, so the server still holds its groups and this form loads
    // the full list again.
    const auto fresh = Open();
    Add(*fresh, QStringLiteral("Passager"));
    fresh->DeleteGroup();
    fresh->acCommit->trigger();
    // Passager was never stored, so deleting it leaves no addition and no deletion to send. The
    // commit closes with 2, as it does when nothing was edited.
    EXPECT_EQ(fresh->result(), 2);
    EXPECT_EQ(CodesSinceMark(), TCodes{});
}

// Mixes the three kinds of change in one commit. Campagnes budget is left alone and must not
// appear in the document.
TEST_F(GroupListTest, TheCommitSendsDeletionsNewGroupsInReverseAndChangedOnes)
{
    const auto form = Open();
    Add(*form, QStringLiteral("Premier"));
    // Premier is still selected after its addition, so the right goes to it. This has to come
    // before Second is added, which takes the selection.
    form->RightsGrid().RightItem(100)->setCheckState(0, Qt::Checked);
    Add(*form, QStringLiteral("Second"));
    // Rédaction des messages goes; Consultation gets a right.
    form->SelectRow(Names(*form).indexOf(QStringLiteral("Rédaction des messages")));
    form->DeleteGroup();
    form->SelectRow(Names(*form).indexOf(QStringLiteral("Consultation")));
    form->RightsGrid().RightItem(72)->setCheckState(0, Qt::Checked);
    form->acCommit->trigger();
    EXPECT_EQ(CodesSinceMark(), TCodes{1067});
    EXPECT_EQ(form->result(), 1);
    // A deletion is sent as the group's identifier alone, here 3 for Rédaction des messages, with
    // no child elements.
    EXPECT_EQ(XPath(QStringLiteral("string(/root/ToDelete/Group/@GId)")), QStringLiteral("3"));
    EXPECT_EQ(XPath(QStringLiteral("count(/root/ToDelete/Group/*)")), QStringLiteral("0"));
    // The three are the additions Second and Premier, then the changed Consultation. The last
    // group added comes first.
    EXPECT_EQ(XPath(QStringLiteral("count(/root/ToAddOrUpdate/Group)")), QStringLiteral("3"));
    EXPECT_EQ(XPath(QStringLiteral("string(/root/ToAddOrUpdate/Group[1]/Name)")), QStringLiteral("Second"));
    EXPECT_EQ(XPath(QStringLiteral("string(/root/ToAddOrUpdate/Group[2]/Name)")), QStringLiteral("Premier"));
    // Identifier 0 marks a group the server has not numbered yet. Its real identifier exists only
    // after the commit, as the StoredIdOf check at the end shows.
    EXPECT_EQ(XPath(QStringLiteral("string(/root/ToAddOrUpdate/Group[2]/@GId)")), QStringLiteral("0"));
    // The rights string runs from the highest number down, and XPath counts characters from 1, so
    // right n is at character 128 - n. Right 100 is at 128 - 100 = 28.
    EXPECT_EQ(XPath(QStringLiteral("substring(/root/ToAddOrUpdate/Group[2]/@Rights, 28, 1)")), QStringLiteral("1"));
    EXPECT_EQ(XPath(QStringLiteral("string(/root/ToAddOrUpdate/Group[3]/@GId)")), QStringLiteral("1"));
    // By the same count, right 72 of Consultation is at character 128 - 72 = 56.
    EXPECT_EQ(XPath(QStringLiteral("substring(/root/ToAddOrUpdate/Group[3]/@Rights, 56, 1)")), QStringLiteral("1"));
    EXPECT_EQ(StoredIdOf(FakeKind::Groups, QStringLiteral("Name"), QStringLiteral("Rédaction des messages")), 0);
    EXPECT_GT(StoredIdOf(FakeKind::Groups, QStringLiteral("Name"), QStringLiteral("Second")), 0);
}

TEST_F(GroupListTest, NoChangeClosesWithCancelAndSendsNothing)
{
    const auto form = Open();
    // A right set and cleared again is no change.
    form->RightsGrid().RightItem(100)->setCheckState(0, Qt::Checked);
    // What counts is the state at the commit, compared with the loaded group, not the fact that
    // something was clicked. A flag set by the first click would wrongly send the group.
    form->RightsGrid().RightItem(100)->setCheckState(0, Qt::Unchecked);
    form->acCommit->trigger();
    EXPECT_EQ(form->result(), 2);
    EXPECT_EQ(CodesSinceMark(), TCodes{});
    EXPECT_TRUE(Shown().isEmpty());
}

// A refused commit must lose nothing: the window stays open with the added group. Because the
// changes are still unsaved, closing has to ask first.
TEST_F(GroupListTest, AFailedCommitKeepsEveryEditAndClosingThenAsks)
{
    const auto form = Open();
    form->show();
    Add(*form, QStringLiteral("Gardé"));
    // The scripted reply replaces the server's own answer to 1067, so the group is refused with an
    // error although its name is valid.
    Script(1067, QStringLiteral("ERR\t4242\tgroup store down"));
    form->acCommit->trigger();
    EXPECT_EQ(CodesSinceMark(), TCodes{1067});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(m_env.Services->Errors.size(), 1);
    EXPECT_TRUE(Names(*form).contains(QStringLiteral("Gardé")));

    const QString question = QStringLiteral("The changes will be lost. Close anyway?");
    m_env.Boxes->Answers = {IDNO};
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList{question});
    // The icon constants share bits, so the whole mask is compared. MB_ICONWARNING is 0x30 and
    // MB_ICONQUESTION 0x20: a mere non-zero test would accept the question icon too.
    EXPECT_EQ(m_env.Boxes->Boxes.front().Flags & MB_ICONWARNING, unsigned(MB_ICONWARNING));
    Languages()->SetLanguage(lgFrench);
    ClearShown();
    m_env.Boxes->Answers = {IDYES};
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QStringLiteral("Les modifications seront perdues. Fermer quand même ?")});
    // Still the one failed commit: neither answer to the close question sends the changes again.
    EXPECT_EQ(CodesSinceMark(), TCodes{1067});
}

// A group with an identifier the loaded list did not hold stops the commit.
TEST_F(GroupListTest, AGroupWithoutItsUntouchedCopyStopsTheCommit)
{
    const auto form = Open();
    form->show();
    // Groups added by the user carry identifier 0 and need no loaded copy. One with 4242 claims to
    // come from the server, so the commit looks for its original to compare with and finds none.
    auto stranger = std::make_unique<THxGroup>(4242);
    stranger->Name = QStringLiteral("Inconnu");
    form->Groups()->Add(std::move(stranger));
    form->acCommit->trigger();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Internal error: cannot find original group 4242")});
    // Here the window closes with 2 and nothing is sent, unlike a commit refused by the server,
    // which keeps the window open.
    EXPECT_EQ(form->result(), 2);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(CodesSinceMark(), TCodes{});
}

// The break must reach the server without being sent raw. Written as a character reference it
// stays inside the document field, and an XML parser turns it back into a line feed.
TEST_F(GroupListTest, ALineBreakInANameTravelsAsACharacterReference)
{
    const auto form = Open();
    const QString name = QStringLiteral("ligne\nsuivante");
    Add(*form, name);
    form->acCommit->trigger();
    EXPECT_EQ(CodesSinceMark(), TCodes{1067});
    const std::vector<QStringList> edits = FieldsOf(1067);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits.front().size(), 3);
    EXPECT_TRUE(edits.front().last().contains(QStringLiteral("ligne&#10;suivante"))) << edits.front().last().toStdString();
    // Reading the document back gives the name with its real line break. The trim in XPath() does
    // not touch it, since it stands between two words.
    EXPECT_EQ(XPath(QStringLiteral("string(/root/ToAddOrUpdate/Group/Name)")), name);
}

// Closing the window asks only when there are changes, whereas the Cancel action is itself the
// decision to drop them and does not ask even after an edit.
TEST_F(GroupListTest, CancelClosesWithoutAskingAndAnUnchangedListClosesSilently)
{
    const auto form = Open();
    form->show();
    form->close();
    EXPECT_FALSE(form->isVisible());
    const auto edited = Open();
    edited->show();
    Add(*edited, QStringLiteral("Perdu"));
    edited->acCancel->trigger();
    EXPECT_FALSE(edited->isVisible());
    EXPECT_EQ(edited->result(), 2);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(CodesSinceMark(), TCodes{});
}

TEST_F(GroupListTest, UndecodableListsKeepTheDialogShut)
{
    // The three replies fail at different stages: an error from the server, text that is not XML,
    // and well-formed XML whose group identifier is not a number. One bad group rejects the whole
    // list.
    const struct {
        const char* Reply;
        const char* Shown;
    } cases[] = {
        {"ERR\t4242\tgroup store down", "server error 4242"},
        {"OK\tnot xml", "Error: FGroups = nil"},
        {"OK\t<root><Groups><Group GId=\"x\" Rights=\"1\"><Name>a</Name></Group></Groups><MetaData/><Models/></root>",
         "Error: FGroups = nil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reply);
        ClearShown();
        Script(1066, QString::fromLatin1(c.Reply));
        // The form is built here rather than with Open(), which expects Prepare to succeed.
        // Execute must return 2 without showing the window.
        TfrmHXListGroup form(&m_owner);
        EXPECT_EQ(form.Execute(m_session.get()), 2);
        EXPECT_EQ(form.GroupList()->count(), 0);
        ASSERT_EQ(Shown().size(), 1) << Shown().join(u'|').toStdString();
        EXPECT_TRUE(Shown().front().startsWith(QLatin1String(c.Shown))) << Shown().front().toStdString();
    }
}

// ---- item filters

class ItemFilterTest : public GroupListTest {
protected:
    // Runs the filters of group `name` in the group list; `act` on the dialog.
    void EditFilters(TfrmHXListGroup& form, const QString& name,
                     const std::function<void(TfrmHxModelGroupItemFilter&)>& act)
    {
        // The filter action works on the selected group, so the selection has to come first.
        form.SelectRow(Names(form).indexOf(name));
        WithModal<TfrmHxModelGroupItemFilter>([&] { form.acEditFilter->trigger(); }, act);
    }
    static TModelGroupItemFilterListView::TDataItem& Row(TfrmHxModelGroupItemFilter& filters, int row)
    {
        // at() throws on a row out of range, including a negative one, which the cast turns into a
        // huge index. A wrong row thus fails the test instead of reading past the list.
        return *filters.ListView()->Items.at(static_cast<size_t>(row));
    }
};

// Follows one filter from its saved state to its removal. The three parts depend on each other: a
// new table empties the identifier column and the filtering columns, and a new identifier column
// empties the filtering columns.
TEST_F(ItemFilterTest, TheRowsShowTheSavedFilterAndAnotherTableEmptiesTheColumns)
{
    const auto form = Open();
    EditFilters(*form, QStringLiteral("Campagnes budget"), [&](TfrmHxModelGroupItemFilter& filters) {
        EXPECT_EQ(filters.windowTitle(), QStringLiteral("Filter by model for group \"Campagnes budget\""));
        TModelGroupItemFilterListView& list = *filters.ListView();
        ASSERT_EQ(list.Items.size(), 4u);
        EXPECT_EQ(list.headerItem()->text(4), QStringLiteral("Filtering columns"));
        EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("Budget 2027"));
        EXPECT_EQ(list.topLevelItem(0)->text(1), QStringLiteral("Finances"));
        EXPECT_EQ(Row(filters, 0).TablePicker->GetSelectedTableName(), QStringLiteral("ENTITES"));
        EXPECT_EQ(Row(filters, 0).IdCombo->currentText(), QStringLiteral("CODE"));
        EXPECT_EQ(Row(filters, 0).Axes->text(), QStringLiteral("REGION;SECTEUR"));
        // A model without a filter still has its row, with no table chosen. Its column list stays
        // disabled, since there is no table to take columns from.
        EXPECT_EQ(Row(filters, 1).TablePicker->GetSelectedTableName(), QString());
        EXPECT_FALSE(Row(filters, 1).IdCombo->isEnabled());
        SaveWindowShot(filters, "HX_SHOTS", QStringLiteral("group-filters-en.png"));
        // The same table changes nothing; another empties both column cells.
        list.TableValidate(0, QStringLiteral("ENTITES"));
        EXPECT_EQ(Row(filters, 0).Axes->text(), QStringLiteral("REGION;SECTEUR"));
        list.IdColumnValidate(0, QStringLiteral("CODE"));
        EXPECT_EQ(Row(filters, 0).Axes->text(), QStringLiteral("REGION;SECTEUR"));
        // A different identifier column clears the filtering columns, although the table is the
        // same and still has them.
        list.IdColumnValidate(0, QStringLiteral("LIBELLE"));
        EXPECT_TRUE(Row(filters, 0).Axes->text().isEmpty());
        list.TableValidate(0, QStringLiteral("BUDGET_FONCT"));
        EXPECT_TRUE(Row(filters, 0).Filter->AxeFilterIdentifiant.isEmpty());
        // The list now offers the three columns of the new table with none selected, so the old
        // identifier cannot be kept by accident.
        EXPECT_EQ(Row(filters, 0).IdCombo->count(), 3);
        EXPECT_EQ(Row(filters, 0).IdCombo->currentIndex(), -1);
        // OK is refused while the row lacks its columns.
        filters.OkClick();
        EXPECT_TRUE(filters.isVisible());
        EXPECT_EQ(Shown(), QStringList{QStringLiteral("Uncomplete filter for model \"Budget 2027\"")});
        // The identifier column alone is not enough. The row still has no filtering columns, so OK
        // is refused again.
        list.IdColumnValidate(0, QStringLiteral("ENTITE"));
        filters.OkClick();
        EXPECT_TRUE(filters.isVisible());
        Languages()->SetLanguage(lgFrench);
        EXPECT_EQ(filters.windowTitle(), QStringLiteral("Filtre par modèle pour le groupe \"Campagnes budget\""));
        EXPECT_EQ(list.headerItem()->text(2), QStringLiteral("Table/Vue filtrante"));
        SaveWindowShot(filters, "HX_SHOTS", QStringLiteral("group-filters-fr.png"));
        ClearShown();
        filters.OkClick();
        EXPECT_EQ(Shown(), QStringList{QStringLiteral("Filtre pour le modèle \"Budget 2027\" incomplet.")});
        // No table: no filter, nothing asked of the row.
        list.TableValidate(0, QString());
        filters.OkClick();
        EXPECT_EQ(filters.result(), 1);
    });
    // Clearing the table removes the filter from the group instead of leaving an empty one. That
    // counts as a change, so the commit sends group 2 with nothing under Filters.
    EXPECT_EQ(form->SelectedGroup()->Filters.Count(), 0);
    form->acCommit->trigger();
    EXPECT_EQ(CodesSinceMark(), TCodes{1067});
    EXPECT_EQ(XPath(QStringLiteral("count(/root/ToAddOrUpdate/Group)")), QStringLiteral("1"));
    EXPECT_EQ(XPath(QStringLiteral("count(/root/ToAddOrUpdate/Group[@GId='2']/Filters/*)")), QStringLiteral("0"));
}

// OK on untouched filters gives 2, so the caller can tell it from a real edit. A group whose only
// change is a filter must still be found by the comparison at commit.
TEST_F(ItemFilterTest, UnchangedFiltersGiveCancelAndAFilterOnlyChangeIsSent)
{
    const auto form = Open();
    EditFilters(*form, QStringLiteral("Campagnes budget"), [&](TfrmHxModelGroupItemFilter& filters) {
        filters.OkClick();
        EXPECT_EQ(filters.result(), 2);
    });
    EditFilters(*form, QStringLiteral("Consultation"), [&](TfrmHxModelGroupItemFilter& filters) {
        TModelGroupItemFilterListView& list = *filters.ListView();
        // The table goes first, then the identifier column, then the filtering columns, because
        // setting an earlier one to a new value empties those after it.
        list.TableValidate(2, QStringLiteral("ENTITES"));
        list.IdColumnValidate(2, QStringLiteral("CODE"));
        Row(filters, 2).Filter->AxesFiltrants = QStringList{QStringLiteral("REGION")};
        filters.OkClick();
        EXPECT_EQ(filters.result(), 1);
    });
    form->acCommit->trigger();
    EXPECT_EQ(CodesSinceMark(), TCodes{1067});
    EXPECT_EQ(XPath(QStringLiteral("count(/root/ToAddOrUpdate/Group)")), QStringLiteral("1"));
    EXPECT_EQ(XPath(QStringLiteral("string(/root/ToAddOrUpdate/Group/@GId)")), QStringLiteral("1"));
    // Row 2 belongs to model 103: the document names the model by its identifier, not by its row.
    EXPECT_EQ(XPath(QStringLiteral("string(/root/ToAddOrUpdate/Group/Filters/Model/@MId)")), QStringLiteral("103"));
    EXPECT_EQ(XPath(QStringLiteral("string(/root/ToAddOrUpdate/Group/Filters/Model/ItemFilter/AxesFiltrants)")),
              QStringLiteral("REGION"));
    EXPECT_EQ(XPath(QStringLiteral("count(/root/ToDelete/*)")), QStringLiteral("0"));
}

// The filtering columns are chosen among the table's in the axes dialog;
// its Cancel keeps them.
TEST_F(ItemFilterTest, TheFilteringColumnsAreChosenInTheAxesDialog)
{
    const auto form = Open();
    EditFilters(*form, QStringLiteral("Rédaction des messages"), [&](TfrmHxModelGroupItemFilter& filters) {
        TModelGroupItemFilterListView& list = *filters.ListView();
        // Without a table the button does nothing.
        EXPECT_FALSE(Row(filters, 1).AxesButton->isEnabled());
        // Called directly because the disabled button could not be clicked. The method has to
        // check for a missing table by itself.
        list.EditAxes(1);
        list.TableValidate(1, QStringLiteral("ENTITES"));
        list.IdColumnValidate(1, QStringLiteral("CODE"));
        EXPECT_TRUE(Row(filters, 1).AxesButton->isEnabled());
        WithModal<TfrmHxSelectAxesFromTable>([&] { Row(filters, 1).AxesButton->click(); },
                                             [](TfrmHxSelectAxesFromTable& axes) {
                                                 QStringList offered;
                                                 for (int i = 0; i < axes.LB->count(); ++i)
                                                     offered << axes.LB->item(i)->text();
                                                 EXPECT_EQ(offered, (QStringList{QStringLiteral("CODE"), QStringLiteral("EMAIL"),
                                                                                 QStringLiteral("LIBELLE"), QStringLiteral("REGION"),
                                                                                 QStringLiteral("SECTEUR")}));
                                                 // Items 3 and 4 are REGION and SECTEUR, counting
                                                 // CODE as 0. The cell then shows the selected names
                                                 // joined by a semicolon, and the document carries
                                                 // the same text.
                                                 axes.LB->item(3)->setSelected(true);
                                                 axes.LB->item(4)->setSelected(true);
                                                 axes.btnOKClick();
                                             });
        EXPECT_EQ(Row(filters, 1).Axes->text(), QStringLiteral("REGION;SECTEUR"));
        WithModal<TfrmHxSelectAxesFromTable>([&] { list.EditAxes(1); }, [](TfrmHxSelectAxesFromTable& axes) {
            // The selection is cleared before the dialog is rejected, so a dialog that wrote its
            // state back on Cancel would empty the cell and fail the next check.
            axes.LB->clearSelection();
            axes.reject();
        });
        EXPECT_EQ(Row(filters, 1).Axes->text(), QStringLiteral("REGION;SECTEUR"));
        filters.OkClick();
        EXPECT_EQ(filters.result(), 1);
    });
    form->acCommit->trigger();
    EXPECT_EQ(XPath(QStringLiteral("string(/root/ToAddOrUpdate/Group/Filters/Model[@MId='102']/ItemFilter/AxesFiltrants)")),
              QStringLiteral("REGION;SECTEUR"));
}

TEST_F(ItemFilterTest, AStaleFilterIsReportedWithItsReasonAndStartsEmpty)
{
    // The client table of the saved filter is gone from the database.
    m_oracle.WithState([](TFakeHxState& s) {
        QJsonObject& group = *s.Find(FakeKind::Groups, 2);
        // Qt's toArray() and toObject() return copies, so the edited filter has to be put back
        // into the array and the array into the group. The change is made before Open(), which
        // reads the groups from the server.
        QJsonArray filters = group.value(QStringLiteral("Filters")).toArray();
        QJsonObject filter = filters.at(0).toObject();
        filter[QStringLiteral("AxeFilterIdentifiant")] = QStringLiteral("DISPARU");
        filters[0] = filter;
        group[QStringLiteral("Filters")] = filters;
        return 0;
    });
    const auto form = Open();
    EditFilters(*form, QStringLiteral("Campagnes budget"), [&](TfrmHxModelGroupItemFilter& filters) {
        // The reason the filter's own check gives.
        THxModelFilter stale;
        // The same table and missing column are validated here to obtain the expected text, so the
        // test follows the wording of Validate instead of repeating it.
        stale.TableName = QStringLiteral("ENTITES");
        stale.AxeFilterIdentifiant = QStringLiteral("DISPARU");
        QString reason;
        EXPECT_FALSE(stale.Validate(&filters.ListView()->Database(), reason));
        EXPECT_EQ(Shown(), QStringList{reason});
        EXPECT_TRUE(reason.contains(QStringLiteral("DISPARU"))) << reason.toStdString();
        // The stale row loses its table and filter values but keeps its model identifier, 101, so
        // a new filter can still be entered for that model.
        EXPECT_EQ(Row(filters, 0).Table, nullptr);
        EXPECT_TRUE(Row(filters, 0).Filter->TableName.isEmpty());
        EXPECT_EQ(Row(filters, 0).Filter->ModelId, 101);
        // Left empty, the group loses the stale filter.
        filters.OkClick();
        // The result is 1 although the user edited nothing: the emptied row differs from the
        // filter the group had saved.
        EXPECT_EQ(filters.result(), 1);
    });
    EXPECT_EQ(form->SelectedGroup()->Filters.Count(), 0);
}

TEST_F(ItemFilterTest, TheInstalledGroupDialogOpensTheGroupList)
{
    TCampaignDialogs dialogs;
    InstallUserDialogs(dialogs);
    MarkRequests();
    // The handler is set before Execute, which does not return until the dialog is closed. The
    // cast proves that the installed entry opens the group list and not another dialog.
    OnNextModal([](QDialog& dialog) { EXPECT_NE(dynamic_cast<TfrmHXListGroup*>(&dialog), nullptr); });
    EXPECT_EQ(dialogs.GroupList.Require().Execute(&m_owner, m_session.get()), 2);
    EXPECT_EQ(CodesSinceMark(), TCodes{1066});
}

} // namespace
