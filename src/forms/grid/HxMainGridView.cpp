/*
 * Loads a session's objects into grid rows and keeps the user's place across reloads. Refresh
 * drives it: it saves which top groups are open, calls the derived LoadData, which can hand the
 * work to LoadObjects, then restores the groups and selects the pending row. Rows and objects are
 * tied by record index alone, so m_objectList is null while the rows do not match a list.
 * SetSession starts over: the next load that succeeds counts as the first and opens the groups.
 */
#include "forms/grid/HxMainGridView.h"

#include "common/base/Clock.h"
#include "common/base/HxException.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "hxclient/objects/HxObjectList.h"

#include <QCoreApplication>
#include <QHeaderView>

#include <algorithm>

namespace {

const TLanguageStrings kNotConnected{u"Non connecté", u"Not connected"};

QFileIconProvider* gFileIcons = nullptr;

bool Contains(const std::vector<QVariant>& values, const QVariant& value)
{
    // Texts compare without regard to case, as they do when Rebuild forms the groups, so a group
    // whose first record now reads "PARIS" is still found as "Paris".
    return std::any_of(values.begin(), values.end(),
        [&](const QVariant& v) { return CompareGridValues(v, value) == 0 && v.isNull() == value.isNull(); });
}

} // namespace

void CreateSharedFileIcons()
{
    if (!gFileIcons)
        gFileIcons = new QFileIconProvider;
}

void FreeSharedFileIcons()
{
    delete gFileIcons;
    gFileIcons = nullptr;
}

QFileIconProvider* SharedFileIcons()
{
    return gFileIcons;
}

THxMainGridView::THxMainGridView(QWidget* owner) : THxGridView(owner) {}

THxMainGridView::~THxMainGridView()
{
    if (const auto manager = Languages())
        manager->UnregisterComponent(this);
}

void THxMainGridView::Initialize()
{
    ClearColumns();
    if (const auto manager = Languages())
        manager->RegisterComponent(this);
    LoadLayout();
    m_firstLoad = true;
    m_pendingFocusIndex = -1;
    m_pendingObjectId = -1;
}

void THxMainGridView::ClearColumns()
{
    THxGridView::ClearColumns();
    View()->BeginUpdate();
    // LanguageChanged sets the caption of description id n on column n, so the columns must be
    // added in id order.
    for (int id = 0; id < GetColumnCount(); ++id)
        AddColumn(LangText(GetColumnCaption(id)), GetColumnValueType(id));
    View()->EndUpdate();
}

void THxMainGridView::ApplyDefaultLayout()
{
    View()->BeginUpdate();
    const int groupId = GetDefaultGroupColumn();
    for (int tag = 0; tag < View()->ColumnCount(); ++tag) {
        TcxOmbrelGridColumn* column = View()->Column(tag);
        // The grouped column is hidden because its value stands in the group rows. A default of -1
        // matches no tag, which leaves the list ungrouped with its columns shown.
        column->GroupIndex = column->Tag == groupId ? 0 : -1;
        column->SetVisible(column->Tag != groupId);
    }
    // EndUpdate rebuilds only a view marked as changed; this marks it, and the open update holds
    // the rebuild until then.
    View()->Changed();
    View()->EndUpdate();
}

void THxMainGridView::DblClick()
{
    if (m_editAction && m_editAction->isVisible())
        m_editAction->trigger();
}

void THxMainGridView::SetSession(const THxSession* session, bool reload)
{
    m_lastLoadTime = 0;
    m_session.reset();
    m_firstLoad = true;
    if (session)
        m_session = session->Clone();
    else if (reload)
        Refresh();
}

bool THxMainGridView::LoadData(QString& errorText)
{
    m_objectList = nullptr;
    if (!View())
        return false;
    ClearData();
    // The time of the attempt: it is set even when the missing session makes the load fail.
    m_lastLoadTime = QDateTimeToDateTime(TClock::NowDateTime().toUTC());
    if (!m_session) {
        errorText = LangText(kNotConnected);
        return false;
    }
    errorText.clear();
    return true;
}

