// The clipboard's text and stream: what a copy writes, what the reader
// restores, and how it turns down streams that do not hold together.

#include "support/spreadsheet/TestWorkbook.h"
#include "MemoryClipboard.h"

#include "common/base/HxException.h"
#include "common/base/Rect.h"
#include "common/messages/MessageBoxPresenter.h"
#include "spreadsheet/clipboard/ssClipboardManager.h"
#include "spreadsheet/clipboard/ssClipboardService.h"
#include "spreadsheet/clipboard/ssClipboardStream.h"
#include "spreadsheet/model/geometry/ssRect.h"
#include "spreadsheet/model/objects/ssConditionalLock.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The stream's integers are 32 bits, low byte first, whatever the machine's own order.
QByteArray Le32(int32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

// Version, rectangle (0-based) and a sheet name, as a stream starts.
QByteArray Header(int32_t version, TRect r, const QString& name = QStringLiteral("S"))
{
    // Six integers, so the name starts at byte 24 and its length at byte 20. The malformed cases
    // cut at 20 to put a length of their own there. The length counts 16-bit units, not bytes.
    QByteArray out = Le32(version) + Le32(r.Left) + Le32(r.Top) + Le32(r.Right) + Le32(r.Bottom) +
                     Le32(int32_t(name.size()));
    // Two bytes for each unit, low byte first.
    for (QChar c : name)
        out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return out;
}

// A value record: marker 1, the cell, the value's kind, the number's display kind, two zero bytes,
// then the payload. The cell is 1-based, unlike the header's rectangle, and packed with the column
// in the low 12 bits and the row above them: column 2, row 1 is 2 + 4096 = 4098.
QByteArray ValueRecord(int col, int row, uint8_t kind, QByteArray payload, uint8_t numberKind = 0)
{
    return QByteArray(1, char(1)) + Le32(int32_t(uint32_t(col) | (uint32_t(row) << 12))) + char(kind) +
           char(numberKind) +
           char(0) + char(0) + payload;
}

// The workbook is the fixture's target, not a copy, and is not owned here.
struct ReadResult {
    TssPasteResult result;
    TssWorkbook* book;
};

// One workbook to copy from and one to read into. Both are new for each test, but readings within
// one test share the same target.
class ClipboardTest : public ::testing::Test {
protected:
    TestWorkbook source;
    TestWorkbook target;

    ReadResult Read(const QByteArray& bytes)
    {
        // QBuffer needs an array it may modify, and one that stays alive until the reading is
        // over.
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        TssOmbrelClipboardReader reader(&target.workbook);
        // Setting the stream succeeds for malformed bytes too. What is wrong with them shows
        // later, in the result or as an exception from Read, which this helper lets through.
        EXPECT_TRUE(reader.SetStream(&buffer));
        reader.Read();
        return {reader.Result(), &target.workbook};
    }
};

TEST_F(ClipboardTest, TwoByTwoCopyGivesTextAndStream)
{
    TssSheet* sheet = source.AddSheet(QStringLiteral("S"));
    SetNumber(sheet, 1, 1, 1);
    SetNumber(sheet, 2, 1, 2);
    SetNumber(sheet, 1, 2, 3);
    const TRect rect = MakeRect(0, 0, 1, 1);
    // Tabs separate columns and a line end separates rows, with none after the last row. The empty
    // B2 still gets its tab, so the second line ends with one.
    EXPECT_EQ(SelectionToText(*sheet, rect), QStringLiteral("1\t2\r\n3\t"));

    QByteArray number;
    // Numbers travel as 8-byte doubles, low byte first; the loop lines the three up so that they
    // can be cut out at 0, 8 and 16.
    for (double x : {1.0, 2.0, 3.0}) {
        char b[8];
        qToLittleEndian(x, b);
        number.append(b, 8);
    }
    // A number carries its display kind, 1 for a plain number.
    const QByteArray expected = Header(1, rect) + ValueRecord(1, 1, 2, number.mid(0, 8), 1) +
                                ValueRecord(2, 1, 2, number.mid(8, 8), 1) + ValueRecord(1, 2, 2, number.mid(16, 8), 1);
    // The records follow the cells row by row, and the empty B2 has none. Compared as hexadecimal
    // text, so that a mismatch can be read in the failure message.
    EXPECT_EQ(WriteClipboardStream(*sheet, rect).toHex().toStdString(), expected.toHex().toStdString());
}

TEST_F(ClipboardTest, StreamRoundTripsValuesMergesAndContent)
{
    TssSheet* sheet = source.AddSheet(QStringLiteral("Data"));
    sheet->Cells().Values().SetValue(1, 1, TssValue::CreateString(QStringLiteral("héllo\tworld")));
    sheet->Cells().Values().SetValue(2, 1, TssValue::CreateBoolean(true));
    sheet->Cells().Values().SetValue(3, 1, TssValue::CreateError(errDiv0));
    TssValuePtr percent = TssValue::CreateNumber(0.25);
    percent->SetNumberKind(TssNumberKind::Percent);
    sheet->Cells().Values().SetValue(1, 2, std::move(percent));
    // Counted from 1: B2:C3, entirely inside the copied A1:C3.
    sheet->Cells().MergedCells().Add(ssRect(2, 2, 3, 3));
    sheet->Cells().MergedCells().Add(ssRect(3, 3, 5, 3)); // only partly inside: not copied
    // Answers that it is exported, which this test needs for its content to travel with the cell.
    struct Carried : TssClipboardCellInfo {
        bool IsExported() const override { return true; }
    };
    auto info = std::make_unique<Carried>();
    info->SetStream(QByteArray("component", 9));
    // The pointer is released to the sheet, which holds the content from here on.
    sheet->Cells().CellInfos().SetCellInfo(2, 3, info.release());
    // The explicit empty value is the last record.
    sheet->Cells().Values().SetValue(3, 3, TssValue::Create());

    // The same A1:C3 as the cells above, but given by 0-based corners.
    const ReadResult read = Read(WriteClipboardStream(*sheet, MakeRect(0, 0, 2, 2)));
    ASSERT_EQ(read.result, TssPasteResult::peOk);
    ASSERT_EQ(read.book->GetSheetCount(), 1);
    TssSheet* copy = read.book->GetSheet(0);
    EXPECT_EQ(copy->Name(), QStringLiteral("Data"));
    EXPECT_EQ(copy->Selection().GetItem(0), MakeRect(0, 0, 2, 2));
    for (const auto& [col, row] : {std::pair{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 3}}) {
        ASSERT_NE(copy->GetValue(col, row), nullptr) << col << "," << row;
        EXPECT_TRUE(TssValue::Equals(*sheet->GetValue(col, row), copy->GetValue(col, row))) << col << "," << row;
    }
    // Checked apart from the value: 0.25 has to come back as a percentage, not as a plain number.
    EXPECT_EQ(copy->GetValue(1, 2)->NumberKind(), TssNumberKind::Percent);
    EXPECT_TRUE(copy->GetValue(1, 1)->QuotePrefix());
    EXPECT_TRUE(copy->Cells().MergedCells().Contains(ssRect(2, 2, 3, 3)));
    // The merge that reached beyond the range must not come back cut to size either.
    EXPECT_EQ(copy->Cells().MergedCells().GetCount(), 1);
    // Comes back as the general carrier class, not as the Carried class it was written from; the
    // bytes are what is preserved.
    const auto* carried = dynamic_cast<TssClipboardCellInfo*>(copy->Cells().CellInfos().GetCellInfo(2, 3));
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->GetStream(), QByteArray("component"));
    // A carried cell copies with its bytes and answers as a plain cell.
    EXPECT_EQ(carried->GetEditorKind(), TssEditorKind::NotEditable);
    EXPECT_FALSE(carried->IsLocked());
    // The argument decides whether the content goes along: true copies the bytes, false gives a
    // carrier without them.
    std::unique_ptr<TssCustomCellInfo> clone(carried->Clone(true));
    ASSERT_NE(dynamic_cast<TssClipboardCellInfo*>(clone.get()), nullptr);
    EXPECT_EQ(static_cast<TssClipboardCellInfo*>(clone.get())->GetStream(), QByteArray("component"));
    std::unique_ptr<TssCustomCellInfo> bare(carried->Clone(false));
    EXPECT_TRUE(static_cast<TssClipboardCellInfo*>(bare.get())->GetStream().isEmpty());
}

