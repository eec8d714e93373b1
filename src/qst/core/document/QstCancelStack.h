#pragma once
// The record of a respondent's changes in answer mode: one entry per
// accepted input, toggle, attachment, paste or clearing, each with a caption
// and its own snapshot of what the change touched. Entries are recorded,
// dropped and cleared; nothing here takes one back.

#include "spreadsheet/model/cells/ssCell.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

class IQstFilteredPattern;
class TQstPatternFilter;
class TQstPatternSorting;
class TQuestionnaire;
class TssCellList;
class TssCustomCellInfo;
class TssSheetHeader;
class TssUndoRedoData;

enum class TQstCancelKind : uint8_t {
    Input = 0,
    CustomInput = 1,
    PatternFilter = 2,
    PatternSorting = 3,
    Headers = 4,
    HeaderItem = 5,
    InsertPatternItem = 6,
    DeletePatternItem = 7,
    MultipleInputs = 8,
};

// What a change is recorded from; the kind decides which one is expected.
using TQstCancelObject =
    std::variant<TssCell*, TQstPatternSorting*, TssSheetHeader*, IQstFilteredPattern*, TssCellList*>;

class TCancelInfo {
public:
    virtual ~TCancelInfo() = default;
};

class TCancelInputInfo : public TCancelInfo {
public:
    explicit TCancelInputInfo(const TssCell& cell) : Cell(cell), Text(cell.GetEditText()) {}
    TssCell Cell;
    QString Text;
};

class TCancelCustomInfo : public TCancelInputInfo {
public:
    explicit TCancelCustomInfo(const TssCell& cell);
    ~TCancelCustomInfo() override;
    // With its stored file; none when the cell had no information.
    std::unique_ptr<TssCustomCellInfo> Info;
};

class TCancelPatternFilterInfo : public TCancelInfo {
public:
    explicit TCancelPatternFilterInfo(const IQstFilteredPattern& pattern);
    ~TCancelPatternFilterInfo() override;
    // None when the pattern had no filter.
    std::unique_ptr<TQstPatternFilter> Filter;
};

class TCancelPatternSortingInfo : public TCancelInfo {
public:
    explicit TCancelPatternSortingInfo(const TQstPatternSorting& sorting);
    ~TCancelPatternSortingInfo() override;
    std::unique_ptr<TQstPatternSorting> Sorting;
};

class TCancelHeadersInfo : public TCancelInfo {
public:
    explicit TCancelHeadersInfo(const TssSheetHeader& header);
    ~TCancelHeadersInfo() override;
    std::unique_ptr<TssSheetHeader> Header;
};

class TCancelHeadersItemInfo : public TCancelInfo {
public:
    TCancelHeadersItemInfo(TssSheetHeader* header, int index);
    TssSheetHeader* Header;
    int Index;
    uint32_t Item;
};

class TCancelInsertPatternInfo : public TCancelInfo {
public:
    TCancelInsertPatternInfo(IQstFilteredPattern* pattern, int first, int second)
        : Pattern(pattern), First(first), Second(second) {}
    IQstFilteredPattern* Pattern;
    int First;
    int Second;
};

class TCancelDeletePatternInfo : public TCancelInfo {
public:
    // `item` is 1-based.
    TCancelDeletePatternInfo(IQstFilteredPattern* pattern, int item);
    ~TCancelDeletePatternInfo() override;
    IQstFilteredPattern* Pattern;
    int Item;
    std::unique_ptr<TssUndoRedoData> Cells;
};

class TCancelMulitpleInputsInfo : public TCancelInfo {
public:
    TCancelMulitpleInputsInfo(const TssCellList& cells, int first, int second, int third);
    ~TCancelMulitpleInputsInfo() override;
    std::vector<TssCell> Cells;
    // Taken on the first cell's sheet; none for an empty list.
    std::unique_ptr<TssUndoRedoData> Snapshot;
    int First;
    int Second;
    int Third;
};

struct TQstCancelItem {
    QString Caption;
    std::unique_ptr<TCancelInfo> Info;
    TQstCancelKind Kind = TQstCancelKind::Input;
};

class TQstCancelStack {
public:
    // A missing questionnaire is a broken invariant.
    explicit TQstCancelStack(TQuestionnaire* questionnaire);
    ~TQstCancelStack() { Clear(false); }
    TQstCancelStack(const TQstCancelStack&) = delete;
    TQstCancelStack& operator=(const TQstCancelStack&) = delete;

    // Answer mode only: records the change and forgets everything redoable.
    // An object of the wrong class for the kind is a broken invariant, as is
    // a first number of 0 for an inserted or deleted pattern item.
    void Push(const QString& caption, TQstCancelObject object, TQstCancelKind kind, int first = 0, int second = 0,
              int third = 0);
    void DropLast();
    void Clear(bool markModified);

    int Count() const { return int(m_undo.size()); }
    int RedoCount() const { return int(m_redo.size()); }
    const TQstCancelItem& Top() const { return *m_undo.back(); }
    const TQstCancelItem& Item(int index) const { return *m_undo.at(size_t(index)); }

protected:
    // Moves the top entry to the redo stack (what taking it back would do).
    void MoveTopToRedo();

private:
    TQuestionnaire* m_questionnaire;
    std::vector<std::unique_ptr<TQstCancelItem>> m_undo;
    std::vector<std::unique_ptr<TQstCancelItem>> m_redo;
};
