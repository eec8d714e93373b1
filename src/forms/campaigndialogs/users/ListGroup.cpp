/*
 * Edits the user groups and their rights in memory and sends the differences to the server in one
 * command. LoadGroups fills m_groups, the working list, and m_original, an untouched copy; each
 * list row carries a pointer to its working group, and the rights grid writes its checks straight
 * into the selected one. ComputeChanges compares the two lists, both for Commit and to decide
 * whether closing needs a question. When the answer to a commit is lost, the groups are read again
 * to find out whether it was done. The dialog ends with 1 when the groups are saved and 2 when it
 * is left without saving.
 */
#include "forms/campaigndialogs/users/ListGroup.h"

#include "common/base/HxException.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenCursor.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/campaigndialogs/users/GroupItemFilter.h"
#include "forms/campaigndialogs/users/AdminSupport.h"
#include "forms/campaigndialogs/users/UserImages.h"
#include "forms/support/FormWidgets.h"
#include "hxclient/commands/HxEditCommands.h"
#include "hxclient/commands/HxListCommands.h"
#include "hxclient/commands/HxSession.h"
#include "hxclient/objects/HxRightLabels.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QInputDialog>
#include <QListWidget>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {

const TLanguageStrings kTitle{u"Gérer les groupes", u"Group Management"};
const TLanguageStrings kAdd{u"Ajouter", u"Add"};
const TLanguageStrings kDelete{u"Supprimer", u"Delete"};
const TLanguageStrings kRename{u"Renommer", u"Rename"};
const TLanguageStrings kFilter{u"Filtre par modèle", u"Filter by model"};
const TLanguageStrings kCancel{u"Annuler et fermer", u"Cancel and close"};
const TLanguageStrings kCommit{u"Valider et fermer", u"Commit and close"};
const TLanguageStrings kName{u"Nom", u"Name"};
const TLanguageStrings kExists{u"Il y a déjà un groupe \"%s\"", u"Group \"%s\" already exists"};
const TLanguageStrings kSavedThoughAnswerLost{
    u"Le serveur n'a pas répondu à temps, mais les groupes sont bien enregistrés tels que vous les avez modifiés.",
    u"The server did not answer in time, but the groups are saved as you changed them."};
// Shown when the dialog stays open after a lost answer; it relies on Commit leaving m_groups as it
// was.
const TLanguageStrings kNotSavedAnswerLost{
    u"Le serveur n'a pas répondu à temps et les groupes ne sont pas enregistrés. Vos modifications restent dans la "
    u"fenêtre : validez à nouveau pour les enregistrer.",
    u"The server did not answer in time and the groups are not saved. Your changes stay in the window: commit again "
    u"to save them."};
const TLanguageStrings kCloseQuestion{u"Les modifications seront perdues. Fermer quand même ?",
                                      u"The changes will be lost. Close anyway?"};

// The colour of a category (by any right number in it).
QColor CategoryColor(int number)
{
    // The ranges have to agree with the categories of GetRightCategoryText, because SetGroup
    // colours a whole category by its first number. For example 21 falls in the second range,
    // while 5 is in none of them and gets the last colour.
    if ((number >= 0 && number <= 4) || number == 7)
        return QColor(235, 241, 221);
    if (number >= 20 && number <= 23)
        return QColor(219, 238, 243);
    if (number >= 40 && number <= 46)
        return QColor(242, 219, 220);
    if (number >= 60 && number <= 64)
        return QColor(229, 224, 236);
    if (number == 70 || number == 71)
        return QColor(219, 229, 241);
    return QColor(253, 234, 218);
}

// Where a right's row keeps its number, in column 0. Category rows have no such data and would
// read as 0, which is also a number a right may have, so the code looks at child rows only.
constexpr int kNumberRole = Qt::UserRole + 1;

} // namespace

// ---- THxGroupRightsGrid