TEST_F(ClipboardTest, VersionTwoIsRefusedByName)
{
    try {
        // An unknown version throws, whereas a damaged stream of version 1 ends with a result and
        // no exception.
        Read(Header(2, MakeRect(0, 0, 0, 0)));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown clipboard format version 2"));
    }
}

TEST_F(ClipboardTest, MalformedStreamsAreNotReadable)
{
    const TRect r = MakeRect(0, 0, 1, 1);
    // A whole stream with one number in A1. It is the base for the cut and extended cases, and
    // proves at the end that the helpers build something readable.
    const QByteArray good = Header(1, r) + ValueRecord(1, 1, 2, QByteArray(8, 0));
    struct Case { const char* why; QByteArray bytes; };
    // Each case breaks one rule of the format. The rectangle covers columns and rows 1 to 2, so
    // column 3 and column 0 both lie outside it. Column 5000 would not even fit the 12 bits of a
    // packed cell, whose largest value is 4095. Cutting 3 bytes from the good stream leaves 5 of
    // the number's 8.
    const Case cases[] = {
        {"shorter than a version", QByteArray("\x01\x00", 2)},
        {"truncated rectangle", Header(1, r).left(10)},
        {"negative name length", Header(1, r).left(20) + Le32(-1)},
        {"name longer than the stream", Header(1, r).left(20) + Le32(0x7FFFFFFF)},
        {"inverted rectangle", Header(1, MakeRect(3, 0, 1, 1))},
        {"rectangle off the sheet", Header(1, MakeRect(0, 0, 5000, 1))},
        {"truncated value payload", good.left(good.size() - 3)},
        {"value kind 5", Header(1, r) + ValueRecord(1, 1, 5, QByteArray(8, 0))},
        {"value kind 9", Header(1, r) + ValueRecord(1, 1, 9, QByteArray())},
        {"error code 11", Header(1, r) + ValueRecord(1, 1, 4, QByteArray(1, 11))},
        {"string longer than the stream", Header(1, r) + ValueRecord(1, 1, 3, Le32(1000) + "ab")},
        {"negative string length", Header(1, r) + ValueRecord(1, 1, 3, Le32(-5))},
        {"cell outside the rectangle", Header(1, r) + ValueRecord(3, 1, 0, QByteArray())},
        {"cell of column 0", Header(1, r) + ValueRecord(0, 1, 0, QByteArray())},
        {"content size 0", Header(1, r) + char(2) + Le32(1 | (1 << 12)) + Le32(0) + Le32(0)},
        {"content size beyond the stream", Header(1, r) + char(2) + Le32(1 | (1 << 12)) + Le32(100) + Le32(0) + "x"},
        {"negative content size", Header(1, r) + char(2) + Le32(1 | (1 << 12)) + Le32(-1) + Le32(-1)},
        {"merge outside", Header(1, r) + char(3) + Le32(1 | (1 << 12)) + Le32(3 | (3 << 12))},
        {"inverted merge", Header(1, r) + char(3) + Le32(2 | (2 << 12)) + Le32(1 | (1 << 12))},
        {"unknown marker", good + char(7)},
        {"invalid sheet name", Header(1, r, QStringLiteral("a/b"))},
    };
    for (const Case& c : cases) {
        const ReadResult read = Read(c.bytes);
        EXPECT_EQ(read.result, TssPasteResult::peNoReadableFormat) << c.why;
        // No sheet may be left behind, even when the fault comes after a valid header and value,
        // as with the unknown marker. The cases share one target, so a leftover would also fail
        // those after it.
        EXPECT_EQ(read.book->GetSheetCount(), 0) << c.why;
    }
    // Read last, because a successful reading adds a sheet and would upset the count of zero
    // above.
    EXPECT_EQ(Read(good).result, TssPasteResult::peOk);
    EXPECT_EQ(PasteResultName(TssPasteResult::pePBCannotAddLines), QStringLiteral("pePBCannotAddLines"));
}