bool THxMainGridView::LoadObjects(QString& errorText, THxObjectList& target, const TFetch& fetch,
                                  const TFillRow& fillRow)
{
    // Read first, because LoadData drops the list the selection is looked up in.
    const std::int64_t selected = GetSelectedId();
    // Named with its class to bypass the virtual call: a derived LoadData that calls LoadObjects
    // would otherwise be entered again without end.
    if (!THxMainGridView::LoadData(errorText))
        return false;
    std::unique_ptr<THxObjectList> objects;
    try {
        objects = fetch(*m_session, errorText);
    } catch (const Exception& e) {
        errorText = e.Message();
        objects.reset();
    }
    if (!objects) {
        if (errorText.isEmpty())
            errorText = LangText(kNotConnected);
        target.Clear();
        return false;
    }
    target.Swap(*objects);
    // SetRecordCount and SetValue each rebuild the model outside an update; filling 8 cells in 500
    // rows that way would mean 4000 rebuilds instead of one.
    View()->BeginUpdate();
    View()->SetRecordCount(target.Count());
    for (int record = 0; record < target.Count(); ++record)
        fillRow(record, *target.GetItem(record));
    View()->EndUpdate();
    m_objectList = &target;
    // This just notes the row's index; RestoreGroupState selects the row after it has put the
    // groups back.
    FocusById(selected);
    return true;
}

void THxMainGridView::Refresh()
{
    m_lastErrorText.clear();
    if (!m_firstLoad)
        SaveGroupState();
    const bool ok = LoadData(m_lastErrorText);
    m_loadFailed = !ok;
    // m_firstLoad still has its value from before the load, so a save is matched by a restore. A
    // failed first load leaves it set, and the next good one is treated as the first.
    if (!m_firstLoad)
        RestoreGroupState();
    const bool first = m_firstLoad && ok;
    if (first) {
        m_firstLoad = false;
        m_rowsFitted = false;
        ExpandAllGroups();
    }
    // The columns fit the first load, and again the first rows that come
    // after an empty one (a history empty at connection shows the runs
    // launched since); then they keep the widths the user gave them. An
    // empty list, such as the one left by a disconnection, keeps them too.
    if (ok && !m_rowsFitted && (first || View()->RecordCount() > 0)) {
        m_rowsFitted = View()->RecordCount() > 0;
        ApplyBestFit();
    }
}

TcxOmbrelGridColumn* THxMainGridView::FirstGroupColumn() const
{
    TcxOmbrelGridColumn* first = nullptr;
    for (int tag = 0; tag < View()->ColumnCount(); ++tag) {
        TcxOmbrelGridColumn* column = View()->Column(tag);
        if (column->GroupIndex == 0 && (!first || column->Index() < first->Index()))
            first = column;
    }
    return first;
}

void THxMainGridView::SaveGroupState()
{
    m_expandedGroups.clear();
    m_collapsedGroups.clear();
    try {
        if (!FirstGroupColumn())
            return;
        for (const QModelIndex& group : View()->GroupRows()) {
            // Groups inside another group are not recorded; they open with their parent, through
            // expandRecursively, when it was open.
            if (group.parent().isValid())
                continue;
            (Grid()->isExpanded(group) ? m_expandedGroups : m_collapsedGroups).push_back(View()->GroupValue(group));
        }
    } catch (...) {
        // A half-read state is dropped; RestoreGroupState then opens the groups as if they were
        // new.
        m_expandedGroups.clear();
        m_collapsedGroups.clear();
    }
}

