/*
 * Checks and writes what is pasted into, or cleared from, the input cells of a questionnaire in
 * answer mode. A value object is made for a target cell with the text and, for a copied
 * attachment, the file's bytes; PrepareText turns these into what the cell's component accepts or
 * refuses them with a message, and Apply stores them. Before a range is pasted,
 * PreprocessDestRange fits it to the repeating pattern under it and may insert items or move the
 * destination, so the target cells are worked out only afterwards. PasteText and ClearSelection
 * push the cancel entry before applying values, because the entry must hold the cells as they
 * were.
 */
#include "qst/core/interaction/QstClipboard.h"

#include "common/lang/LanguageManager.h"
#include "common/text/FormatDateTime.h"
#include "common/text/NumberText.h"
#include "qst/core/interaction/QstAttachment.h"
#include "qst/core/document/QstCancelStack.h"
#include "qst/core/document/QstCellInfo.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/cells/ssCellList.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

constexpr TLanguageStrings ReadOnlyAttachment{u"Pièce jointe en lecture seule", u"Readonly attachment"};
constexpr TLanguageStrings UnreadableFile{u"Impossible de lire le fichier \"%s\":%s", u"Unable to read file \"%s\":%s"};
constexpr TLanguageStrings PasteCaption{u"Coller", u"Paste"};
constexpr TLanguageStrings ClearCaption{u"Effacer", u"Clear"};

// Null when the cell's sheet is not a questionnaire sheet, so the callers here test the result
// before using it.
TssQstCellInfo* InfoOf(const TssCell& cell)
{
    auto* sheet = QstSheetOf(cell.GetSheet());
    return sheet ? sheet->GetCellInfo(cell.GetCol(), cell.GetRow()) : nullptr;
}

TQstComponentDefinition* ComponentOf(const TssCell& cell)
{
    const TssQstCellInfo* info = InfoOf(cell);
    return info ? info->Component() : nullptr;
}

// The merged areas cutting `block` (1-based) from outside, or the areas inside it, relative to its top-left.
bool MergeLayout(TssSheet& sheet, const TssRect& block, std::vector<TssRect>& layout)
{
    layout.clear();
    TssMergedCellsStorage& merged = sheet.Cells().MergedCells();
    for (int i = 0; i < merged.GetCount(); ++i) {
        const TssRect r = merged.GetRect(i);
        const bool meets = r.GetLeft() <= block.GetRight() && r.GetRight() >= block.GetLeft() && r.GetTop() <= block.GetBottom()
                           && r.GetBottom() >= block.GetTop();
        // Areas wholly outside the block have no bearing on it; one that merely touches an edge
        // row or column counts as meeting it, since the bounds are inclusive.
        if (!meets)
            continue;
        // An area that sticks out would be cut by the paste, so the block is refused. The layout
        // may then be partly filled and must not be used.
        if (r.GetLeft() < block.GetLeft() || r.GetRight() > block.GetRight() || r.GetTop() < block.GetTop()
            || r.GetBottom() > block.GetBottom())
            return false;
        // Offsets from the block's corner let blocks at different places be compared: in a block
        // starting at column 3, row 10, an area over columns 4 to 5 of row 10 becomes 1, 0, 2, 0.
        layout.push_back(ssRect(r.GetLeft() - block.GetLeft(), r.GetTop() - block.GetTop(), r.GetRight() - block.GetLeft(),
                                r.GetBottom() - block.GetTop()));
    }
    // Sorted by left, then top, because SameLayout compares element by element and the order in
    // which the areas are stored must not matter.
    std::sort(layout.begin(), layout.end(), [](const TssRect& a, const TssRect& b) {
        return a.GetLeft() != b.GetLeft() ? a.GetLeft() < b.GetLeft() : a.GetTop() < b.GetTop();
    });
    return true;
}

bool SameLayout(const std::vector<TssRect>& a, const std::vector<TssRect>& b)
{
    // The sizes are compared first: std::equal is given no end for the second list and would read
    // past a shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const TssRect& x, const TssRect& y) {
               return x.GetLeft() == y.GetLeft() && x.GetTop() == y.GetTop() && x.GetRight() == y.GetRight()
                      && x.GetBottom() == y.GetBottom();
           });
}

} // namespace