TEST_F(ClipboardTest, CopyNeedsExactlyOneRange)
{
    auto clipboard = std::make_shared<MemoryClipboard>();
    SetClipboardService(clipboard);
    TssSheet* sheet = source.AddSheet(QStringLiteral("S"));
    SetNumber(sheet, 1, 1, 4);
    TssClipboardManager manager(&source.workbook);
    sheet->Selection().Clear();
    // Without a range the copy is refused; the single range below is accepted.
    EXPECT_FALSE(manager.CopyToClipboard(*sheet));
    sheet->Selection().Add(MakeRect(0, 0, 0, 0));
    EXPECT_TRUE(manager.CopyToClipboard(*sheet));
    EXPECT_EQ(clipboard->text, QStringLiteral("4"));
    // The private format holds the same bytes as the stream function gives for that range, next to
    // the plain text.
    EXPECT_EQ(clipboard->Data(ssClipboardMimeType), WriteClipboardStream(*sheet, MakeRect(0, 0, 0, 0)));
    // Takes the place of the message box: keeps the text and answers at once, so the test does not
    // wait for a user.
    struct Boxes : IMessageBoxPresenter {
        int Show(const QString& text, const QString&, unsigned) override
        {
            shown.push_back(text);
            return IDOK;
        }
        QStringList shown;
    };
    auto boxes = std::make_shared<Boxes>();
    SetMessageBoxPresenter(boxes);
    sheet->Selection().Add(MakeRect(2, 2, 3, 3));
    // Emptied after the successful copy, so that text found afterwards must come from the refused
    // one.
    clipboard->text.clear();
    EXPECT_FALSE(manager.CopyToClipboard(*sheet));
    EXPECT_TRUE(clipboard->text.isEmpty());
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_TRUE(boxes->shown[0].contains(QStringLiteral("multiple")));
    // The presenter and the clipboard service are global and are reset for the tests that follow.
    SetMessageBoxPresenter(nullptr);
    SetClipboardService(nullptr);
}

