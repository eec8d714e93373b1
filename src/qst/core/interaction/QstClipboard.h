#pragma once
// Pasting and clearing on questionnaire sheets: each value passes through its
// target cell's component before it is stored (check boxes, scroll bars,
// choice lists, dates and times, attachment files, the component's check),
// and a paste that lands on a pattern must fit its item shape, inserting or
// appending items once the respondent has said how to paste.

#include "spreadsheet/clipboard/ssClipboardManager.h"
#include "spreadsheet/clipboard/ssClipboardStream.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

class TQstComponentDefinition;
class TQstPatternBuilder;
class TssCellList;

class TssQstClipboardValue : public TssClipboardValue {
public:
    TssQstClipboardValue(const TssCell& cell, const QString& text);
    // From a copied cell's value; an attachment source gives its file too.
    static std::unique_ptr<TssQstClipboardValue> Create(const TssCell& target, const TssValue* source,
                                                        const TssCell* sourceCell);
    static std::unique_ptr<TssQstClipboardValue> CreateFromText(const TssCell& target, const QString& text);
    // A cell whose component takes input (and, when importing, is importable).
    static bool CanPasteInto(const TssCell& cell, bool importing);

    // An attachment's content is its file: an unchanged name is no reason to skip it.
    bool ApplyWhenUnchanged() const override;
    bool AcceptsCell() const override { return CanPasteInto(Cell(), false); }
    // The component's rules; a refusal leaves the value inactive with its message.
    void PrepareText() override;
    void Apply() override;

    TQstComponentDefinition* Component = nullptr;
    // The file of an attachment value, and whether there is one.
    QByteArray Stream;
    bool HasStream = false;
};

// How a paste on a pattern is done: 0 insert above, 1 insert below, 2 replace.
class IQstPastePatternQuestion {
public:
    virtual ~IQstPastePatternQuestion() = default;
    // False when the respondent gave up.
    virtual bool Ask(bool defaultToReplace, bool firstItem, bool insertionAllowed, int& choice) = 0;
};
// Null: every paste on a pattern is given up (QstPasteQuestion.cpp).
void SetQstPastePatternQuestion(std::shared_ptr<IQstPastePatternQuestion> question);
std::shared_ptr<IQstPastePatternQuestion> QstPastePatternQuestion();

class TssQstClipboardManager : public TssClipboardManager {
public:
    explicit TssQstClipboardManager(TssWorkbook* workbook) : TssClipboardManager(workbook), m_workbook(workbook) {}

    // The pattern check of a paste of `sourceRange` of `sourceSheet` at
    // `destination` (1-based ranges), before any value is written. A null
    // source sheet is pasted text, which has no merged areas. On peOk
    // with a pattern, the items inserted or appended are `pattern`, from
    // `firstItem`, `itemCount` of them; the destination may have moved down.
    TssPasteResult PreprocessDestRange(TssSheet* sourceSheet, const TssRect& sourceRange, int& firstItem,
                                       int& itemCount, TQstPatternBuilder*& pattern, TssRect& destination,
                                       TssSheet* destinationSheet);
    // Records the written cells as one undo entry "Paste".
    void AfterPaste(TssSheet* destination, const TssCellList& cells, int first, int second, int third);
    // Text from another program pasted with its top-left at (col, row)
    // (1-based): rows at its line breaks, cells at its tabs, each into its
    // cell through the cell's component, after the pattern check. A result
    // other than peOk wrote nothing; `refusals` holds the messages of the
    // values refused, each once.
    TssPasteResult PasteText(TssSheet& sheet, int col, int row, const QString& text, QStringList& refusals);
    // The clear command: every selected input cell emptied by its component's
    // rules, as one undo entry "Clear". False when nothing was cleared.
    bool ClearSelection(TssSheet& sheet);

private:
    TssWorkbook* m_workbook;
};