// The component is taken from the target cell at creation; Apply later compares it with the cell's
// current one.
TssQstClipboardValue::TssQstClipboardValue(const TssCell& cell, const QString& text)
    : TssClipboardValue(cell, text), Component(ComponentOf(cell))
{
}

// Builds the value for a cell-to-cell paste. A null source gives empty text and no stream.
std::unique_ptr<TssQstClipboardValue> TssQstClipboardValue::Create(const TssCell& target, const TssValue* source,
                                                                   const TssCell* sourceCell)
{
    auto value = std::make_unique<TssQstClipboardValue>(target, source ? source->GetText() : QString());
    // A number or other value that is not a string travels as the text its source cell displays,
    // not as its raw text. The colour is only an output the call requires and is dropped.
    if (source && !source->IsString() && !source->IsEmpty()) {
        uint32_t color = 0;
        if (sourceCell)
            sourceCell->GetDisplayTextAndColor(color, value->Text);
    }
    // The file's bytes go along with its name. HasStream, not the size of Stream, tells
    // PrepareText that the text is a stored name rather than a path to read.
    if (const TssQstCellInfo* info = sourceCell && source ? InfoOf(*sourceCell) : nullptr; info && !info->HasNoContent()) {
        value->Stream = info->Content();
        value->HasStream = true;
    }
    return value;
}

// Leaves HasStream unset, so for an attachment cell PrepareText takes a non-empty text as the path
// of a file to read.
std::unique_ptr<TssQstClipboardValue> TssQstClipboardValue::CreateFromText(const TssCell& target, const QString& text)
{
    return std::make_unique<TssQstClipboardValue>(target, text);
}

// A cell without a component takes nothing. When importing, a component marked as not importable
// is refused as well.
bool TssQstClipboardValue::CanPasteInto(const TssCell& cell, bool importing)
{
    const TQstComponentDefinition* component = ComponentOf(cell);
    return component && component->AcceptsInput() && !(importing && component->GetNotImportable());
}

// An attachment cell's text is only the file's name: the same name can come with other bytes, so
// equal text does not mean that there is nothing to write.
bool TssQstClipboardValue::ApplyWhenUnchanged() const
{
    return dynamic_cast<const TQstComponentAttachment*>(Component) != nullptr;
}

