#pragma once
// The base of the main window's five lists: a session copy of its own, the
// columns described by the list, rows loaded on demand with the time of the
// last load, open and closed groups and the focused object kept across
// reloads, captions that follow the language, and the main window's add,
// edit, refresh and delete actions routed to the list.

#include "common/lang/LanguageStrings.h"
#include "common/lang/LocalizedComponent.h"
#include "forms/grid/HxGridView.h"
#include "hxclient/commands/HxSession.h"

#include <QAction>
#include <QFileIconProvider>
#include <QPointer>
#include <QSet>

#include <cstdint>
#include <functional>
#include <memory>

class THxObject;
class THxObjectList;

class THxMainGridView : public THxGridView, public ILocalizedComponent {
public:
    explicit THxMainGridView(QWidget* owner);
    ~THxMainGridView() override;

    // Builds the columns from the description and loads the stored layout;
    // the owner calls it once the list is constructed (the description is
    // the derived list's).
    void Initialize();

    virtual int GetColumnCount() const = 0;
    virtual TLanguageStrings GetColumnCaption(int id) const = 0;
    virtual QString GetColumnValueType(int id) const = 0;
    virtual int GetDefaultGroupColumn() const = 0;
    // The first step of every concrete load; false with the error text when
    // the list cannot load.
    virtual bool LoadData(QString& errorText);
    virtual void AddItem() {}
    virtual void EditItem() {}
    virtual void DeleteItem() {}
    virtual void SaveGroupState();
    virtual void RestoreGroupState();

    void DblClick() override;
    void ApplyDefaultLayout() override;
    void ClearColumns() override;
    void RefreshLanguage() override { LanguageChanged(); }

    // Without a session the list is emptied by a reload, unless `reload` is
    // false (the window is closing: nobody will see it again).
    void SetSession(const THxSession* session, bool reload = true);
    THxSession* Session() const { return m_session.get(); }
    void Refresh();
    void SetAddAction(QAction* action);
    void SetEditAction(QAction* action);
    void SetRefreshAction(QAction* action);
    void SetDeleteAction(QAction* action);
    void ExecuteRefresh();
    void ExecuteDelete();
    THxObject* GetSelectedObject() const;
    std::int64_t GetSelectedId() const;
    // The ids of the objects listed now.
    QSet<qint64> ListedIds() const;
    void FocusById(std::int64_t id);
    void LanguageChanged();

    // UTC; 0 until the first load.
    TDateTime LastLoadTime() const { return m_lastLoadTime; }
    const QString& LastErrorText() const { return m_lastErrorText; }
    bool LoadFailed() const { return m_loadFailed; }
    // The id of a new or copied object to focus after the next reload.
    void SetPendingObjectId(std::int64_t id) { m_pendingObjectId = id; }

protected:
    // Rows are filled in the order of this list: a record index is an index in it.
    void SetObjectList(THxObjectList* list) { m_objectList = list; }
    THxObjectList* ObjectList() const { return m_objectList; }
    // For lists without object ids: the record to focus after the reload.
    void SetPendingFocusIndex(int record) { m_pendingFocusIndex = record; }
    // What a concrete load does: the base load, then `fetch` on the session
    // copy (a new list, or none with the error text); on success `target`
    // takes the objects, a row is filled for each through `fillRow` and the
    // object selected before is focused. A reply that does not decode (the
    // fetch raised) ends as a failed load with the raised text and no rows.
    using TFetch = std::function<std::unique_ptr<THxObjectList>(THxSession& session, QString& errorText)>;
    using TFillRow = std::function<void(int record, const THxObject& object)>;
    bool LoadObjects(QString& errorText, THxObjectList& target, const TFetch& fetch, const TFillRow& fillRow);

private:
    void Bind(QPointer<QAction>& slot, QAction* action, void (THxMainGridView::*operation)());
    TcxOmbrelGridColumn* FirstGroupColumn() const;

    std::vector<QVariant> m_expandedGroups;
    std::vector<QVariant> m_collapsedGroups;
    bool m_firstLoad = true;
    // Whether the columns have fitted rows since the first load.
    bool m_rowsFitted = false;
    QString m_lastErrorText;
    bool m_loadFailed = false;
    std::unique_ptr<THxSession> m_session;
    TDateTime m_lastLoadTime = 0;
    THxObjectList* m_objectList = nullptr;
    QPointer<QAction> m_addAction, m_editAction, m_refreshAction, m_deleteAction;
    int m_pendingFocusIndex = -1;
    std::int64_t m_pendingObjectId = -1;
};

// The process-wide file-icon provider the questionnaire engine draws file
// icons from: made at start-up, freed at shutdown (GUI thread).
void CreateSharedFileIcons();
void FreeSharedFileIcons();
// Null outside that span.
QFileIconProvider* SharedFileIcons();