THxGroupRightsGrid::THxGroupRightsGrid(QWidget* parent) : m_tree(new QTreeWidget(parent))
{
    // Column 0 holds the check and column 1 the label; a category's text spans both.
    m_tree->setColumnCount(2);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setMinimumWidth(100);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Fixed, so that the check column keeps the width computed below: with an indentation of 20
    // and no scaling, 2 * 20 + 24 = 64 pixels.
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    // The check sits one level in, below its category.
    m_tree->header()->resizeSection(0, 2 * m_tree->indentation() + ScaleToScreenPPI(24));
    m_tree->header()->setStretchLastSection(true);
    // The signal comes for each change of an item's data, from the code as well as from the user;
    // RightChanged sorts them out.
    GuardedConnect(m_tree, &QTreeWidget::itemChanged, m_tree, [this](QTreeWidgetItem* item, int column) {
        if (column == 0)
            RightChanged(item);
    });
    // Starts with the rights listed but unchecked and disabled, until a group is selected.
    SetGroup(nullptr);
}

// Rebuilds the whole tree for the group, or for none, in which case the tree is disabled and the
// rights are unchecked. The grid keeps the bare pointer and writes into that group, so it must be
// given another one, or null, before the group goes away.
void THxGroupRightsGrid::SetGroup(THxGroup* group)
{
    m_group = group;
    // Filling the rows raises itemChanged. Without this flag, storing a right's number on a row
    // not yet checked would make RightChanged clear that bit in the group just before it is read
    // for the check.
    m_filling = true;
    m_tree->setEnabled(group != nullptr);
    m_tree->clear();
    // Categories sorted by their text: the tab puts the five named ones before "Other".
    std::map<QString, std::vector<int>, bool (*)(const QString&, const QString&)> categories(
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // The numbers keep the order of LabelledRights inside their category. Texts that differ only
    // by case fall into one category, as the comparison ignores case.
    for (const int number : LabelledRights())
        categories[GetRightCategoryText(number)].push_back(number);
    for (const auto& [text, numbers] : categories) {
        auto* category = new QTreeWidgetItem(m_tree);
        category->setFirstColumnSpanned(true);
        // The tab serves the sorting only and is taken out of the text shown.
        category->setText(0, QString(text).remove(u'\t'));
        // Enabled alone: a category can be neither checked nor selected.
        category->setFlags(Qt::ItemIsEnabled);
        const QColor colour = CategoryColor(numbers.front());
        for (int c = 0; c < 2; ++c)
            category->setBackground(c, colour);
        QFont bold = category->font(0);
        bold.setBold(true);
        category->setFont(0, bold);
        for (const int number : numbers) {
            auto* right = new QTreeWidgetItem(category);
            right->setData(0, kNumberRole, number);
            right->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            right->setCheckState(0, group && group->Rights.GetBit(number) ? Qt::Checked : Qt::Unchecked);
            right->setText(1, GetRightLabel(number));
        }
    }
    m_tree->expandAll();
    m_filling = false;
}

// Writes one check into the working group at once; there is no separate step to apply the rights.
// Ignored while filling, without a group, and for category rows, which have no parent.
void THxGroupRightsGrid::RightChanged(QTreeWidgetItem* item)
{
    if (m_filling || !m_group || !item->parent())
        return;
    m_group->Rights.SetBit(item->data(0, kNumberRole).toInt(), item->checkState(0) == Qt::Checked);
}

// The categories in display order, without the sorting tab.
QStringList THxGroupRightsGrid::ShownCategories() const
{
    QStringList shown;
    for (int c = 0; c < m_tree->topLevelItemCount(); ++c)
        shown << m_tree->topLevelItem(c)->text(0);
    return shown;
}

// The row of a right by its number, or null when the number is not among the labelled ones. The
// row is valid until the next SetGroup, which clears the tree.
QTreeWidgetItem* THxGroupRightsGrid::RightItem(int number) const
{
    for (int c = 0; c < m_tree->topLevelItemCount(); ++c) {
        QTreeWidgetItem* category = m_tree->topLevelItem(c);
        for (int r = 0; r < category->childCount(); ++r)
            if (category->child(r)->data(0, kNumberRole).toInt() == number)
                return category->child(r);
    }
    return nullptr;
}

// The labels, the category texts and even their sorting depend on the language, so the tree is
// rebuilt; the checks come back from the group, which already holds them.
void THxGroupRightsGrid::RefreshLanguage()
{
    SetGroup(m_group);
}

// ---- TfrmHXListGroup

TfrmHXListGroup::TfrmHXListGroup(QWidget* owner) : QDialog(owner)
{
    resize(ScaleToScreenPPI(640), ScaleToScreenPPI(480));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* split = new QSplitter(this);
    lbGroups = new QListWidget(split);
    lbGroups->setTextElideMode(Qt::ElideRight);
    lbGroups->setUniformItemSizes(true);
    m_rights = std::make_unique<THxGroupRightsGrid>(split);
    split->setStretchFactor(1, 1);
    split->setSizes({ScaleToScreenPPI(200), ScaleToScreenPPI(440)});

    // Gives each action its handler together with UpdateActions, so that the actions follow the
    // selection.
    const auto make = [this](auto handler) { return AddFormAction(this, handler, [this] { UpdateActions(); }); };
    acAddGroup = make([this] { AddGroup(); });
    acDeleteGroup = make([this] { DeleteGroup(); });
    acRenameGroup = make([this] { RenameGroup(); });
    acEditFilter = make([this] { EditFilter(); });
    acCancel = make([this] { Cancel(); });
    acCommit = make([this] { Commit(); });
    bar->addActions({acAddGroup, acRenameGroup, acDeleteGroup});
    bar->addSeparator();
    bar->addAction(acEditFilter);
    bar->addSeparator();
    bar->addActions({acCommit, acCancel});
    layout->addWidget(bar);
    layout->addWidget(split, 1);

    // Covers a selection made by the user; the code goes through SelectRow, which refreshes the
    // rights even when the row number stays the same.
    GuardedConnect(lbGroups, &QListWidget::currentRowChanged, this, [this](int) {
        ShowSelected();
        UpdateActions();
    });
    GuardedConnect(lbGroups, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { EditFilter(); });

    // Comes after the actions and the grid are made, since RefreshLanguage writes into them.
    RegisterLanguage(this);
    RefreshLanguage();
    UpdateActions();
}

TfrmHXListGroup::~TfrmHXListGroup()
{
    UnregisterLanguage(this);
}

void TfrmHXListGroup::RefreshLanguage()
{
    setWindowTitle(LangText(kTitle));
    acAddGroup->setText(LangText(kAdd));
    acDeleteGroup->setText(LangText(kDelete));
    acRenameGroup->setText(LangText(kRename));
    acEditFilter->setText(LangText(kFilter));
    acCancel->setText(LangText(kCancel));
    acCommit->setText(LangText(kCommit));
    m_rights->RefreshLanguage();
}

// Null when no row is current. The pointer was stored by GroupItem and stays good because deleting
// a group only marks it, leaving the object in m_groups.
THxGroup* TfrmHXListGroup::SelectedGroup() const
{
    const QListWidgetItem* item = lbGroups->currentItem();
    return item ? reinterpret_cast<THxGroup*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

// setCurrentRow raises no signal when that row is already current, for instance when another group
// has moved to the same number, so the rights are shown explicitly. Row -1 selects none.
void TfrmHXListGroup::SelectRow(int row)
{
    lbGroups->setCurrentRow(row);
    ShowSelected();
}

void TfrmHXListGroup::ShowSelected()
{
    m_rights->SetGroup(SelectedGroup());
}

void TfrmHXListGroup::UpdateActions()
{
    const bool selected = SelectedGroup() != nullptr;
    acDeleteGroup->setEnabled(selected);
    acEditFilter->setEnabled(selected);
    acRenameGroup->setEnabled(selected);
}

// Must succeed before the dialog is shown. The commands run on a clone of the session owned by the
// dialog, and the question before closing is armed again. False when there is no session or the
// groups could not be loaded.
bool TfrmHXListGroup::Prepare(THxSession* session)
{
    m_session.reset();
    if (!session)
        return false;
    m_session = session->Clone();
    m_askBeforeClosing = true;
    return LoadGroups();
}

// A failed load returns 2 without opening the dialog; its error has already been shown.
int TfrmHXListGroup::Execute(THxSession* session)
{
    if (!Prepare(session))
        return 2;
    return exec();
}

namespace {

// Stores the group's address as an integer in the item, the form SelectedGroup reads back; the
// item does not own the group.
QListWidgetItem* GroupItem(THxGroup* group)
{
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(GroupImage())), group->Name);
    item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(group)));
    return item;
}

} // namespace