TEST_F(ClipboardTest, PastedValuesSkipUnchangedAndNeverCompile)
{
    TssSheet* sheet = target.AddSheet(QStringLiteral("S"));
    SetNumber(sheet, 1, 1, 5);
    bool circular = false;
    // B1 holds a formula, for the paste below to overwrite with a constant.
    sheet->SetInput(2, 1, QStringLiteral("=A1*2"), circular);
    TssClipboardManager manager(&target.workbook);
    TssClipboardValueList values;
    // A1 already shows 5, so the entry is dropped from the list instead of being applied; the list
    // is then empty and can be filled again.
    values.push_back(std::make_unique<TssClipboardValue>(TssCell(sheet, 1, 1), QStringLiteral("5")));
    EXPECT_EQ(manager.ApplyValues(values, true), 0);
    EXPECT_TRUE(values.empty());

    values.push_back(std::make_unique<TssClipboardValue>(TssCell(sheet, 1, 1), QStringLiteral("7")));
    values.push_back(std::make_unique<TssClipboardValue>(TssCell(sheet, 1, 2), QStringLiteral("=A1+1")));
    values.push_back(std::make_unique<TssClipboardValue>(TssCell(sheet, 2, 1), QStringLiteral("9")));
    // The result counts the values that could not be applied, not those that were: 0 here, with
    // three cells changed.
    EXPECT_EQ(manager.ApplyValues(values, true), 0);
    EXPECT_EQ(sheet->GetValue(1, 1)->AsNumber(), 7);
    // Pasted text that looks like a formula stays text, so the cell has a value and no formula.
    EXPECT_EQ(sheet->GetValue(1, 2)->GetText(), QStringLiteral("=A1+1"));
    EXPECT_EQ(sheet->Cells().Formulas().GetFormula(1, 2), nullptr);
    // The pasted 9 replaced the formula. Had it remained, B1 would have followed A1 to 7 x 2 = 14.
    EXPECT_EQ(sheet->Cells().Formulas().GetFormula(2, 1), nullptr);
    EXPECT_EQ(sheet->GetValue(2, 1)->AsNumber(), 9);
}

// A1 holds 1 and locks A2 while it is positive; the paste changes A1 and A2.
TEST_F(ClipboardTest, LockedCellsWaitForTheOtherValues)
{
    struct Case { const char* a1; bool a2Applied; };
    // A2 is locked at the start in both cases, as A1 holds 1. Pasting 0 makes "A1>0" false and
    // frees A2 for its "x"; pasting 5 keeps it true, so A2 is refused.
    for (const Case& c : {Case{"0", true}, Case{"5", false}}) {
        // A new workbook for each case, since the first changes A1 and may fill A2.
        TestWorkbook book;
        TssSheet* sheet = book.AddSheet(QStringLiteral("S"));
        SetNumber(sheet, 1, 1, 1);
        TssConditionalLock lock(&book.workbook);
        QString error;
        ASSERT_TRUE(lock.SetupFromWorkbookText(error, QStringLiteral("=S!A1>0"), QString(), 0, ckExpression));
        // The cell gets the entry of the workbook's lock table, not the local object, which ends
        // with the loop body. Column 1, row 2 is A2.
        sheet->Cells().ConditionalLocks().SetConditionalLock(1, 2, book.workbook.LockTable().Intern(lock));
        TssClipboardManager manager(&book.workbook);
        TssClipboardValueList values;
        values.push_back(std::make_unique<TssClipboardValue>(TssCell(sheet, 1, 1), QString::fromLatin1(c.a1)));
        values.push_back(std::make_unique<TssClipboardValue>(TssCell(sheet, 1, 2), QStringLiteral("x")));
        // One value refused when the lock holds, none when it was lifted.
        EXPECT_EQ(manager.ApplyValues(values, true), c.a2Applied ? 0 : 1) << c.a1;
        EXPECT_EQ(sheet->GetValue(1, 1)->AsNumber(), QString::fromLatin1(c.a1).toDouble());
        const TssValue* a2 = sheet->GetValue(1, 2);
        EXPECT_EQ(a2 != nullptr && a2->GetText() == QStringLiteral("x"), c.a2Applied) << c.a1;
        // Both entries stay in the list after being handled; only then can their state be read
        // below.
        ASSERT_EQ(values.size(), 2u);
        // Waiting is over in both cases: the value was either applied or refused for good, and a
        // message marks the refusal.
        EXPECT_FALSE(values[1]->Pending);
        EXPECT_EQ(values[1]->Message.isEmpty(), c.a2Applied);
        // The message depends on the language of the texts, so the French or the English word is
        // accepted.
        if (!c.a2Applied)
            EXPECT_TRUE(values[1]->Message.contains(QStringLiteral("verrouill")) ||
                        values[1]->Message.contains(QStringLiteral("locked")));
    }
}

} // namespace
