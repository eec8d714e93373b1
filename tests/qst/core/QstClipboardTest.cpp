/*
 * Tests pasting and clearing in a questionnaire sheet. A paste of cells first runs
 * PreprocessDestRange, which checks the destination against the patterns, may ask whether to
 * insert or replace, and may add items; the values then go through ApplyValues, where the
 * component bound to the target cell converts or refuses them, and AfterPaste records the undo
 * entry. PasteText takes plain text through the same checks in one call. The fixture supplies a
 * source sheet, a manager and a scripted answer to the question, which tests change between steps.
 */
#include "QstDesktopDouble.h"
#include "QstSheetFixture.h"

#include "qst/core/document/QstCancelStack.h"
#include "qst/core/interaction/QstClipboard.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/calc/numfmt/NumberFormat.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/cells/ssCellList.h"
#include "spreadsheet/model/objects/ssDataSource.h"

#include <QTemporaryDir>

namespace {

// Stands in for the user. Ask logs its three flags as "1 0 1" style text and hands back the preset
// answer: 0 is above, 1 below, 2 replace, and a negative one makes it return false, as when the
// question is given up.
class TQuestionDouble : public IQstPastePatternQuestion {
public:
    bool Ask(bool defaultToReplace, bool firstItem, bool insertionAllowed, int& choice) override
    {
        asked << QStringLiteral("%1 %2 %3").arg(defaultToReplace).arg(firstItem).arg(insertionAllowed);
        choice = answer;
        return answer >= 0;
    }
    int answer = 2;
    QStringList asked;
};

class QstClipboard : public QstSheetTest {
protected:
    void SetUp() override
    {
        QstSheetTest::SetUp();
        source = q.Workbook().AddQstSheet(QStringLiteral("Src"));
        // The question is installed through a free function and not on the manager, so it would
        // stay in place after the test if TearDown did not reset it to null.
        SetQstPastePatternQuestion(question);
    }
    void TearDown() override
    {
        SetQstPastePatternQuestion(nullptr);
        QstLanguageTest::TearDown();
    }
    // Runs the checks from the source sheet to the test sheet. The references carry results back:
    // `to` may be moved to the inserted items, `first` is the item after which `count` new ones
    // were added, and `pattern` stays null when none were.
    TssPasteResult Preprocess(const TssRect& from, TssRect& to, int& first, int& count, TQstPatternBuilder*& pattern)
    {
        return manager.PreprocessDestRange(source, from, first, count, pattern, to, sheet);
    }
    // Takes `to` by value and drops the other results, for tests that only look at the verdict; a
    // const case from a table can be passed this way.
    TssPasteResult Preprocess(const TssRect& from, TssRect to)
    {
        int first = 0, count = 0;
        TQstPatternBuilder* pattern = nullptr;
        return Preprocess(from, to, first, count, pattern);
    }
    // Pastes `text` into the cell through the questionnaire's values; the message of a refusal.
    QString Paste(int col, int row, const QString& text, bool quote = false)
    {
        TssClipboardValueList values;
        auto value = TssQstClipboardValue::CreateFromText(TssCell(sheet, col, row), text);
        value->Quote = quote;
        // The list takes over ownership, so a plain pointer is kept to read the message
        // afterwards. It is followed only while the list still holds the value; an empty list
        // counts as no refusal.
        TssQstClipboardValue* kept = value.get();
        values.push_back(std::move(value));
        manager.ApplyValues(values, true);
        return values.empty() ? QString() : kept->Message;
    }