// Replaces both lists with what the server holds. GetGroups also fills m_models and m_metadata,
// which EditFilter later passes to the filter dialog.
bool TfrmHXListGroup::LoadGroups()
{
    m_groups.reset();
    m_original.reset();
    lbGroups->clear();
    m_rights->SetGroup(nullptr);
    const TBusyCursorScope busy;
    THxCommandListGroup command;
    command.Execute(m_session.get(), true);
    if (!command.Succeeded()) {
        command.ShowError(this);
        return false;
    }
    m_groups = command.GetGroups(m_models, m_metadata);
    if (!m_groups) {
        ErrorBox(QStringLiteral("Error: FGroups = nil"));
        return false;
    }
    // Copied before any edit is possible, as ComputeChanges takes every difference from this copy
    // for a change by the user.
    m_original = m_groups->Clone();
    for (const auto& group : m_groups->Items())
        lbGroups->addItem(GroupItem(group.get()));
    SelectRow(lbGroups->count() > 0 ? 0 : -1);
    UpdateActions();
    return true;
}

// Changes `name` only when the user accepts; the value passed in is the text first proposed.
bool TfrmHXListGroup::AskName(const QString& caption, QString& name)
{
    QInputDialog ask(this);
    ask.setWindowTitle(caption);
    ask.setLabelText(LangText(kName));
    ask.setTextValue(name);
    if (ask.exec() != QDialog::Accepted)
        return false;
    name = ask.textValue();
    return true;
}

