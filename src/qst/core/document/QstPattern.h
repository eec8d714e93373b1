#pragma once
// A pattern: a block of rows of a questionnaire sheet, over fixed columns,
// repeated downward once per item (a line of a table the respondent fills).
// The first item is the model block; the others are copies of it. Items are
// added and removed only through the operations here, which keep every other
// pattern, reference, key message and the print area where they belong. The
// key is a set of the pattern's components whose values must not repeat from
// one item to another.

#include "qst/core/document/QstObjects.h"
#include "qst/core/document/QstPatternFilter.h"
#include "spreadsheet/model/geometry/ssRect.h"
#include "spreadsheet/model/values/ssValue.h"

#include <memory>
#include <vector>

class TQstComponentDefinition;
class TQstPatternBuilder;
class TQstSheet;
class TSAXElement;
class TssFormula;
class TssSheet;
class TssUndoRedoData;

class TQstPatternKey {
public:
    explicit TQstPatternKey(TQstPatternBuilder& pattern) : m_pattern(pattern) {}
    ~TQstPatternKey();
    TQstPatternKey(const TQstPatternKey&) = delete;
    TQstPatternKey& operator=(const TQstPatternKey&) = delete;
    static QString StaticClassName() { return QStringLiteral("TQstPatternKey"); }

    void Clear();
    bool IsEmpty() const { return m_components.empty(); }
    void AddComponent(TQstComponentDefinition* component);
    bool Contains(const TQstComponentDefinition* component) const;
    const std::vector<TQstComponentDefinition*>& Components() const { return m_components; }
    void Assign(const TQstPatternKey& source);
    // The "key" element: messages "msgf"/"msgv", "imsgf"/"imsgv", and
    // "components" whose children give in "i" an index of the document's components.
    void LoadFromXml(const TSAXElement& element);
    // Each non-empty text is a constant or, with "=", a formula; a text that
    // does not read clears the whole key (false, with `error`).
    bool SetMessages(const QString& text, const QString& second, QString& error);
    // True when `text` may go into the cell (1-based); false with the key's
    // message when another item already has the same key values.
    bool CheckInput(TssSheet& sheet, int col, int row, const QString& text, QString& message) const;
    // The model cells of the key's components, column by column, top down.
    std::vector<TssPoint> GetKeyPoints() const;
    // The message as the edited cell (1-based) shows it for the item
    // `itemOffset` items below the model.
    QString GetMessageText(TssSheet& sheet, int col, int row, int itemOffset) const;
    // References into the rows of items after `after` move by `count` items.
    void ShiftOnInsert(const TssRect& model, int count, int after);
    // References into the last `count` items' rows become invalid; rows below move up.
    void ShiftOnDelete(const TssRect& deletedRows);

    TssFormula* MessageFormula() const { return m_message.formula.get(); }
    const TssValue* MessageValue() const { return m_message.value.get(); }
    TssFormula* SecondMessageFormula() const { return m_secondMessage.formula.get(); }

private:
    struct TMessage {
        TMessage();
        ~TMessage();
        std::unique_ptr<TssFormula> formula;
        TssValuePtr value;
        void Clear();
        // `xml`: a formula of the tables part, in English with the invariant settings.
        bool Set(TssSheet& sheet, const QString& text, QString& error, bool xml = false);
        void CopyFrom(const TMessage& other);
        void Shift(TssSheet& sheet, const TssRect& area, int rows);
    };
    TssValuePtr KeyValue(TssSheet& sheet, const TssPoint& point, const TssPoint* edited, const QString& text,
                         bool& converted) const;

    TQstPatternBuilder& m_pattern;
    std::vector<TQstComponentDefinition*> m_components;
    TMessage m_message;
    TMessage m_secondMessage;
};

class TQstPatternBuilder : public TQstObjectWithProperties, public IQstFilteredPattern {
public:
    TQstPatternBuilder(TQuestionnaire* questionnaire, TQstSheet* sheet);
    ~TQstPatternBuilder() override;
    static QString StaticClassName() { return QStringLiteral("TQstPatternBuilder"); }
    QString ClassName() const override { return StaticClassName(); }
    QString GetKindName() const override;
    int PropertyCount() const override { return 11; }
    void GetProperty(TssSheet* sheet, int col, int row, int index, TQstPropertyRecord& record) const override;
    bool SetProperty(TssSheet* sheet, int col, int row, const TQstPropertyRecord& record,
                     std::vector<int>& changed) override;