    QTemporaryDir folder;
    // Declared after `folder` because members are built in order of declaration and the log needs
    // the folder's path.
    TQstLogCapture log{folder.path()};
    TQstDesktopScope desktop;
    std::shared_ptr<TQuestionDouble> question = std::make_shared<TQuestionDouble>();
    TssQstClipboardManager manager{&q.Workbook()};
    TQstSheet* source = nullptr;
};

TEST_F(QstClipboard, PatternChecksOfAPaste)
{
    // A block of three rows, A3:C5, three items (A3:C11), that adds no items.
    Bind<TQstComponentEdit>(1, 3);
    TQstPatternBuilder* p = Pattern(QStringLiteral("<p s=\"0\" name=\"P\" range=\"A3:C5\"/>"));
    p->AppendItems(2);
    struct Case {
        TssRect from;
        TssRect to;
        TssPasteResult result;
    };
    // Rectangles are left column, top row, right column, bottom row. With items at rows 3-5, 6-8
    // and 9-11: rows 1-5 start above the pattern and run into it; four columns exceed its three;
    // two rows at 5-6 straddle items 1 and 2, while 3-4 stay inside item 1; four full-width rows
    // are no multiple of three; and three rows starting at row 4 miss an item's first row.
    const Case cases[] = {
        {ssRect(1, 1, 1, 1), ssRect(1, 1, 1, 1), TssPasteResult::peOk},
        {ssRect(1, 1, 1, 5), ssRect(1, 1, 1, 5), TssPasteResult::pePBPastePointOutsideInsersectPB},
        {ssRect(1, 1, 4, 3), ssRect(1, 3, 4, 5), TssPasteResult::pePBWidthOverflow},
        {ssRect(1, 1, 1, 2), ssRect(1, 5, 1, 6), TssPasteResult::pePBPartialRecordPasteOverflowRecord},
        {ssRect(1, 1, 1, 2), ssRect(1, 3, 1, 4), TssPasteResult::peOk}, // inside one item: no question
        {ssRect(1, 1, 3, 4), ssRect(1, 3, 3, 6), TssPasteResult::pePBSourceHeightNotMultiple},
        {ssRect(1, 1, 3, 3), ssRect(1, 4, 3, 6), TssPasteResult::pePBPastePointNotTopMost},
        {ssRect(1, 1, 3, 3), ssRect(1, 3, 3, 5), TssPasteResult::peOk}, // replace: enough items
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PasteResultName(c.result).toStdString());
        EXPECT_EQ(Preprocess(c.from, c.to), c.result);
    }
    // Only the last case gets as far as the question: the refusals are decided before it, and the
    // other two accepted pastes lie outside the pattern or inside a single item.
    EXPECT_EQ(question->asked.size(), 1);
    // Merged areas: one reaching out of the destination's rows, one cutting a source item, one only in the source.
    sheet->Cells().MergedCells().Add(ssRect(3, 6, 4, 6));
    EXPECT_EQ(Preprocess(ssRect(1, 1, 3, 3), ssRect(1, 6, 3, 8)), TssPasteResult::pePBDestRowIncompatible);
    // B3:B4 crosses the lower edge of the source item in rows 1-3.
    source->Cells().MergedCells().Add(ssRect(2, 3, 2, 4));
    EXPECT_EQ(Preprocess(ssRect(1, 1, 3, 3), ssRect(1, 3, 3, 5)), TssPasteResult::pePBSrcRowIncompatible);
    // A10:B10 lies wholly inside the source A10:C12, but the destination A3:C5 has no merged area
    // at the matching place. The steps below copy from row 20 on, clear of these merged areas.
    source->Cells().MergedCells().Add(ssRect(1, 10, 2, 10));
    EXPECT_EQ(Preprocess(ssRect(1, 10, 3, 12), ssRect(1, 3, 3, 5)), TssPasteResult::pePBMergeMismatch);
    // Below (and above) need insertion; a question given up cancels.
    question->answer = 1;
    EXPECT_EQ(Preprocess(ssRect(1, 20, 3, 22), ssRect(1, 9, 3, 11)), TssPasteResult::pePBCannotAddLines);
    // Replacing can need insertion too: six rows from row 9 fill items 3 and 4, and only three
    // items exist in a pattern that allows no more.
    question->answer = 2;
    EXPECT_EQ(Preprocess(ssRect(1, 20, 3, 25), ssRect(1, 9, 3, 14)), TssPasteResult::pePBCannotAddLines);
    question->answer = -1;
    EXPECT_EQ(Preprocess(ssRect(1, 20, 3, 22), ssRect(1, 9, 3, 11)), TssPasteResult::peCancel);
    // Neither the refusals nor the cancelled question may leave an added item behind.
    EXPECT_EQ(p->GetItemCount(), 3);
    // Design mode checks nothing.
    TQuestionnaire design(TQuestionnaire::Design);
    auto* other = design.Workbook().AddQstSheet(QStringLiteral("S"));
    int first = 0, count = 0;
    TQstPatternBuilder* pattern = nullptr;
    TssRect to = ssRect(1, 4, 9, 4);
    // Nine rows by nine columns onto a single row would be a poor fit for a pattern, yet design
    // mode accepts it as it is.
    EXPECT_EQ(TssQstClipboardManager(&design.Workbook()).PreprocessDestRange(source, ssRect(1, 1, 9, 9), first, count,
                                                                            pattern, to, other),
              TssPasteResult::peOk);
}