// With `given` the name is taken from the caller and no question is asked. The group exists only
// in the working list until Commit.
void TfrmHXListGroup::AddGroup(const QString* given)
{
    if (!m_groups)
        return;
    QString name = given ? *given : QString();
    if (!given && !AskName(LangText(kAdd), name))
        return;
    if (const THxGroup* same = m_groups->FindByName(name)) {
        ErrorBoxLangFmt(kExists, same->Name);
        return;
    }
    // The identifier 0 marks a group the server does not know yet; ComputeChanges and ServerHolds
    // rely on it.
    auto group = std::make_unique<THxGroup>(0);
    group->Name = name;
    // The address is taken before the ownership moves to m_groups, because the row needs it
    // afterwards.
    THxGroup* added = group.get();
    m_groups->Add(std::move(group));
    lbGroups->addItem(GroupItem(added));
    SelectRow(lbGroups->count() - 1);
}

// With `given` no question is asked. An unchanged name ends here quietly, before the search that
// would find the group itself and report it as a duplicate.
void TfrmHXListGroup::RenameGroup(const QString* given)
{
    THxGroup* group = SelectedGroup();
    if (!group)
        return;
    QString name = given ? *given : group->Name;
    if (!given && !AskName(LangText(kRename), name))
        return;
    if (name == group->Name)
        return;
    // The search ignores case and finds the group itself: a change of case alone is refused too.
    if (const THxGroup* same = m_groups->FindByName(name)) {
        ErrorBoxLangFmt(kExists, same->Name);
        return;
    }
    group->Name = name;
    lbGroups->currentItem()->setText(name);
}

