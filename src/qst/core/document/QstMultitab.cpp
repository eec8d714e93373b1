/*
 * Loads a multi-tab group and a transposition from XML, shows the group's properties to an editor,
 * and maps items to their sheet copies. Loading fills the masters and marks their sheets as held
 * by the group; in answer mode AddChildSheet records the copies, which GetSheetForItem finds by
 * master and item. The masters must be complete before the first copy, because the maps are sized
 * from them once. Permission to add and delete implies permission to rename throughout.
 */
#include "qst/core/document/QstMultitab.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "common/text/NumberText.h"
#include "common/xml/SAXElement.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"

namespace {
const QString kModule = QStringLiteral("Qst/UQst");
}

TQstMultitabGroup::TQstMultitabGroup(TQuestionnaire* questionnaire)
    : TQstObjectWithProperties(questionnaire, StaticClassName())
{
}

QString TQstMultitabGroup::GetKindName() const { return LangText(QstText::KindMultitab); }

// Turning add/delete on also turns renaming on. Turning it off leaves renaming as it was, so a
// group switched on and off again still allows it.
void TQstMultitabGroup::SetAddDeleteAllowed(bool value)
{
    m_addDelete = value;
    if (value)
        m_rename = true;
}

void TQstMultitabGroup::AddMaster(TQstSheet* sheet)
{
    sheet->SetGroup(this);
    m_masters.push_back(sheet);
}

void TQstMultitabGroup::LoadFromXml(const TSAXElement& element, int version)
{
    m_masters.clear();
    Name = element.GetAttr(QStringLiteral("name"), QString());
    DisplayName = element.GetAttr(QStringLiteral("d"), QString());
    if (version > 2) {
        // Rename is read before add/delete so that SetAddDeleteAllowed can raise it: rename false
        // with adddel true ends with both allowed. In the other order m_rename would stay false,
        // and renaming would be lost once add/delete is switched off.
        m_rename = element.GetAttrBool(QStringLiteral("rename"), false);
        SetAddDeleteAllowed(element.GetAttrBool(QStringLiteral("adddel"), false));
    } else {
        // Up to version 2 either of two flags, add or del, grants add/delete and renaming
        // together; with neither, both are denied.
        const bool addDelete =
            element.GetAttrBool(QStringLiteral("add"), false) || element.GetAttrBool(QStringLiteral("del"), false);
        m_rename = addDelete;
        SetAddDeleteAllowed(addDelete);
    }
    ItemsSource = element.GetAttr(QStringLiteral("itemssrc"), QString());
    const TSAXElement* sheets = element.FindChild(QStringLiteral("sheets"));
    if (!sheets)
        throw EQstOpenError(LangTextFmt(QstText::GroupWithoutSheets, Name));
    TssQstWorkbook& workbook = Questionnaire().Workbook();
    for (int i = 0; i < sheets->GetChildCount(); ++i) {
        const int index = sheets->GetChild(i)->GetAttrInt(QStringLiteral("i"), -1);
        auto* sheet = workbook.QstSheet(index);
        if (!sheet)
            throw EQstOpenError(LangTextFmt(QstText::GroupSheetMissing, Name, index));
        // A sheet already marked with this same group passes here, which lets a group be loaded
        // again; a sheet listed twice in one load is caught by the search in m_masters.
        if (sheet->Group() && sheet->Group() != this)
            throw EQstOpenError(LangTextFmt(QstText::GroupSheetTaken, Name, sheet->Name()));
        if (std::find(m_masters.begin(), m_masters.end(), sheet) != m_masters.end())
            throw EQstOpenError(LangTextFmt(QstText::GroupSheetTwice, Name, sheet->Name()));
        AddMaster(sheet);
    }
}