void THxMainGridView::RestoreGroupState()
{
    try {
        if (FirstGroupColumn()) {
            for (const QModelIndex& group : View()->GroupRows()) {
                if (group.parent().isValid())
                    continue;
                // The rebuild has replaced the old indexes, so groups are matched by value. One in
                // neither list is new and is opened.
                const QVariant value = View()->GroupValue(group);
                if (Contains(m_expandedGroups, value))
                    Grid()->expandRecursively(group);
                else if (Contains(m_collapsedGroups, value))
                    Grid()->collapse(group);
                else
                    Grid()->expandRecursively(group);
            }
        }
    } catch (...) {
        LogGuiException(std::current_exception());
    }
    m_expandedGroups.clear();
    m_collapsedGroups.clear();
    if (m_pendingFocusIndex >= 0) {
        try {
            // A record the filters hide has no index, and the selection is then left alone.
            const QModelIndex row = View()->IndexOfRecord(m_pendingFocusIndex);
            if (row.isValid()) {
                Grid()->scrollTo(row);
                Grid()->setCurrentIndex(row);
                Grid()->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            }
        } catch (...) {
            LogGuiException(std::current_exception());
        }
    }
    // Cleared so that the next reload follows the user's selection instead of this id.
    m_pendingFocusIndex = -1;
    m_pendingObjectId = -1;
}

void THxMainGridView::Bind(QPointer<QAction>& slot, QAction* action, void (THxMainGridView::*operation)())
{
    // The slot is a QPointer and turns null when the action is destroyed. `operation` may name a
    // virtual method, and the call through it reaches the derived list's version.
    slot = action;
    if (action)
        GuardedConnect(action, &QAction::triggered, this, [this, operation] { (this->*operation)(); });
}

void THxMainGridView::SetAddAction(QAction* action)
{
    Bind(m_addAction, action, &THxMainGridView::AddItem);
}

void THxMainGridView::SetEditAction(QAction* action)
{
    Bind(m_editAction, action, &THxMainGridView::EditItem);
}

void THxMainGridView::SetRefreshAction(QAction* action)
{
    Bind(m_refreshAction, action, &THxMainGridView::Refresh);
}

void THxMainGridView::SetDeleteAction(QAction* action)
{
    Bind(m_deleteAction, action, &THxMainGridView::DeleteItem);
}

void THxMainGridView::ExecuteRefresh()
{
    if (!m_refreshAction || !m_refreshAction->isVisible())
        return;
    QCoreApplication::processEvents();
    // The events just handled may have destroyed the action, hence the second test.
    if (m_refreshAction)
        m_refreshAction->trigger();
}

void THxMainGridView::ExecuteDelete()
{
    if (m_deleteAction && m_deleteAction->isVisible())
        m_deleteAction->trigger();
}

THxObject* THxMainGridView::GetSelectedObject() const
{
    const int record = GetSelectedRecordIndex();
    if (!m_objectList || record < 0 || record >= m_objectList->Count())
        return nullptr;
    return m_objectList->GetItem(record);
}

std::int64_t THxMainGridView::GetSelectedId() const
{
    if (!m_objectList)
        return -1;
    // A pending id wins over the selection: with 17 selected and a copy pending as 42, the reload
    // looks for 42.
    if (m_pendingObjectId > 0)
        return m_pendingObjectId;
    if (const THxObject* object = GetSelectedObject())
        return object->Id;
    return -1;
}

QSet<qint64> THxMainGridView::ListedIds() const
{
    QSet<qint64> ids;
    for (int i = 0; m_objectList && i < m_objectList->Count(); ++i)
        ids.insert(m_objectList->GetItem(i)->Id);
    return ids;
}

void THxMainGridView::FocusById(std::int64_t id)
{
    m_pendingFocusIndex = -1;
    if (!m_objectList)
        return;
    // An id that is gone, such as a deleted object's, leaves -1, and the reload then selects no
    // row.
    for (int i = 0; i < m_objectList->Count(); ++i)
        if (m_objectList->GetItem(i)->Id == id) {
            m_pendingFocusIndex = i;
            return;
        }
}

void THxMainGridView::LanguageChanged()
{
    if (!View() || View()->ColumnCount() != GetColumnCount())
        return;
    for (int tag = 0; tag < View()->ColumnCount(); ++tag)
        View()->Column(tag)->Caption = LangText(GetColumnCaption(tag));
    emit View()->headerDataChanged(Qt::Horizontal, 0, View()->ColumnCount() - 1);
    // Group rows read their column's caption when painted; rebuilding the
    // rows instead would close every group before the reload saves them.
    Grid()->viewport()->update();
    ExecuteRefresh();
    // The other language's captions and texts whole.
    WidenToBestFit();
}