void TfrmHXListGroup::DeleteGroup()
{
    THxGroup* group = SelectedGroup();
    if (!group)
        return;
    // Marked and not removed: ComputeChanges needs the object and its identifier to tell the
    // server what to delete.
    group->Deleted = true;
    const int row = lbGroups->currentRow();
    delete lbGroups->takeItem(row);
    // The row above becomes current, or the new first row when the first was deleted: of three
    // rows, deleting row 2 selects row 1, deleting row 0 selects row 0, and deleting the last one
    // left selects none.
    SelectRow(row > 0 ? row - 1 : (lbGroups->count() > 0 ? 0 : -1));
}

void TfrmHXListGroup::EditFilter()
{
    THxGroup* group = SelectedGroup();
    if (!group)
        return;
    TfrmHxModelGroupItemFilter filters(this);
    // The result is not needed: on OK the dialog writes the filters into this working group, and
    // they wait there for the commit.
    filters.Execute(m_session.get(), group, &m_metadata.Database, &m_models);
}

// Sorts the working groups into those to delete and those to send. With group 3 deleted, 5
// changed, 6 untouched and two new ones A and B, toDelete gets 3 and toAddOrUpdate gets B, A, 5.
// The pointers belong to m_groups. False when a known group has no original; unless `quiet`, that
// is reported and the dialog ends with 2.
bool TfrmHXListGroup::ComputeChanges(std::vector<THxGroup*>& toDelete, std::vector<THxGroup*>& toAddOrUpdate, bool quiet)
{
    toDelete.clear();
    toAddOrUpdate.clear();
    if (!m_groups || !m_original)
        return true;
    std::vector<THxGroup*> copy;
    for (const auto& group : m_groups->Items())
        copy.push_back(group.get());
    // Runs backwards so that erasing an entry does not shift those still to be visited.
    for (int i = static_cast<int>(copy.size()) - 1; i >= 0; --i) {
        THxGroup* group = copy[static_cast<size_t>(i)];
        if (!group->Deleted)
            continue;
        copy.erase(copy.begin() + i);
        // A group added and deleted before any commit has identifier 0 and goes into neither list,
        // since the server never had it. This pass must come before the next one, which would
        // otherwise send it as new.
        if (group->Id != 0)
            toDelete.push_back(group);
    }
    for (int i = static_cast<int>(copy.size()) - 1; i >= 0; --i) {
        THxGroup* group = copy[static_cast<size_t>(i)];
        if (group->Id != 0)
            continue;
        copy.erase(copy.begin() + i);
        toAddOrUpdate.push_back(group);
    }
    // What remains is known to the server and not deleted, so it is sent only if it differs from
    // its original.
    for (THxGroup* group : copy) {
        THxGroup* original = m_original->FindById(group->Id);
        if (!original) {
            if (quiet)
                return false;
            ErrorBox(QStringLiteral("Internal error: cannot find original group %1").arg(group->Id));
            m_askBeforeClosing = false;
            done(2);
            return false;
        }
        if (!group->SameAs(*original))
            toAddOrUpdate.push_back(group);
    }
    return true;
}