TEST_F(QstClipboard, ItemsInsertedAfterTheQuestion)
{
    Bind<TQstComponentEdit>(1, 3);
    TQstPatternBuilder* p = Pattern(QStringLiteral("<p s=\"0\" name=\"P\" range=\"A3:B4\" addline=\"1\"/>"));
    // A blank single item proposes replacing; above is not offered on the first item.
    int first = 0, count = 0;
    TQstPatternBuilder* pattern = nullptr;
    TssRect to = ssRect(1, 3, 2, 4);
    EXPECT_EQ(Preprocess(ssRect(1, 1, 2, 2), to, first, count, pattern), TssPasteResult::peOk);
    // The flags read: replace is proposed, this is the first item, insertion is allowed. The
    // answer is the preset 2, replace, and the one existing item is enough, so no pattern comes
    // back.
    EXPECT_EQ(question->asked, QStringList{"1 1 1"});
    EXPECT_EQ(pattern, nullptr);
    // Five items of two rows now cover rows 3-12. The text put into A3 makes the pattern no longer
    // blank, so the next question stops proposing to replace.
    p->AppendItems(4);
    Put(1, 3, QStringLiteral("x"));
    // Two rows at the first row of item 3 of 5, below: one item after item 3, written into item 4.
    question->answer = 1;
    // Row 7 is the top of item (7 - 3) / 2 + 1 = 3. The new item 4 starts at row 3 + 3 * 2 = 9,
    // which is why `to` moves from rows 7-8 to rows 9-10.
    to = ssRect(1, 7, 2, 8);
    EXPECT_EQ(Preprocess(ssRect(1, 1, 2, 2), to, first, count, pattern), TssPasteResult::peOk);
    EXPECT_EQ(question->asked.last(), "0 0 1");
    EXPECT_EQ(pattern, p);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(to, ssRect(1, 9, 2, 10));
    EXPECT_EQ(p->GetItemCount(), 6);
    // Above item 2: inserted after item 1.
    question->answer = 0;
    // Four source rows are two items, so two are inserted and the count goes from 6 to 8.
    to = ssRect(1, 5, 2, 8);
    EXPECT_EQ(Preprocess(ssRect(1, 1, 2, 4), to, first, count, pattern), TssPasteResult::peOk);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(p->GetItemCount(), 8);
    // Replace past the last item appends what is missing.
    question->answer = 2;
    // Eight items end at row 18, and row 17 is the top of item 8. Six rows need items 8, 9 and 10,
    // so two are appended after item 8.
    to = ssRect(1, 17, 2, 22);
    EXPECT_EQ(Preprocess(ssRect(1, 1, 2, 6), to, first, count, pattern), TssPasteResult::peOk);
    EXPECT_EQ(first, 8);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(p->GetItemCount(), 10);
    // The written cells become one undo entry.
    TssCellList cells;
    cells.Add(new TssCell(sheet, 1, 3));
    manager.AfterPaste(sheet, cells, 0, 0, 0);
    // After three insertions and the paste there is a single entry, of the multiple-input kind
    // even for one cell. Its caption is French because this test has not switched the language.
    ASSERT_EQ(q.CancelStack().Count(), 1);
    EXPECT_EQ(q.CancelStack().Top().Caption, "Coller");
    EXPECT_EQ(q.CancelStack().Top().Kind, TQstCancelKind::MultipleInputs);
}

