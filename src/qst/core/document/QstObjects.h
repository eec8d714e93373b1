#pragma once
// The small types the questionnaire rests on: its objects with their ids and
// designer property lists, the owning list with an index by id, the id
// generator, the document's properties and the stamp the server writes into a
// questionnaire it sends.

#include "common/base/HxException.h"
#include "common/base/Rect.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <climits>
#include <memory>
#include <unordered_map>
#include <vector>

class TQuestionnaire;
class TSAXElement;
class TssSheet;

// A document that cannot be opened; its message is shown as it is.
class EQstOpenError : public Exception {
public:
    using Exception::Exception;
};

class TQstObject {
public:
    // Raises "<class>.Create: AOwner=nil" without a questionnaire; `className`
    // names the class being made (its own name is not known to this constructor).
    explicit TQstObject(TQuestionnaire* questionnaire, const QString& className = QStringLiteral("TQstObject"));
    virtual ~TQstObject() = default;
    TQstObject(const TQstObject&) = delete;
    TQstObject& operator=(const TQstObject&) = delete;

    virtual QString ClassName() const { return QStringLiteral("TQstObject"); }
    int64_t Id() const { return m_id; }
    // Readers put back the id the document stored.
    void SetId(int64_t id) { m_id = id; }
    TQuestionnaire& Questionnaire() const { return *m_questionnaire; }

private:
    TQuestionnaire* m_questionnaire;
    int64_t m_id = 0;
};

// One line of an object's designer property list.
struct TQstPropertyRecord {
    enum OwnerKind : uint8_t { Component = 2, Pattern = 3, MultitabGroup = 4 };
    enum EditorKind : uint8_t {
        FreeText = 0, Integer = 1, Decimal = 2, Boolean = 3, Name = 4, ItemList = 8, NumberType = 9, DateValue = 10,
        TimeValue = 11, FileFilter = 12, DataSourceForm = 13, PatternKey = 14, ScrollDefault = 15, SortOrder = 16
    };
    uint8_t Owner = Component;
    uint8_t Editor = FreeText;
    int Index = 0;
    QString Caption;
    QString Value;
    bool ReadOnly = false;
    bool Visible = true;
};

class TQstObjectWithProperties : public TQstObject {
public:
    using TQstObject::TQstObject;
    QString ClassName() const override { return QStringLiteral("TQstObjectWithProperties"); }

    virtual QString GetKindName() const = 0;
    virtual int PropertyCount() const = 0;
    // Raises "<class>.GetProperty" for an index outside the list.
    virtual void GetProperty(TssSheet* sheet, int col, int row, int index, TQstPropertyRecord& record) const;
    // Raises "<class>.SetProperty" for an index outside the list; the indices
    // of other properties whose state changed go to `changed`.
    virtual bool SetProperty(TssSheet* sheet, int col, int row, const TQstPropertyRecord& record,
                             std::vector<int>& changed);

protected:
    void CheckPropertyIndex(int index, const char* operation) const;
};

// An owning or sharing list of questionnaire objects, with an index by id.
template <typename T>
class TQstObjectList {
public:
    TQstObjectList(bool ownsObjects, bool indexed) : m_owns(ownsObjects), m_indexed(indexed) {}
    ~TQstObjectList() { Clear(); }
    TQstObjectList(const TQstObjectList&) = delete;
    TQstObjectList& operator=(const TQstObjectList&) = delete;