// Sends the differences, or closes with 2 when there are none. A failure the server reported is
// shown and the dialog stays open with the changes.
void TfrmHXListGroup::Commit()
{
    m_askBeforeClosing = false;
    std::vector<THxGroup*> toDelete;
    std::vector<THxGroup*> toAddOrUpdate;
    if (!ComputeChanges(toDelete, toAddOrUpdate))
        return;
    if (toDelete.empty() && toAddOrUpdate.empty()) {
        done(2);
        return;
    }
    // The command works on clones, so the working groups and the rows pointing to them stay as
    // they are if it fails. Both lists must live until Execute has returned.
    THxGroupList deleted;
    THxGroupList changed;
    for (const THxGroup* group : toDelete)
        deleted.Add(group->Clone());
    for (const THxGroup* group : toAddOrUpdate)
        changed.Add(group->Clone());
    THxCommandEditGroups command;
    command.Deleted = &deleted;
    command.Changed = &changed;
    command.Execute(m_session.get(), false);
    if (command.Succeeded()) {
        done(1);
        return;
    }
    // The dialog stays open from here unless the groups prove to be saved, so closing it must ask
    // again.
    m_askBeforeClosing = true;
    if (!command.AnswerLost()) {
        command.ShowError(this);
        return;
    }
    // The server may have done it all the same; sent again, the new groups
    // would be refused as names already used.
    if (ServerHolds(deleted, changed)) {
        m_askBeforeClosing = false;
        InfoBoxLang(kSavedThoughAnswerLost);
        done(1);
        return;
    }
    // Nothing is lost: the dialog keeps the changes for the next commit.
    ErrorBoxLang(kNotSavedAnswerLost);
}

// Reads the groups again and tells whether each deletion and each change sent is there. False at
// the first difference, and also when the list cannot be read.
bool TfrmHXListGroup::ServerHolds(const THxGroupList& deleted, const THxGroupList& changed)
{
    THxCommandListGroup command;
    command.Execute(m_session.get(), false);
    // Separate from m_models and m_metadata, which the open dialog still uses with its working
    // groups.
    THxModelList models;
    THxClientMetadata metadata;
    const std::unique_ptr<THxGroupList> stored = command.Succeeded() ? command.GetGroups(models, metadata) : nullptr;
    if (!stored)
        return false;
    // A deleted group may be absent from the list or still be in it with its mark; both count as
    // deleted.
    for (const auto& group : deleted.Items())
        if (const THxGroup* kept = stored->FindById(group->Id); kept && !kept->Deleted)
            return false;
    for (const auto& group : changed.Items()) {
        // A new group can only be searched by name. If "Sales" was sent with identifier 0 and is
        // stored as 12, the clone takes 12 before the comparison, so that the identifier alone
        // does not make them differ.
        THxGroup* kept = group->Id != 0 ? stored->FindById(group->Id) : stored->FindByName(group->Name);
        if (!kept)
            return false;
        // A new group gets its identifier from the server.
        const std::unique_ptr<THxGroup> sent = group->Clone();
        sent->Id = kept->Id;
        if (!sent->SameAs(*kept))
            return false;
    }
    return true;
}

// Leaves at once, without the question about lost changes: the action's own text already says it
// cancels.
void TfrmHXListGroup::Cancel()
{
    m_askBeforeClosing = false;
    done(2);
}

// True at once when the question has been disarmed, and without asking when nothing differs from
// the loaded groups. It does not close anything itself; reject and closeEvent act on the answer.
bool TfrmHXListGroup::MayClose()
{
    if (!m_askBeforeClosing)
        return true;
    std::vector<THxGroup*> toDelete;
    std::vector<THxGroup*> toAddOrUpdate;
    // A group without its untouched copy counts as a change to lose.
    const bool computed = ComputeChanges(toDelete, toAddOrUpdate, true);
    if (computed && toDelete.empty() && toAddOrUpdate.empty())
        return true;
    return WarningYesNoLang(kCloseQuestion) == IDYES;
}

// Escape arrives here. It ends with 2 rather than the 0 of QDialog::reject, so that leaving gives
// the same result as Cancel.
void TfrmHXListGroup::reject()
{
    if (MayClose())
        done(2);
}

void TfrmHXListGroup::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open with its changes when the user answers no.
    if (!MayClose()) {
        event->ignore();
        return;
    }
    // Asked once: the close that follows goes through reject.
    m_askBeforeClosing = false;
    QDialog::closeEvent(event);
}
