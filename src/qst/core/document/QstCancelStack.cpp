/*
 * Keeps a respondent's changes as a list of typed snapshots. Push hands the object and its kind to
 * MakeSnapshot, which builds the matching TCancelInfo, and stores that with the caption on top of
 * the undo list. A snapshot holds the state at the moment of the call, so a change has to be
 * pushed before it is carried out if the old state is to be kept. Header item and pattern item
 * entries also hold bare pointers to the live object, which must outlive them.
 */
#include "qst/core/document/QstCancelStack.h"

#include "common/base/HxException.h"
#include "qst/core/document/QstPatternFilter.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/model/cells/ssCellList.h"
#include "spreadsheet/model/header/ssSheetHeader.h"
#include "spreadsheet/model/selection/ssUndoRedoData.h"
#include "spreadsheet/model/storage/ssCustomCellInfo.h"

TCancelCustomInfo::TCancelCustomInfo(const TssCell& cell) : TCancelInputInfo(cell)
{
    // The base has already copied the cell and its edit text. Cloning with data brings the stored
    // file's bytes along, so the entry still holds the old attachment after the cell gets another.
    if (const TssCustomCellInfo* info = cell.GetCellInfo())
        Info.reset(info->Clone(true));
}

TCancelCustomInfo::~TCancelCustomInfo() = default;

TCancelPatternFilterInfo::TCancelPatternFilterInfo(const IQstFilteredPattern& pattern)
{
    if (const TQstPatternFilter* filter = pattern.Filter())
        Filter = filter->Clone();
}

TCancelPatternFilterInfo::~TCancelPatternFilterInfo() = default;

TCancelPatternSortingInfo::TCancelPatternSortingInfo(const TQstPatternSorting& sorting) : Sorting(sorting.Clone()) {}

TCancelPatternSortingInfo::~TCancelPatternSortingInfo() = default;

TCancelHeadersInfo::TCancelHeadersInfo(const TssSheetHeader& header) : Header(header.Clone()) {}

TCancelHeadersInfo::~TCancelHeadersInfo() = default;

// Only the item's value is copied. The header stays a pointer to the live object, unlike the full
// clone in TCancelHeadersInfo.
TCancelHeadersItemInfo::TCancelHeadersItemInfo(TssSheetHeader* header, int index)
    : Header(header), Index(index), Item(header->GetItem(index))
{
}

// The item's cells are captured here, so the item must still be in the pattern when the entry is
// made.
TCancelDeletePatternInfo::TCancelDeletePatternInfo(IQstFilteredPattern* pattern, int item)
    : Pattern(pattern), Item(item), Cells(pattern->CreateItemSnapshot(item))
{
}

TCancelDeletePatternInfo::~TCancelDeletePatternInfo() = default;

TCancelMulitpleInputsInfo::TCancelMulitpleInputsInfo(const TssCellList& cells, int first, int second, int third)
    : First(first), Second(second), Third(third)
{
    // Null entries are left out of both the copies and the snapshot's list: {A, null, B} gives two
    // cells. A list of nothing but nulls therefore ends without a snapshot, like an empty one.
    TssCellList present(false);
    for (TssCell* cell : cells)
        if (cell) {
            Cells.push_back(*cell);
            present.Add(cell);
        }
    if (!Cells.empty())
        Snapshot = TssUndoRedoData::FromCells(Cells.front().GetSheet(), &present);
}

TCancelMulitpleInputsInfo::~TCancelMulitpleInputsInfo() = default;

TQstCancelStack::TQstCancelStack(TQuestionnaire* questionnaire) : m_questionnaire(questionnaire)
{
    // Checked once here because Push and Clear use the pointer without asking again.
    HX_CHECK(questionnaire != nullptr);
}

namespace {

// The object of the class the kind expects; anything else breaks the invariant.
template <typename T>
T* Expect(const TQstCancelObject& object)
{
    // get_if gives null when the variant holds another class, and the second test catches a null
    // pointer of the right class.
    T* const* given = std::get_if<T*>(&object);
    HX_CHECK(given != nullptr && *given != nullptr);
    return *given;
}

std::unique_ptr<TCancelInfo> MakeSnapshot(const TQstCancelObject& object, TQstCancelKind kind, int first,
                                          int second, int third)
{
    // There is no default branch: a value outside the enumeration drops to the failing check
    // below.
    switch (kind) {
    case TQstCancelKind::Input:
        return std::make_unique<TCancelInputInfo>(*Expect<TssCell>(object));
    case TQstCancelKind::CustomInput:
        return std::make_unique<TCancelCustomInfo>(*Expect<TssCell>(object));
    case TQstCancelKind::PatternFilter:
        return std::make_unique<TCancelPatternFilterInfo>(*Expect<IQstFilteredPattern>(object));
    case TQstCancelKind::PatternSorting:
        return std::make_unique<TCancelPatternSortingInfo>(*Expect<TQstPatternSorting>(object));
    case TQstCancelKind::Headers:
        return std::make_unique<TCancelHeadersInfo>(*Expect<TssSheetHeader>(object));
    case TQstCancelKind::HeaderItem:
        return std::make_unique<TCancelHeadersItemInfo>(Expect<TssSheetHeader>(object), first);
    // An insertion copies no cells, only the pattern and two numbers, while the deletion below
    // also captures the item's cells.
    case TQstCancelKind::InsertPatternItem: {
        IQstFilteredPattern* pattern = Expect<IQstFilteredPattern>(object);
        HX_CHECK(first != 0);
        return std::make_unique<TCancelInsertPatternInfo>(pattern, first, second);
    }
    case TQstCancelKind::DeletePatternItem: {
        IQstFilteredPattern* pattern = Expect<IQstFilteredPattern>(object);
        HX_CHECK(first != 0);
        return std::make_unique<TCancelDeletePatternInfo>(pattern, first);
    }
    case TQstCancelKind::MultipleInputs:
        return std::make_unique<TCancelMulitpleInputsInfo>(*Expect<TssCellList>(object), first, second, third);
    }
    HX_CHECK(false);
    return nullptr;
}

} // namespace

void TQstCancelStack::Push(const QString& caption, TQstCancelObject object, TQstCancelKind kind, int first,
                           int second, int third)
{
    // In any other mode the call ends before the object is looked at, so a wrong object or number
    // goes unnoticed there.
    if (m_questionnaire->Mode() != TQuestionnaire::Answer)
        return;
    auto item = std::make_unique<TQstCancelItem>();
    item->Caption = caption;
    item->Kind = kind;
    // Built before either list changes, so an exception while copying leaves both as they were.
    item->Info = MakeSnapshot(object, kind, first, second, third);
    m_undo.push_back(std::move(item));
    // Redoable entries followed from the state before this change and no longer fit after it.
    m_redo.clear();
}

// Entries that the last Push removed from the redo list do not come back.
void TQstCancelStack::DropLast()
{
    if (!m_undo.empty())
        m_undo.pop_back();
}

// The destructor passes false, so the questionnaire is not touched while the stack is being
// destroyed.
void TQstCancelStack::Clear(bool markModified)
{
    m_undo.clear();
    m_redo.clear();
    if (markModified)
        m_questionnaire->Modified = true;
}

void TQstCancelStack::MoveTopToRedo()
{
    if (m_undo.empty())
        return;
    m_redo.push_back(std::move(m_undo.back()));
    m_undo.pop_back();
}