// Rewrites Text, and for attachments Stream, into what the target component stores. The order
// matters: empty text is settled first, then quoting, then the conversions for each kind of
// component, and validation sees the converted text. A refusal clears Pending and leaves its
// reason in Message, which PasteText collects.
void TssQstClipboardValue::PrepareText()
{
    if (!Pending || !Component)
        return;
    const TssCell& cell = Cell();
    TssSheet* sheet = cell.GetSheet();
    TssWorkbook& workbook = *sheet->Workbook();
    const auto refuse = [this](const QString& message) {
        Pending = false;
        Message = message;
    };
    auto* attachment = dynamic_cast<TQstComponentAttachment*>(Component);
    if (attachment && attachment->ReadOnly)
        return refuse(LangText(ReadOnlyAttachment));
    const bool checkBox = dynamic_cast<TQstComponentCheckBox*>(Component) != nullptr;
    // Empty text clears the cell and skips validation; a scroll bar falls back to its minimum
    // instead. A check box goes on, since its empty state is written as the text for false further
    // down.
    if (Text.isEmpty() && !checkBox) {
        if (const auto* bar = dynamic_cast<TQstComponentScrollBar*>(Component))
            Text = QString::number(bar->Min);
        return;
    }
    // A cell formatted as text keeps any text as it is: nothing to protect.
    const bool textFormat = cell.HasTextFormat();
    // Quoted text must stay text: if the cell would parse it as a number, a formula or any other
    // value that is not a string, an apostrophe is put before it, so 12 becomes '12. Text that
    // already parses as a string is left alone.
    if (Quote && !textFormat) {
        TssCellInput input = cell.ParseInput(Text);
        const bool text = !input.Formula && input.Value && input.Value->IsString();
        // The parsed formula serves only this test and is released here; the other ParseInput
        // calls below do the same.
        if (input.Formula)
            DisposeFormula(input.Formula);
        if (!text)
            Text = u'\'' + Text;
    }
    double number = 0;
    if (dynamic_cast<TQstComponentTime*>(Component)) {
        // Only the fraction of the day is kept: 2.75 gives 0.75, and -0.25 also gives 0.75 because
        // floor rounds down to -1. Infinite and not-a-number values are left for validation to
        // judge.
        if (TryTextToFloat(Text, number) && std::isfinite(number))
            Text = TimeToStr(number - std::floor(number));
    } else if (dynamic_cast<TQstComponentDate*>(Component)) {
        int day = 0;
        // Only a whole number is taken as a day count; other text goes to validation unchanged.
        if (TryStrToInt(Text, day))
            Text = DateToStr(double(day));
    }
    if (attachment) {
        QString message;
        // Bytes copied from another cell: Text is the stored name, and no file is read from disk.
        if (HasStream) {
            if (!CheckAttachmentStream(Text, attachment->FileFilter, true, message, attachment->MaxSize, Stream))
                return refuse(message);
            // A leading apostrophe marks text, perhaps added by the quoting step above, and is not
            // part of the name.
            const QString pasted = Text.startsWith(u'\'') ? Text.mid(1) : Text;
            // The refusal names what was pasted, and why.
            if (const QString refusal = AttachmentNameRefusal(pasted); !refusal.isEmpty())
                return refuse(refusal);
            Text = AttachmentBaseName(pasted);
            return;
        }
        if (!CheckAttachmentFile(Text, attachment->FileFilter, true, message, attachment->MaxSize))
            return refuse(message);
        // The apostrophe has to go before the path is opened, or another file name would be looked
        // for.
        const QString path = Text.startsWith(u'\'') ? Text.mid(1) : Text;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return refuse(LangTextFmt(UnreadableFile, path, file.errorString()));
        // Reads one byte more than the cap, so that content beyond it still measures as too large
        // instead of being silently cut to fit. With a cap of 100 that is at most 104857601 bytes;
        // the bound of 4096 keeps the conversion to an integer in range.
        Stream = file.read(int64_t(std::min(AttachmentSizeCapMB(), 4096.0) * 1048576.0) + 1);
        if (file.error() != QFile::NoError)
            return refuse(LangTextFmt(UnreadableFile, path, file.errorString()));
        // What is kept is what was checked.
        if (!CheckAttachmentStream(path, attachment->FileFilter, true, message, attachment->MaxSize, Stream)
            || !IsAllowedAttachmentContent(path, Stream, message))
            return refuse(message);
        HasStream = true;
        // The cell keeps the bare file name; the folder it came from is not stored.
        Text = QFileInfo(path).fileName();
        return;
    }
    // A pasted number may be written differently from the list's item, so the two are compared as
    // numbers and the first equal item's own spelling replaces the text. Without a match the text
    // stays as pasted and validation decides. Quoted text and cells formatted as text are left
    // out, since there the spelling itself counts.
    if ((dynamic_cast<TQstComponentRadiogroup*>(Component) || dynamic_cast<TQstComponentCombo*>(Component)) && !Quote
        && !textFormat) {
        const TssDataSource* source = cell.GetDataSource();
        TssCellInput pasted = cell.ParseInput(Text);
        if (pasted.Formula)
            DisposeFormula(pasted.Formula);
        if (source && source->Kind() == TssDataSourceKind::FixedList && pasted.Value && pasted.Value->IsNumber())
            for (int i = 0; i < source->GetFixedItemCount(); ++i) {
                const QString item = source->GetFixedItemAt(i);
                TssCellInput parsed = cell.ParseInput(item);
                if (parsed.Formula)
                    DisposeFormula(parsed.Formula);
                if (parsed.Value && parsed.Value->IsNumber() && parsed.Value->AsNumber() == pasted.Value->AsNumber()) {
                    Text = item;
                    break;
                }
            }
    }
    // The workbook's word for true, in any case, or 1 ticks the box; any other text, empty
    // included, becomes the word for false.
    if (checkBox) {
        const QString yes = workbook.GetBooleanText(true);
        Text = Text == QLatin1String("1") || Text.compare(yes, Qt::CaseInsensitive) == 0 ? yes : workbook.GetBooleanText(false);
    }
    QString message;
    if (!Component->ValidateText(Text, sheet, cell.GetCol(), cell.GetRow(), message))
        refuse(message);
}