// Adds the master's name only where the copies of one item need telling apart. For item Paris, a
// visible master Data and a hidden Calc give Paris and Paris-Calc; two visible masters Data and
// Notes give Paris-Data and Paris-Notes; a sole master gives Paris, hidden or not.
QString TQstMultitabGroup::GetNewSheetName(int master, const QString& item) const
{
    if (master < 0 || master >= int(m_masters.size()))
        throw Exception(ClassName() + QStringLiteral(".GetNewSheetName: index out of bounds"));
    const TQstSheet* sheet = m_masters[size_t(master)];
    QString name;
    if (m_masters.size() == 1) {
        name = item;
    } else if (sheet->IsHidden()) {
        name = item + QLatin1Char('-') + sheet->Name();
    } else {
        bool othersHidden = true;
        for (const TQstSheet* other : m_masters)
            othersHidden = othersHidden && (other == sheet || other->IsHidden());
        name = othersHidden ? item : item + QLatin1Char('-') + sheet->Name();
    }
    return TssSheet::SanitizeName(name);
}

void TQstMultitabGroup::CheckAnswerMode(const char* operation) const
{
    if (Questionnaire().Mode() != TQuestionnaire::Answer)
        throw Exception(QString::fromLatin1(operation) + QStringLiteral(": FOwner.Mode <> qmAnswer"));
}

void TQstMultitabGroup::CheckMaster(int master, const char* operation) const
{
    if (master < 0 || master >= int(m_masters.size()))
        throw Exception(QString::fromLatin1(operation) + QStringLiteral(": AMasterIdx out of bounds"));
}

void TQstMultitabGroup::AddChildSheet(int master, int itemIndex, TQstSheet* sheet, const QString& item)
{
    CheckAnswerMode("AddChildSheet");
    CheckMaster(master, "AddChildSheet");
    // The maps are made at the first copy, one for each master present at that moment. CheckMaster
    // tests against m_masters, not against the maps, so masters have to be added first.
    if (m_items.empty())
        m_items.resize(m_masters.size());
    QHash<QString, TQstSheet*>& items = m_items[size_t(master)];
    if (items.contains(item))
        throw Exception(QStringLiteral("AddChildSheet: duplicate sheet"));
    items.insert(item, sheet);
    sheet->SetItem(item, itemIndex);
}

TQstSheet* TQstMultitabGroup::GetSheetForItem(int master, const QString& item) const
{
    CheckAnswerMode("GetSheetForItem");
    CheckMaster(master, "GetSheetForItem");
    // Asking before any copy is recorded raises, whereas an item unknown to the master gives null.
    if (m_items.empty())
        throw Exception(QStringLiteral("GetSheetForItem: not Assigned(FItemsSheets)"));
    return m_items[size_t(master)].value(item, nullptr);
}

int TQstMultitabGroup::GetFirstSheetIndex() const
{
    CheckAnswerMode("GetFirstSheetIndex");
    TssQstWorkbook& workbook = Questionnaire().Workbook();
    for (int i = 0; i < workbook.GetSheetCount(); ++i)
        if (auto* sheet = workbook.QstSheet(i); sheet && sheet->Group() == this)
            return i;
    return -1;
}

bool TQstMultitabGroup::GetItemCell(const TQstSheet& sheet, TssPoint& cell) const
{
    TssCustomCellInfoStorage& infos = const_cast<TQstSheet&>(sheet).Cells().CellInfos();
    infos.BeginIterate();
    TssPoint p;
    TssCustomCellInfo* info = nullptr;
    bool found = false;
    // The loop stops through found rather than a return, so that EndIterate closes the iteration
    // in both outcomes. cell is written only on a match.
    while (!found && infos.HasNext(p, info))
        if (auto* qst = QstCellInfoOf(info);
            qst && dynamic_cast<TQstComponentControl*>(qst->Component()) && qst->Component()->Name() == Name) {
            cell = p;
            found = true;
        }
    infos.EndIterate();
    return found;
}