TEST_F(QstClipboard, ValuesGoThroughTheirComponent)
{
    Bind<TQstComponentCheckBox>(1, 1);
    auto* number = Bind<TQstComponentEdit>(2, 1);
    number->Constraint.Kind = TQstEditConstraint::Integer;
    Bind<TQstComponentTime>(3, 1);
    auto* bar = Bind<TQstComponentScrollBar>(4, 1);
    bar->Min = 5;
    bar->Max = 50;
    auto* radio = Bind<TQstComponentRadiogroup>(5, 1);
    (void)radio;
    TssCell(sheet, 5, 1).SetDataSource(sheet->AddDataSource(
        TssDataSource::CreateFixedList(TssCell(sheet, 5, 1), {QStringLiteral("01"), QStringLiteral("2.50")})));
    auto* readOnly = Bind<TQstComponentAttachment>(6, 1);
    readOnly->ReadOnly = true;
    auto* control = Bind<TQstComponentControl>(7, 1);
    (void)control;
    const QString yes = q.Workbook().GetBooleanText(true);
    const QString no = q.Workbook().GetBooleanText(false);
    // The check box compares with the workbook's own word for true, ignoring case, and also takes
    // "1". The English "yes" is not that word here, so it unchecks the box.
    EXPECT_TRUE(Paste(1, 1, QStringLiteral("1")).isEmpty());
    EXPECT_EQ(Text(1, 1), yes);
    Paste(1, 1, QStringLiteral("yes"));
    EXPECT_EQ(Text(1, 1), no);
    Paste(1, 1, yes.toLower());
    EXPECT_EQ(Text(1, 1), yes);
    // A refusal gives a message and leaves the cell as it was, here empty.
    EXPECT_FALSE(Paste(2, 1, QStringLiteral("abc")).isEmpty());
    EXPECT_EQ(Text(2, 1), QString());
    Paste(2, 1, QStringLiteral("12"));
    EXPECT_EQ(Text(2, 1), "12");
    // A time is a fraction of a day: 0.75 x 24 = 18 hours.
    Paste(3, 1, QStringLiteral("0.75"));
    EXPECT_EQ(TssCell(sheet, 3, 1).GetEditText(), "18:00:00");
    // An empty paste cannot leave a scroll bar without a value, so it falls back to its minimum.
    Paste(4, 1, QString());
    EXPECT_EQ(Text(4, 1), "5");
    // A number pasted on a fixed list takes the text of the item of that number.
    for (const auto& [pasted, prepared] : {std::pair{"1", "01"}, std::pair{"2.5", "2.50"}, std::pair{"3", "3"}}) {
        auto value = TssQstClipboardValue::CreateFromText(TssCell(sheet, 5, 1), QString::fromUtf8(pasted));
        value->PrepareText();
        EXPECT_EQ(value->Text, QString::fromUtf8(prepared));
    }
    // Must come before the paste, since the message is compared in English.
    Language(lgEnglish);
    EXPECT_EQ(Paste(6, 1, QStringLiteral("x.pdf")), "Readonly attachment");
    // Neither a control nor a cell without any component takes input.
    EXPECT_FALSE(TssQstClipboardValue::CanPasteInto(TssCell(sheet, 7, 1), false));
    EXPECT_FALSE(TssQstClipboardValue::CanPasteInto(TssCell(sheet, 9, 9), false));
    // The not-importable mark counts only when the second argument is true; an ordinary paste
    // passes the same cell.
    number->SetNotImportable(true);
    EXPECT_TRUE(TssQstClipboardValue::CanPasteInto(TssCell(sheet, 2, 1), false));
    EXPECT_FALSE(TssQstClipboardValue::CanPasteInto(TssCell(sheet, 2, 1), true));
}