    static QString ClassName() { return QStringLiteral("TQstObjectList<%1>").arg(T::StaticClassName()); }
    int Count() const { return int(m_items.size()); }
    T* GetItem(int index) const
    {
        if (index < 0 || index >= Count())
            throw Exception(ClassName() + QStringLiteral(": GetItem index out of bounds"));
        return m_items[size_t(index)];
    }
    // Null is ignored and gives -1.
    int Add(T* object)
    {
        if (!object)
            return -1;
        m_items.push_back(object);
        if (m_indexed)
            m_index[object->Id()] = object;
        return Count() - 1;
    }
    // An object that is not in the list is not touched (it may be gone already).
    void Remove(T* object)
    {
        const auto it = std::find(m_items.begin(), m_items.end(), object);
        if (!object || it == m_items.end())
            return;
        if (m_indexed) {
            const auto at = m_index.find(object->Id());
            if (at != m_index.end() && at->second == object)
                m_index.erase(at);
        }
        m_items.erase(it);
        if (m_owns)
            delete object;
    }
    void Clear()
    {
        std::vector<T*> items;
        items.swap(m_items);
        m_index.clear();
        if (m_owns)
            for (T* item : items)
                delete item;
    }
    T* FindById(int64_t id) const
    {
        if (m_indexed) {
            const auto it = m_index.find(id);
            return it == m_index.end() ? nullptr : it->second;
        }
        for (T* item : m_items)
            if (item->Id() == id)
                return item;
        return nullptr;
    }
    void RebuildIndex()
    {
        m_index.clear();
        if (m_indexed)
            for (T* item : m_items)
                m_index[item->Id()] = item;
    }

private:
    std::vector<T*> m_items;
    std::unordered_map<int64_t, T*> m_index;
    bool m_owns;
    bool m_indexed;
};

class TQstIDGenerator {
public:
    int64_t NextID() { return ++m_counter; }
    void SetCounter(int64_t counter) { m_counter = counter; }
    int64_t Counter() const { return m_counter; }

private:
    int64_t m_counter = 256;
};

class TQuestionnaireProperties : public TQstObject {
public:
    explicit TQuestionnaireProperties(TQuestionnaire* questionnaire);
    QString ClassName() const override { return QStringLiteral("TQuestionnaireProperties"); }

    // Every field but the format version.
    void Reset();
    // The "props" element: raises EQstOpenError for a format version outside
    // 1..7; a model id that is not hexadecimal raises a plain error.
    void LoadFromXml(const TSAXElement* element);

    // `value` in document pixels to screen pixels (TScreenMetrics); `ppi` 0
    // takes the document's; without either the value stays.
    int ScaleToScreen(int value, int ppi = 0) const;
    TRect ScaleRectToScreen(const TRect& rect, bool asSize) const;

    QString OldVersion;
    int FormatVersion = 7;
    int Ppi = 0;
    int64_t ModelId = 0;
    QString ModelName;
    QString ModelRepository;
    bool ForceSaveBeforeSend = false;
    bool AskSaveAfterSend = true;
    bool AllowExcelExport = true;
    bool AllowExcelImport = true;
    bool ExportToExcelErrorWarning = true;
    bool HideToolBar = false;
    bool Reserved = false;
    // How the document's workbook compares texts (0 user locale, 1
    // invariant, 2 ordinal); reading the properties sets the workbook's.
    int StringComparerMode = 0;
};

class THXServerSentQstInfo : public TQstObject {
public:
    explicit THXServerSentQstInfo(TQuestionnaire* questionnaire);
    QString ClassName() const override { return QStringLiteral("THXServerSentQstInfo"); }

    void Reset();
    // The "hxserverinfo" element; raises "Invalid qst: cannot find node %s"
    // for a missing required child.
    void LoadFromXml(const TSAXElement& element);

    int64_t CampaignId = 0;
    int64_t QuestionnaireId = 0;
    QString Repository;
    QString SentAddress;
    bool RequiresValidationAddress = false;
    QString ConsolidationAddress;
    QString PublicationAddress;
    QString DocumentName;
    QString InstanceName;
    int PublicationFlags = 0;
    uint8_t AuthMode = 0;
    bool NewWebMode = false;
};

// The columns of a transposition; nothing fills it yet.
struct TQstColumn {
    QString Name;
};
using TQstColumnList = std::vector<std::unique_ptr<TQstColumn>>;

// A hexadecimal text (up to 16 digits) as a signed 64-bit number; raises a
// plain error naming `what` otherwise.
int64_t QstHexToInt64(const QString& text, const QString& what);
// An integer attribute (absent: `defaultValue`); raises a plain error naming
// the attribute when it is there but not a number in `low`..`high`.
int QstIntAttribute(const TSAXElement& element, const QString& name, int defaultValue, int low = INT_MIN,
                    int high = INT_MAX);