void TQstMultitabGroup::GetProperty(TssSheet*, int, int, int index, TQstPropertyRecord& record) const
{
    CheckPropertyIndex(index, "GetProperty");
    static constexpr TLanguageStrings AddDelete{u"Ajout/suppression d'items", u"Add/Delete items"};
    static constexpr TLanguageStrings Rename{u"Renommage d'items", u"Rename items"};
    static constexpr TLanguageStrings Source{u"Entête source d'items", u"Items source header"};
    static constexpr TLanguageStrings Count{u"Nombre d'items (est.)", u"Item count (est.)"};
    record.Owner = TQstPropertyRecord::MultitabGroup;
    record.Index = index;
    record.Visible = true;
    record.ReadOnly = false;
    record.Editor = TQstPropertyRecord::FreeText;
    switch (index) {
    case 0:
        record.Caption = QStringLiteral("Name");
        record.Value = Name;
        return;
    case 1:
        record.Caption = LangText(QstText::DisplayName);
        record.Value = DisplayName;
        return;
    case 2:
        record.Caption = LangText(AddDelete);
        record.Editor = TQstPropertyRecord::Boolean;
        record.Value = QstBoolToText(m_addDelete);
        return;
    case 3:
        record.Caption = LangText(Rename);
        record.Editor = TQstPropertyRecord::Boolean;
        record.Value = QstBoolToText(IsRenameAllowed());
        // While add/delete is allowed renaming cannot be refused, so the value shows true and is
        // locked.
        record.ReadOnly = m_addDelete;
        return;
    case 4:
        record.Caption = LangText(Source);
        record.Value = ItemsSource;
        return;
    default:
        record.Caption = LangText(Count);
        record.Editor = TQstPropertyRecord::Integer;
        record.Value = QString::number(EstimatedCount);
        return;
    }
}

bool TQstMultitabGroup::SetProperty(TssSheet*, int, int, const TQstPropertyRecord& record, std::vector<int>& changed)
{
    CheckPropertyIndex(record.Index, "SetProperty");
    changed.clear();
    const QString& text = record.Value;
    switch (record.Index) {
    case 0: {
        if (text == Name)
            return false;
        HX_ASSERT(bool(Questionnaire().OnGroupRename), kModule, __LINE__);
        // The handler sees the group with its old Name beside the new text, and can clear accept
        // to veto; the name is stored only afterwards.
        bool accept = true;
        Questionnaire().OnGroupRename(*this, text, accept);
        if (accept)
            Name = text;
        return accept;
    }
    case 1:
        if (text == DisplayName)
            return false;
        DisplayName = text;
        return true;
    case 2: {
        // Property 3 depends on add/delete for both its value and its read-only state. It is
        // reported even when the value turns out unchanged.
        changed.push_back(3);
        const bool value = QstTextToBool(text);
        if (value == m_addDelete)
            return false;
        SetAddDeleteAllowed(value);
        return true;
    }
    case 3: {
        const bool value = QstTextToBool(text);
        if (value == IsRenameAllowed())
            return false;
        SetRenameAllowed(value);
        return true;
    }
    case 4:
        if (text == ItemsSource)
            return false;
        ItemsSource = text;
        return true;
    default: {
        if (text == QString::number(EstimatedCount))
            return false;
        int count = 0;
        if (!TryStrToInt(text.trimmed(), count))
            return false;
        // Counts below 1 are raised to 1: 0 and -4 both store 1. Text that is not a number has
        // already been turned down without touching the count.
        EstimatedCount = std::max(1, count);
        return true;
    }
    }
}

// Replaces the previous list, keeping document order, duplicates and empty texts. A child of
// another name raises, with the items before it already in the list.
void TQstTransposition::LoadFromXml(const TSAXElement& element)
{
    Name = element.GetAttr(QStringLiteral("name"), QString());
    Items.clear();
    for (int i = 0; i < element.GetChildCount(); ++i) {
        const TSAXElement* child = element.GetChild(i);
        if (child->LocalName() != QLatin1String("item"))
            throw EQstOpenError(LangTextFmt(QstText::TranspositionElement, Name, child->LocalName()));
        Items << child->Text();
    }
}