// Text from another program: rows at its line breaks (the last one's
// optional), cells at its tabs, each into its input cell through its
// component; cells without input are passed over, refusals are told once.
TEST_F(QstClipboard, PastedTextFillsInputCellsByRowsAndTabs)
{
    Bind<TQstComponentEdit>(1, 1);
    auto* number = Bind<TQstComponentEdit>(2, 1);
    number->Constraint.Kind = TQstEditConstraint::Integer;
    Bind<TQstComponentEdit>(1, 2);
    auto* other = Bind<TQstComponentEdit>(2, 2);
    other->Constraint.Kind = TQstEditConstraint::Integer;
    Bind<TQstComponentControl>(3, 1);
    const int recorded = q.CancelStack().Count();
    QStringList refusals;
    // Two rows, "a", "12", "x" and then "b"; the final line break opens no third one. The short
    // second row leaves B2 alone.
    EXPECT_EQ(manager.PasteText(*sheet, 1, 1, QStringLiteral("a\t12\tx\r\nb\r\n"), refusals), TssPasteResult::peOk);
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join(u'|').toStdString();
    EXPECT_EQ(Text(1, 1), "a");
    EXPECT_EQ(Text(2, 1), "12");
    EXPECT_EQ(Text(3, 1), QString()) << "no input in a control";
    EXPECT_EQ(Text(1, 2), "b");
    // The whole text is one undo step, however many cells it filled.
    EXPECT_EQ(q.CancelStack().Count(), recorded + 1);
    // Two numbers refused alike: one message; the cell beside them takes its text.
    EXPECT_EQ(manager.PasteText(*sheet, 1, 1, QStringLiteral("c\tabc\nd\tabc"), refusals), TssPasteResult::peOk);
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_EQ(Text(1, 1), "c");
    EXPECT_EQ(Text(2, 1), "12");
    EXPECT_EQ(Text(1, 2), "d");
    // Nothing written: no undo entry.
    const int now = q.CancelStack().Count();
    EXPECT_EQ(manager.PasteText(*sheet, 2, 1, QStringLiteral("abc"), refusals), TssPasteResult::peOk);
    EXPECT_EQ(refusals.size(), 1);
    EXPECT_EQ(q.CancelStack().Count(), now);
    // Far more text than cells: nothing past the cells that take input.
    EXPECT_EQ(manager.PasteText(*sheet, 2, 2, QString(200000, u'\n') + QString(200000, u'\t'), refusals),
              TssPasteResult::peOk);
}

// Pasted text meets a pattern as a copied range does, with no merged areas of its own.
TEST_F(QstClipboard, PastedTextOnAPatternIsCheckedAsARange)
{
    Bind<TQstComponentEdit>(1, 3);
    TQstPatternBuilder* p = Pattern(QStringLiteral("<p s=\"0\" name=\"P\" range=\"A3:B4\" addline=\"1\"/>"));
    QStringList refusals;
    // The text is as high as an item, two rows, but starts on an item's second row. The next text
    // starts correctly but has three rows, no multiple of two. Both are refused before any
    // question is asked.
    EXPECT_EQ(manager.PasteText(*sheet, 1, 4, QStringLiteral("x\ny"), refusals), TssPasteResult::pePBPastePointNotTopMost);
    EXPECT_EQ(manager.PasteText(*sheet, 1, 3, QStringLiteral("x\ny\nz"), refusals),
              TssPasteResult::pePBSourceHeightNotMultiple);
    EXPECT_TRUE(question->asked.isEmpty());
    question->answer = -1;
    // A cancelled question must stop the paste before the first write, so A3 is still empty.
    EXPECT_EQ(manager.PasteText(*sheet, 1, 3, QStringLiteral("x\ny"), refusals), TssPasteResult::peCancel);
    EXPECT_EQ(Text(1, 3), QString());
    question->answer = 2;
    // Only A3 has an edit component, so "y" falls on A4 and is passed over. Replacing fits the one
    // item, and the count stays at 1.
    EXPECT_EQ(manager.PasteText(*sheet, 1, 3, QStringLiteral("x\ny"), refusals), TssPasteResult::peOk);
    EXPECT_EQ(Text(1, 3), "x");
    EXPECT_EQ(p->GetItemCount(), 1);
}