// The base class writes the text first, then the file's bytes follow. They are stored only if the
// cell still has the component the value was prepared for and that attachment is not read-only.
void TssQstClipboardValue::Apply()
{
    TssClipboardValue::Apply();
    auto* attachment = dynamic_cast<TQstComponentAttachment*>(Component);
    TssQstCellInfo* info = InfoOf(Cell());
    if (!attachment || !info || info->Component() != Component || attachment->ReadOnly)
        return;
    // Without a stream the old content is replaced by an empty one, so a cleared cell does not
    // keep the previous file's bytes. The value gives its bytes away here and cannot be applied
    // twice.
    info->SetContent(HasStream ? std::move(Stream) : QByteArray());
    Stream.clear();
    HasStream = false;
}

// Each refusal returns before items are inserted or appended, so a result other than peOk leaves
// the pattern as it was. On peOk, `pattern` is set only when items were added, and `destination`
// may have moved.
TssPasteResult TssQstClipboardManager::PreprocessDestRange(TssSheet* sourceSheet, const TssRect& sourceRange,
                                                           int& firstItem, int& itemCount, TQstPatternBuilder*& pattern,
                                                           TssRect& destination, TssSheet* destinationSheet)
{
    pattern = nullptr;
    firstItem = 0;
    itemCount = 0;
    auto* sheet = QstSheetOf(destinationSheet);
    if (!sheet || sheet->Questionnaire().Mode() != TQuestionnaire::Answer)
        return TssPasteResult::peOk;
    // The item's number within the pattern, counted from 1.
    int k = 0;
    TQstPatternBuilder* p = sheet->GetPatternAt(destination.GetLeft(), destination.GetTop(), k);
    if (!p) {
        // A paste that starts outside the patterns may not run into one, as it would fill items
        // without the checks below.
        for (int i = 0; i < sheet->GetPatternCount(); ++i) {
            const TssRect area = sheet->GetPattern(i)->Area;
            if (area.GetLeft() <= destination.GetRight() && area.GetRight() >= destination.GetLeft()
                && area.GetTop() <= destination.GetBottom() && area.GetBottom() >= destination.GetTop())
                return TssPasteResult::pePBPastePointOutsideInsersectPB;
        }
        return TssPasteResult::peOk;
    }
    if (destination.GetRight() > p->Model.GetRight())
        return TssPasteResult::pePBWidthOverflow;
    const int h = p->ItemHeight();
    const int s = sourceRange.GetBottom() - sourceRange.GetTop() + 1;
    // A source shorter than one item may fill part of it, provided its last row is still in the
    // same item. With items of 3 rows and a source of 2, starting on an item's second row fits;
    // starting on its third would reach the next item and is refused.
    if (h > 1 && s < h) {
        int lastItem = 0;
        const TQstPatternBuilder* last = sheet->GetPatternAt(destination.GetLeft(), destination.GetTop() + s - 1, lastItem);
        if (last != p || lastItem != k)
            return TssPasteResult::pePBPartialRecordPasteOverflowRecord;
        return TssPasteResult::peOk;
    }
    if (h > 1 && s % h != 0)
        return TssPasteResult::pePBSourceHeightNotMultiple;
    // Whole items must start on an item's first row: with the area's top at row 10 and a height of
    // 3, rows 10, 13 and 16 will do.
    if ((destination.GetTop() - p->Area.GetTop()) % h != 0)
        return TssPasteResult::pePBPastePointNotTopMost;
    std::vector<TssRect> layout;
    // Only the item at the destination is measured; its layout stands for every item that is
    // filled or added.
    const TssRect block = ssRect(destination.GetLeft(), destination.GetTop(), destination.GetRight(), destination.GetTop() + h - 1);
    if (!MergeLayout(*sheet, block, layout))
        return TssPasteResult::pePBDestRowIncompatible;
    const int items = s / h;
    for (int i = 0; i < items; ++i) {
        std::vector<TssRect> source;
        const int top = sourceRange.GetTop() + i * h;
        // Pasted text has no source sheet, so its layout stays empty and matches only an item
        // without merged areas.
        if (sourceSheet
            && !MergeLayout(*sourceSheet, ssRect(sourceRange.GetLeft(), top, sourceRange.GetRight(), top + h - 1), source))
            return TssPasteResult::pePBSrcRowIncompatible;
        if (!SameLayout(source, layout))
            return TssPasteResult::pePBMergeMismatch;
    }
    int choice = 2;
    // Without a question service, or when the user declines, the paste is cancelled before
    // anything changes.
    if (!QstPastePatternQuestion() || !QstPastePatternQuestion()->Ask(p->IsSingleItemBlank(), k == 1, p->AddLine, choice))
        return TssPasteResult::peCancel;
    switch (choice) {
    case 0:
        if (!p->AddLine)
            return TssPasteResult::pePBCannotAddLines;
        // The new items go in after item k - 1, so there must be one before the destination.
        if (k <= 1)
            return TssPasteResult::peCancel;
        // The destination stays where it is, because the inserted items take the place of item k,
        // which moves down.
        p->InsertItemsAt(k - 1, items);
        pattern = p;
        firstItem = k - 1;
        itemCount = items;
        return TssPasteResult::peOk;
    case 1:
        if (!p->AddLine)
            return TssPasteResult::pePBCannotAddLines;
        p->InsertItemsAt(k, items);
        // The new items follow item k, so the destination moves down by one item: with a height of
        // 3, rows 13 to 15 become rows 16 to 18.
        destination = ssRect(destination.GetLeft(), destination.GetTop() + h, destination.GetRight(), destination.GetBottom() + h);
        pattern = p;
        firstItem = k;
        itemCount = items;
        return TssPasteResult::peOk;
    default: {
        // Overwrites from item k on and appends what the pattern lacks: 3 items pasted at item 4
        // of 5 need 4 + 3 - 1 - 5 = 1 more.
        const int missing = k + items - 1 - p->GetItemCount();
        if (missing <= 0)
            return TssPasteResult::peOk;
        if (!p->AddLine)
            return TssPasteResult::pePBCannotAddLines;
        p->AppendItems(missing);
        pattern = p;
        firstItem = k;
        itemCount = missing;
        return TssPasteResult::peOk;
    }
    }
}

