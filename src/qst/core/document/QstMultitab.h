#pragma once
// A multi-tab group repeats whole sheets: its masters are the design of one
// item, and in answer mode each item gets a copy of every master, the copies
// of one item side by side. The group maps each master's items to their
// copies. A transposition is a named list of items the document keeps.

#include "qst/core/document/QstObjects.h"
#include "spreadsheet/calc/formula/ssMultiTabGroup.h"
#include "spreadsheet/model/geometry/ssPoint.h"

#include <QHash>
#include <QStringList>

#include <vector>

class TQstSheet;
class TSAXElement;

// Formulas expanded for a group name it as their multi-tab group.
class TQstMultitabGroup : public TQstObjectWithProperties, public TssMultiTabGroup {
public:
    explicit TQstMultitabGroup(TQuestionnaire* questionnaire);
    static QString StaticClassName() { return QStringLiteral("TQstMultitabGroup"); }
    QString ClassName() const override { return StaticClassName(); }
    QString GetKindName() const override;
    int PropertyCount() const override { return 6; }
    void GetProperty(TssSheet* sheet, int col, int row, int index, TQstPropertyRecord& record) const override;
    bool SetProperty(TssSheet* sheet, int col, int row, const TQstPropertyRecord& record,
                     std::vector<int>& changed) override;

    // An element of the containers part; `version` is the document's format
    // version. Raises for a missing "sheets" child, a sheet index outside the
    // workbook or a sheet another group already holds. Does not add itself
    // to the document (the caller does, once it is read).
    void LoadFromXml(const TSAXElement& element, int version);
    // The copy's name for item `item` of master `master`, sanitised.
    QString GetNewSheetName(int master, const QString& item) const;
    void AddChildSheet(int master, int itemIndex, TQstSheet* sheet, const QString& item);
    TQstSheet* GetSheetForItem(int master, const QString& item) const;
    int GetFirstSheetIndex() const;
    // The first cell, in the storage's order, whose component is a control named like the group.
    bool GetItemCell(const TQstSheet& sheet, TssPoint& cell) const;

    const std::vector<TQstSheet*>& Masters() const { return m_masters; }
    void AddMaster(TQstSheet* sheet);
    bool IsRenameAllowed() const { return m_addDelete || m_rename; }
    void SetRenameAllowed(bool value) { m_rename = m_addDelete || value; }
    bool IsAddDeleteAllowed() const { return m_addDelete; }
    void SetAddDeleteAllowed(bool value);

    QString Name;
    QString DisplayName;
    QString ItemsSource;
    int EstimatedCount = 1;

private:
    void CheckAnswerMode(const char* operation) const;
    void CheckMaster(int master, const char* operation) const;

    std::vector<TQstSheet*> m_masters;
    // One map a master, item text (with case) to its copy; made at the first copy.
    std::vector<QHash<QString, TQstSheet*>> m_items;
    bool m_addDelete = false;
    bool m_rename = false;
};

class TQstTransposition {
public:
    // "name" and the text of each "item" child.
    void LoadFromXml(const TSAXElement& element);
    QString Name;
    QStringList Items;
};