// A cell formatted as text takes what is pasted as it comes: a quoted source
// gets no apostrophe, and a number is not matched against the fixed items.
TEST_F(QstClipboard, TextFormattedCellsTakeThePastedTextAsItIs)
{
    TNumberFormat* text = q.Workbook().NumberFormatter().RegisterFormat(QStringLiteral("@"));
    ASSERT_TRUE(text && text->IsTextFormat());
    for (int row : {1, 2}) {
        Bind<TQstComponentEdit>(1, row);
        Bind<TQstComponentRadiogroup>(2, row);
        Bind<TQstComponentCombo>(3, row);
        for (int col : {2, 3})
            TssCell(sheet, col, row).SetDataSource(sheet->AddDataSource(TssDataSource::CreateFixedList(
                TssCell(sheet, col, row), {QStringLiteral("01"), QStringLiteral("2.50"), QStringLiteral("12")})));
    }
    // Only row 2 gets the text format; row 1 has the same components and lists, so each pair of
    // cases differs by format alone.
    for (int col : {1, 2, 3})
        TssCell(sheet, col, 2).SetNumberFormat(text);
    struct Case {
        int col, row;
        const char* pasted;
        bool quote;
        const char* prepared;
    };
    // In a general cell a quoted "12" or "=A1" gets an apostrophe, since it would otherwise be
    // read as a number or a formula; "abc" is text anyway and gets none. An unquoted 1 becomes the
    // list item "01" by numeric value, but a quoted 1 stays text and becomes "'1".
    const Case cases[] = {
        // Row 1 general, row 2 text.
        {1, 1, "12", true, "'12"},   {1, 2, "12", true, "12"},     {1, 1, "abc", true, "abc"},
        {1, 2, "=A1", true, "=A1"},  {1, 1, "=A1", true, "'=A1"},  {2, 1, "1", false, "01"},
        {2, 2, "1", false, "1"},     {3, 1, "2.5", false, "2.50"}, {3, 2, "2.5", false, "2.5"},
        {2, 1, "1", true, "'1"},     {2, 2, "12", true, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.col << "," << c.row << " " << c.pasted << (c.quote ? " quoted" : ""));
        auto value = TssQstClipboardValue::CreateFromText(TssCell(sheet, c.col, c.row), QString::fromUtf8(c.pasted));
        value->Quote = c.quote;
        value->PrepareText();
        EXPECT_EQ(value->Text, QString::fromUtf8(c.prepared));
    }
    // Pasted through: the text-formatted cell holds the text without a quote prefix.
    EXPECT_TRUE(Paste(1, 2, QStringLiteral("12"), true).isEmpty());
    ASSERT_NE(sheet->GetValue(1, 2), nullptr);
    EXPECT_TRUE(sheet->GetValue(1, 2)->IsString());
    EXPECT_EQ(Text(1, 2), "12");
    EXPECT_FALSE(sheet->GetValue(1, 2)->QuotePrefix());
    // The same paste into the general cell also ends up as a string, but there the quote prefix is
    // what keeps it one.
    EXPECT_TRUE(Paste(1, 1, QStringLiteral("12"), true).isEmpty());
    EXPECT_TRUE(sheet->GetValue(1, 1)->IsString());
    EXPECT_TRUE(sheet->GetValue(1, 1)->QuotePrefix());
}