// Records the cells as one cancel entry, with the item numbers passed through to it. PasteText
// calls this before it writes, despite the name.
void TssQstClipboardManager::AfterPaste(TssSheet* destination, const TssCellList& cells, int first, int second, int third)
{
    auto* sheet = QstSheetOf(destination);
    if (!sheet || cells.GetCount() == 0 || sheet->Questionnaire().Mode() != TQuestionnaire::Answer)
        return;
    sheet->Questionnaire().CancelStack().Push(LangText(PasteCaption), const_cast<TssCellList*>(&cells),
                                              TQstCancelKind::MultipleInputs, first, second, third);
}

// Empty text or a sheet outside answer mode gives peOk with nothing done. Refused values do not
// change the result: their messages come back in `refusals`.
TssPasteResult TssQstClipboardManager::PasteText(TssSheet& target, int col, int row, const QString& text,
                                                 QStringList& refusals)
{
    refusals.clear();
    auto* sheet = QstSheetOf(&target);
    if (!sheet || sheet->Questionnaire().Mode() != TQuestionnaire::Answer || text.isEmpty())
        return TssPasteResult::peOk;
    // The text of a copied range: rows end with line breaks, the last one's
    // optional; cells are parted by tabs.
    QString body = text;
    // Takes off one final break only, so a trailing blank line in the copied range still counts as
    // a row.
    if (body.endsWith(QLatin1String("\r\n")))
        body.chop(2);
    else if (body.endsWith(u'\n') || body.endsWith(u'\r'))
        body.chop(1);
    // The pairs must be replaced first; otherwise each would turn into two breaks and add an empty
    // row.
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    body.replace(u'\r', u'\n');
    const QStringList lines = body.split(u'\n');
    // Rows beyond the sheet's last one are dropped, but the height is at least 1; the width below
    // is bounded in the same way.
    const int height = int(std::min<qsizetype>(lines.size(), std::max(1, ssMaxRow - row + 1)));
    int width = 1;
    for (int r = 0; r < height; ++r)
        width = std::max(width, int(std::min<qsizetype>(lines.at(r).count(u'\t') + 1, std::max(1, ssMaxCol - col + 1))));
    TssRect destination = ssRect(col, row, col + width - 1, row + height - 1);
    int first = 0, count = 0;
    TQstPatternBuilder* pattern = nullptr;
    // The source rectangle serves only for its size. The destination can come back moved, so the
    // loop below reads its corner and not `col` and `row`.
    const TssPasteResult checked =
        PreprocessDestRange(nullptr, ssRect(1, 1, width, height), first, count, pattern, destination, sheet);
    if (checked != TssPasteResult::peOk)
        return checked;
    // Only cells that carry cell information take input (the items just
    // inserted have theirs): nothing is pasted past them, however much text came.
    const int lastCol = std::min(sheet->Cells().CellInfos().GetMaxCol(), ssMaxCol);
    const int lastRow = std::min(sheet->Cells().CellInfos().GetMaxRow(), ssMaxRow);
    TssCellList cells;
    TssClipboardValueList values;
    for (int r = 0; r < height && destination.GetTop() + r <= lastRow; ++r) {
        const QStringList fields = lines.at(r).split(u'\t');
        // Cells past the last field of a short line are left alone, whereas an empty field between
        // two tabs is pasted as empty text.
        for (int c = 0; c < width && c < fields.size() && destination.GetLeft() + c <= lastCol; ++c) {
            const int targetCol = destination.GetLeft() + c, targetRow = destination.GetTop() + r;
            TssRect merged;
            // Only the top-left cell of a merged area takes its field; fields that fall on the
            // covered cells are dropped.
            if (sheet->Cells().MergedCells().FindRectContaining(ssPoint(targetCol, targetRow), merged)
                && (merged.GetLeft() != targetCol || merged.GetTop() != targetRow))
                continue;
            const TssCell cell(sheet, targetCol, targetRow);
            if (!TssQstClipboardValue::CanPasteInto(cell, false))
                continue;
            cells.Add(new TssCell(cell));
            values.push_back(TssQstClipboardValue::CreateFromText(cell, fields.at(c)));
        }
    }
    if (values.empty())
        return TssPasteResult::peOk;
    // The entry keeps the cells as they were; a paste that wrote nothing leaves none.
    AfterPaste(sheet, cells, first, count, 0);
    ApplyValues(values, true);
    int written = 0;
    // A value without a message counts as written. The same reason is listed once, however many
    // cells gave it.
    for (const auto& value : values) {
        if (value->Message.isEmpty())
            ++written;
        else if (!refusals.contains(value->Message))
            refusals << value->Message;
    }
    // Added items are a change in themselves, so the cancel entry stays even when every value was
    // refused.
    if (written > 0 || pattern)
        sheet->Questionnaire().Modified = true;
    else if (sheet->Questionnaire().CancelStack().Count() > 0)
        sheet->Questionnaire().CancelStack().DropLast();
    return TssPasteResult::peOk;
}