    // A pattern element of the tables part; raises a clear error (nothing
    // attached) for a sheet index outside the workbook, a model block that is
    // empty or takes whole columns, or an initial range that is not a whole
    // number of items starting at the model. Attaches the pattern to its sheet.
    static TQstPatternBuilder* LoadFromXml(TQuestionnaire& questionnaire, const TSAXElement& element);
    // The ranges checked as the readers check them; raises on a bad one.
    // The largest model block a file may give a pattern.
    static constexpr int64_t MaxModelCells = int64_t(1) << 20;
    // The initial range is laid out at load, item by item: a designer lays
    // out tens of items, never thousands; and what the copies fill in all
    // (items times model cells) is bounded as the model block is.
    static constexpr int64_t MaxDesignItems = 10000;
    static constexpr int64_t MaxDesignCells = int64_t(1) << 20;
    // The lines an answer adds to the patterns of a document copy their model
    // block each (counted as the design bound counts it): a few KiB of answer
    // could otherwise ask for tens of millions of cells. The design bound
    // itself (1,048,576 cells): answered lines create at most as many cells as
    // a pattern's design may, and a questionnaire's answers fill thousands of
    // lines of tens of cells, never millions of cells. Twice that (a million
    // lines of two cells) took 2.2 s and 240 MB to load and 7 s and 214 MB
    // more to export.
    static constexpr int64_t MaxAnsweredCells = MaxDesignCells;
    void CheckRanges() const;
    // A copy for `sheet` (a copy of this pattern's sheet), not attached.
    std::unique_ptr<TQstPatternBuilder> Clone(TQstSheet* sheet) const;

    TQstSheet* Sheet() const { return m_sheet; }
    int ItemHeight() const { return Model.GetBottom() - Model.GetTop() + 1; }
    int GetItemCount() const override;
    // 1-based item of a row (of the current area).
    int GetItemNumber(int row) const { return (row - Model.GetTop()) / ItemHeight() + 1; }
    // Anchors and single cells of the model block, column by column, top down.
    std::vector<TssPoint> GetModelCells() const;
    std::unique_ptr<TssUndoRedoData> CreateItemUndoData(int itemOffset) const;

    // Each raises, with nothing changed, when the items would push a used
    // row past the sheet's last row.
    void AppendItems(int count);
    void InsertItemsAt(int after, int count);
    // Nothing unless 0 < count < the item count.
    void DeleteLastItems(int count);
    void ExpandDesignItems();
    bool IsSingleItemBlank() const;
    void ComputePrintTail();
    // Moves the pattern's ranges by `rows` (another pattern above grew or shrank).
    void MoveRows(int rows);

    TssRect Model;
    TssRect Initial;
    TssRect Area;
    QString Name;
    bool AddLine = true;
    bool DelLine = true;
    bool AdjustHeights = false;
    bool SortAllowed = false;
    bool FilterAllowed = false;
    bool AllowEmpty = false;
    int PrintTail = -1;
    int EstimatedCount = 1;
    TQstPatternKey& Key() { return *m_key; }
    const TQstPatternKey& Key() const { return *m_key; }

    // The filter, answer mode only; it moves with the pattern and is copied with it.
    TssSheet* FilterSheet() const override;
    TssRect FilterBlock() const override { return Model; }
    bool AllowsFilter() const override { return FilterAllowed; }
    QString FilterName() const override { return Name; }
    TQstPatternFilter* Filter() const override { return m_filter.get(); }
    std::unique_ptr<TssUndoRedoData> CreateItemSnapshot(int item) const override;

private:
    // Inserts `count` items after item `after` (1..item count).
    void InsertItems(int after, int count);
    void CheckRoom(int count) const;

    TQstSheet* m_sheet;
    std::unique_ptr<TQstPatternKey> m_key;
    std::unique_ptr<TQstPatternFilter> m_filter;
};