TEST_F(QstClipboard, AttachmentsCopiedBetweenCells)
{
    auto* from = Bind<TQstComponentAttachment>(1, 1);
    auto* to = Bind<TQstComponentAttachment>(2, 1);
    // The limit is in megabytes, as the refusal message below shows.
    to->MaxSize = 1;
    // An attachment has two parts: the file's bytes sit in the cell info, its name is the cell's
    // value. Both have to arrive in the target.
    sheet->GetCellInfo(1, 1)->SetContent("%PDF small");
    Put(1, 1, QStringLiteral("doc.pdf"));
    (void)from;
    TssClipboardValueList values;
    const TssCell small(sheet, 1, 1);
    values.push_back(TssQstClipboardValue::Create(TssCell(sheet, 2, 1), sheet->GetValue(1, 1), &small));
    // Two files can share a name, so an equal cell value does not prove equal content and the
    // value has to be applied even then.
    EXPECT_TRUE(values.front()->ApplyWhenUnchanged());
    manager.ApplyValues(values, true);
    EXPECT_EQ(Text(2, 1), "doc.pdf");
    EXPECT_EQ(sheet->GetCellInfo(2, 1)->Content(), "%PDF small");
    // Over the target's maximum: refused, the cell as it was.
    sheet->GetCellInfo(1, 1)->SetContent(QByteArray(2 * 1048576, 'x'));
    Put(1, 1, QStringLiteral("big.pdf"));
    values.clear();
    TssCell big(sheet, 1, 1);
    values.push_back(TssQstClipboardValue::Create(TssCell(sheet, 2, 1), sheet->GetValue(1, 1), &big));
    Language(lgEnglish);
    // ApplyValues returns the number of refused values. Name and content must both stay, or the
    // cell would pair one file's name with another's bytes.
    EXPECT_EQ(manager.ApplyValues(values, true), 1);
    EXPECT_EQ(values.front()->Message, "This attachment's size is over 1.00 MB.");
    EXPECT_EQ(Text(2, 1), "doc.pdf");
    EXPECT_EQ(sheet->GetCellInfo(2, 1)->Content(), "%PDF small");
    // A stored name no file may take is refused by that name, saying why.
    sheet->GetCellInfo(1, 1)->SetContent("%PDF small");
    Put(1, 1, QStringLiteral("-option.pdf"));
    values.clear();
    TssCell dashed(sheet, 1, 1);
    values.push_back(TssQstClipboardValue::Create(TssCell(sheet, 2, 1), sheet->GetValue(1, 1), &dashed));
    EXPECT_EQ(manager.ApplyValues(values, true), 1);
    EXPECT_EQ(values.front()->Message, "The file name \"-option.pdf\" cannot be used: it starts with a dash, which a "
                                       "program would take for an option.");
    EXPECT_EQ(Text(2, 1), "doc.pdf");
    // The joiners of ordinary words are names' own: a Persian name is copied as it is.
    const QString persian = QStringLiteral("\u0646\u0627\u0645\u0647\u200C\u0647\u0627.pdf");
    Put(1, 1, persian);
    values.clear();
    TssCell joined(sheet, 1, 1);
    values.push_back(TssQstClipboardValue::Create(TssCell(sheet, 2, 1), sheet->GetValue(1, 1), &joined));
    manager.ApplyValues(values, true);
    EXPECT_EQ(values.front()->Message, QString());
    EXPECT_EQ(Text(2, 1), persian);
}

TEST_F(QstClipboard, ClearingEmptiesInputCellsByTheirRules)
{
    Bind<TQstComponentCheckBox>(1, 1);
    auto* bar = Bind<TQstComponentScrollBar>(2, 1);
    bar->Min = 3;
    Bind<TQstComponentAttachment>(3, 1);
    auto* readOnly = Bind<TQstComponentAttachment>(4, 1);
    readOnly->ReadOnly = true;
    Bind<TQstComponentEdit>(5, 1);
    Put(1, 1, q.Workbook().GetBooleanText(true));
    Put(2, 1, QStringLiteral("40"));
    Put(3, 1, QStringLiteral("a.pdf"));
    sheet->GetCellInfo(3, 1)->SetContent("file a");
    Put(4, 1, QStringLiteral("given.pdf"));
    sheet->GetCellInfo(4, 1)->SetContent("given");
    Put(5, 1, QStringLiteral("text"));
    Put(6, 1, QStringLiteral("plain"));
    // The selection counts from zero, unlike TssCell: 0 to 5 in row 0 is A1:F1, which covers the
    // five components and the plain cell beside them.
    sheet->Selection().Add(TRect{0, 0, 5, 0});
    bool handled = q.Workbook().Host().CellInput()->DeleteCells(sheet);
    EXPECT_TRUE(handled);
    // Empty means something else for each component: the word for false, the scroll bar's minimum
    // of 3, or no text. An attachment loses its bytes along with its name, while a read-only one
    // keeps both.
    EXPECT_EQ(Text(1, 1), q.Workbook().GetBooleanText(false));
    EXPECT_EQ(Text(2, 1), "3");
    EXPECT_EQ(Text(3, 1), QString());
    EXPECT_TRUE(sheet->GetCellInfo(3, 1)->HasNoContent());
    EXPECT_EQ(Text(4, 1), "given.pdf");
    EXPECT_EQ(sheet->GetCellInfo(4, 1)->Content(), "given");
    EXPECT_EQ(Text(5, 1), QString());
    // F1 has no component, so clearing leaves its text alone even though it is selected.
    EXPECT_EQ(Text(6, 1), "plain");
    // The cells cleared together make one undo entry, and the Put calls that filled them have left
    // none.
    ASSERT_EQ(q.CancelStack().Count(), 1);
    EXPECT_EQ(q.CancelStack().Top().Caption, "Effacer");
    EXPECT_TRUE(q.Modified);
}

} // namespace