// Clears by pasting empty text, so each component settles its own empty state in PrepareText.
// False means that nothing in the selection could be cleared, and no cancel entry is made.
bool TssQstClipboardManager::ClearSelection(TssSheet& target)
{
    auto* sheet = QstSheetOf(&target);
    if (!sheet || sheet->Questionnaire().Mode() != TQuestionnaire::Answer)
        return false;
    TssCellList selected;
    int col = -1, row = -1;
    sheet->Selection().GetCells(selected, col, row);
    TssCellList kept;
    TssClipboardValueList values;
    for (int i = selected.GetCount(); i-- > 0;) {
        const TssCell& cell = *selected.GetItem(i);
        // Rows hidden by a filter keep their answers, since the user cannot see them being
        // cleared. The row header counts from 0, the cells from 1.
        if (!TssQstClipboardValue::CanPasteInto(cell, false) || sheet->RowHeader().IsFilteredOut(cell.GetRow() - 1))
            continue;
        kept.Add(new TssCell(cell));
        values.push_back(TssQstClipboardValue::CreateFromText(cell, QString()));
    }
    if (values.empty())
        return false;
    sheet->Questionnaire().CancelStack().Push(LangText(ClearCaption), &kept, TQstCancelKind::MultipleInputs);
    ApplyValues(values, true);
    sheet->Questionnaire().Modified = true;
    return true;
}
