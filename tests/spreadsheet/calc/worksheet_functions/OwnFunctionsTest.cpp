// The system's own worksheet functions asked through formulas of a workbook
// whose host is a questionnaire double, of a workbook without host and of one
// whose host fails; the hash checked against md5sum and zlib; and the
// registration of the lookup, date-time and own families.

#include "spreadsheet/model/workbook/WorkbookFakes.h"

#include "AllFamiliesTest.h"
#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/calc/localised_words/ssFunctionNameTable.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionFamilies.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionsOmbrel.h"
#include "spreadsheet/model/references/RefText.h"

#include <QProcess>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <cstring>

// Each formula is typed into one fixed cell of a sheet, calculated by the workbook and compared as
// text with the result in a case table. The fixture keeps the questionnaire host and a workbook
// that tests build with MakeQuestionnaire before use; the hash, text and alias tests make a
// TestWorkbook of their own. Hash cases rest on byte streams written out by hand, which external
// tools digest as well. The registration test evaluates no formula and reads function properties
// from the repository. PrintTo makes GoogleTest show a QString as readable text, and stands in the
// global namespace so that argument-dependent lookup finds it.
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

namespace {

// The shared workbook stays null until a test calls MakeQuestionnaire, since there is no SetUp
// here. Evaluate is static and takes its workbook as a parameter, so the same helper serves this
// one and the local TestWorkbook objects.
class OwnFunctionsTest : public AllFamiliesTest {
protected:
    // Sheets: Intro, a group "Visits" of three items with two masters each
    // (axis values Paris, Lyon, Nice), a group "Notes" of one sheet.
    void MakeQuestionnaire()
    {
        // The workbook gets the address of the fixture's host, so the groups, patterns and
        // attachments filled in below are seen by formulas evaluated later.
        workbook = MakeWorkbook(&host);
        // The order matters, because the groups below name their sheets by position counted from
        // 0: Item1A is 1 and Summary is 7.
        const char* names[] = {"Intro", "Item1A", "Item1B", "Item2A", "Item2B", "Item3A", "Item3B", "Summary"};
        for (const char* name : names) workbook->AddSheet(QString::fromLatin1(name));
        // "Visits" starts at sheet 1, has 2 sheets per item and 6 in all, with one axis value per
        // sheet. Item2A is sheet 3, so its item number is (3 - 1) / 2 + 1 = 2 and its value is
        // Lyon.
        host.groups = {{QStringLiteral("Visits"), 1, 2, 6,
                        {QStringLiteral("Paris"), QStringLiteral("Paris"), QStringLiteral("Lyon"),
                         QStringLiteral("Lyon"), QStringLiteral("Nice"), QStringLiteral("Nice")}},
                       {QStringLiteral("Notes"), 7, 1, 1, {QStringLiteral("n1")}}};
        // The pattern repeats every 2 rows from row 5 to row 10. B8 is in repetition (8 - 5) / 2 +
        // 1 = 2 by integer division, B11 lies past the end, and a call without argument from D6
        // falls in repetition 1.
        host.patterns = {{QStringLiteral("Item1A"), 5, 2, 10}};
        // The points are column, then row: B2 holds an attachment of 5 bytes and B3 one of 0
        // bytes. B4 has none at all, so the cases can tell an empty attachment from a missing one.
        host.attachments[{QStringLiteral("Item1A"), ssPoint(2, 2).Value}] = QByteArray("hello");
        host.attachments[{QStringLiteral("Item1A"), ssPoint(2, 3).Value}] = QByteArray();
        host.validMail = QStringLiteral("a@b.c");
        host.adminMail = QStringLiteral("admin@b.c");
    }

    // The formula's result at D6 of the sheet, as text: a number, a quoted
    // text or an error name.
    static QString Evaluate(TssWorkbook& wb, const QString& sheetName, const QString& formula)
    {
        // The sheet must exist, as the pointer is used without a check.
        TssSheet* sheet = wb.FindSheet(sheetName);
        bool circular = false;
        // Column 4, row 6 is the cell that functions called without arguments take as their own
        // position. Each call replaces the formula of the one before, so a case's ranges must stay
        // clear of D6 or the formula would read itself.
        sheet->SetInput(4, 6, u'=' + formula, circular);
        const TssValue* value = sheet->GetCalculatedValue(4, 6);
        QString text;
        // The text is always made with English names, whatever formula language the workbook has,
        // so expected errors and booleans are written in English.
        TssValueManager::ValueToTextWithSettings(*value, wb.FormatSettings(), flEN, text);
        // The quotes keep a text apart from a number that looks the same: an item number gives 2,
        // while a function returning the text 2 would give "2".
        return value->IsString() ? u'"' + text + u'"' : text;
    }

    // Declared before the workbook and so destroyed after it, which keeps the address held by the
    // workbook valid for the workbook's whole life.
    QuestionnaireHost host;
    std::unique_ptr<TssWorkbook> workbook;
};

// One formula, written without its equals sign, the sheet it is typed on, and its expected text in
// either workbook. The sheet is part of the case because the group functions answer for the sheet
// that holds the formula.
struct TOwnCase {
    const char* sheet;
    const char* formula;
    const char* withHost;
    const char* withoutHost;
};

// Every case runs in both workbooks. Where an argument is itself wrong, as in OMBMOAXIS("x") or
// OMBMOAXIS(1/0), the error is the same with and without host; a missing answer shows as #N/A or,
// for attachment sizes, #VALUE!.
TEST_F(OwnFunctionsTest, AnswersComeFromTheHostOrAreMissing)
{
    // Offsets count from the current sheet's group or item: HXMOAXISVAL(1) on Item2A goes from
    // item 2 to item 3 and gives Nice, and an offset of 2 leaves the group. The last argument of
    // the sheet-name functions picks the master from 0, so 1 gives Item2B for Lyon and 2 finds
    // none. The CRC is written without padding to eight digits, hence the seven of 5BE581C.
    const TOwnCase cases[] = {
        // Multi-tab groups: the item of the sheet, its group's name and axis values.
        {"Item2A", "OMBMOITEMNUM()", "2", "#N/A"},
        {"Item3B", "HXMOITEMNUM()", "3", "#N/A"},
        {"Intro", "OMBMOITEMNUM()", "#N/A", "#N/A"},
        {"Item2A", "OMBMOAXIS()", "\"Visits\"", "#N/A"},
        {"Item2A", "HXMOAXIS(1)", "\"Notes\"", "#N/A"},
        {"Item2A", "OMBMOAXIS(-1)", "#N/A", "#N/A"},
        {"Intro", "OMBMOAXIS()", "#N/A", "#N/A"},
        {"Item2A", "OMBMOAXIS(\"x\")", "#VALUE!", "#VALUE!"},
        {"Item2A", "OMBMOAXIS(1/0)", "#DIV/0!", "#DIV/0!"},
        {"Item2A", "OMBMOAXISVAL()", "\"Lyon\"", "#N/A"},
        {"Item2A", "HXMOAXISVAL(1)", "\"Nice\"", "#N/A"},
        {"Item2B", "OMBMOAXISVAL(-1)", "\"Paris\"", "#N/A"},
        {"Item2A", "OMBMOAXISVAL(2)", "#N/A", "#N/A"},
        // Sibling sheets by axis value and by item number.
        {"Item2A", "OMBMOGETSHEETNAME(\"Lyon\")", "\"Item2A\"", "#N/A"},
        {"Item3A", "HXMOGETSHEETNAME(\"Lyon\",\"\",1)", "\"Item2B\"", "#N/A"},
        {"Item2A", "OMBMOGETSHEETNAME(\"Lyon\",\"Visits\",2)", "#N/A", "#N/A"},
        {"Item2A", "OMBMOGETSHEETNAME(\"n1\",\"notes\")", "\"Summary\"", "#N/A"},
        {"Item2A", "OMBMOGETSHEETNAME(\"\")", "#N/A", "#N/A"},
        {"Item2A", "OMBMOGETSHEETNAME(\"Lyon\",\"\",\"x\")", "#VALUE!", "#VALUE!"},
        {"Item2A", "HXMOGETSHEETNAMEFROMITEMNUM(3)", "\"Item3A\"", "#N/A"},
        {"Item2A", "HXMOGETSHEETNAMEFROMITEMNUM(3,\"\",1)", "\"Item3B\"", "#N/A"},
        {"Item2A", "HXMOGETSHEETNAMEFROMITEMNUM(1,\"Notes\")", "\"Summary\"", "#N/A"},
        {"Item2A", "HXMOGETSHEETNAMEFROMITEMNUM(5)", "#N/A", "#N/A"},
        {"Item2A", "HXMOGETSHEETNAMEFROMITEMNUM(0)", "#N/A", "#N/A"},
        {"Item2A", "HXMOGETSHEETNAMEFROMITEMNUM(1,\"\",2)", "#N/A", "#N/A"},
        // Repeated row patterns.
        {"Item1A", "OMBPATNUM(B8)", "2", "#N/A"},
        {"Item2A", "HXPATNUM(Item1A!B5)", "1", "#N/A"},
        {"Item1A", "OMBPATNUM(B11)", "#N/A", "#N/A"},
        {"Item1A", "OMBPATNUM()", "1", "#N/A"},
        {"Item1A", "OMBPATNUM(5)", "#REF!", "#REF!"},
        // Attachments: a size of 0 or more, none otherwise.
        {"Item1A", "HXPJSIZE(B2)", "5", "#VALUE!"},
        {"Item1A", "HXPJSIZE(B3)", "0", "#VALUE!"},
        {"Item1A", "HXPJSIZE(B4)", "#VALUE!", "#VALUE!"},
        {"Item1A", "HXPJSIZE(B2:B3)", "#VALUE!", "#VALUE!"},
        {"Item1A", "HXPJSIZE(5)", "#N/A", "#N/A"},
        // Mail addresses.
        {"Intro", "OMBVALIDMAILADDRESS()", "\"a@b.c\"", "#N/A"},
        {"Intro", "HXVALIDMAILADDRESS()", "\"a@b.c\"", "#N/A"},
        {"Intro", "HXADMAILADDRESS()", "\"admin@b.c\"", "#N/A"},
        // The hash adds the attachments' bytes only when asked.
        {"Item1A", "OMBHASH(B2:B3,\"crc32\",1)", "\"5BE581C\"", "\"BE26ED00\""},
        {"Item1A", "OMBHASH(B2:B3,\"crc32\")", "\"BE26ED00\"", "\"BE26ED00\""},
    };
    MakeQuestionnaire();
    // The second workbook needs the same sheet names, since Evaluate looks the sheet up by name
    // and one formula refers to Item1A by name.
    TestWorkbook plain;
    const char* names[] = {"Intro", "Item1A", "Item1B", "Item2A", "Item2B", "Item3A", "Item3B", "Summary"};
    for (const char* name : names) plain.AddSheet(QString::fromLatin1(name));
    for (const TOwnCase& c : cases) {
        const QString sheet = QString::fromLatin1(c.sheet);
        const QString formula = QString::fromLatin1(c.formula);
        EXPECT_EQ(Evaluate(*workbook, sheet, formula), QString::fromLatin1(c.withHost)) << c.sheet << " " << c.formula;
        EXPECT_EQ(Evaluate(plain.workbook, sheet, formula), QString::fromLatin1(c.withoutHost))
            << "no host: " << c.sheet << " " << c.formula;
    }
}

TEST_F(OwnFunctionsTest, AFailingHostGivesErrorValues)
{
    MakeQuestionnaire();
    // Set after the data is filled in, so the errors come from the throwing host and not from
    // absent groups or attachments, which give #N/A or #VALUE! in the test above.
    host.throwing = true;
    // The hash reaches the host only when its third argument asks for attachments. With 1 the
    // failure surfaces as #UNKNOWN!, unlike the #NUM! of the other functions; without it the
    // digest is the usual one.
    const std::pair<const char*, const char*> cases[] = {
        {"OMBMOITEMNUM()", "#NUM!"},           {"OMBMOAXIS()", "#NUM!"},
        {"OMBPATNUM()", "#NUM!"},              {"HXPJSIZE(B2)", "#NUM!"},
        {"HXVALIDMAILADDRESS()", "#NUM!"},     {"OMBMOGETSHEETNAME(\"Lyon\")", "#NUM!"},
        {"OMBHASH(B2:B3,\"MD5\",1)", "#UNKNOWN!"}, {"OMBHASH(B2:B3,\"CRC32\")", "\"BE26ED00\""},
    };
    for (const auto& [formula, expected] : cases)
        EXPECT_EQ(Evaluate(*workbook, QStringLiteral("Item1A"), QString::fromLatin1(formula)),
                  QString::fromLatin1(expected))
            << formula;
}

// The byte strings written to files and digested by the system's tools, in
// one run of each: md5sum, or Python's zlib.crc32 complemented.
QStringList ExternalDigests(const std::vector<QByteArray>& inputs, bool crc)
{
    // The files are held by pointer until the function returns, because a QTemporaryFile removes
    // its file when destroyed and the tool must still find it by name.
    std::vector<std::unique_ptr<QTemporaryFile>> files;
    QStringList names;
    for (const QByteArray& bytes : inputs) {
        files.push_back(std::make_unique<QTemporaryFile>());
        // An empty list tells the caller of the failure, which its check of the digest count or
        // contents then reports.
        if (!files.back()->open()) return {};
        files.back()->write(bytes);
        // QFile buffers its writes; without the flush the other process could read a short or
        // empty file.
        files.back()->flush();
        names << files.back()->fileName();
    }
    // There must be at least one input, as md5sum without file names reads its standard input
    // instead.
    QProcess process;
    // The complement turns zlib's result into the form the worksheet function writes: for two zero
    // bytes zlib gives 41D912FF and the complement is BE26ED00. The %02X writes at least two
    // digits, so a CRC of 0 becomes 00.
    if (crc)
        process.start(QStringLiteral("/usr/bin/python3"),
                      QStringList{QStringLiteral("-c"),
                                  QStringLiteral("import sys,zlib\nfor n in sys.argv[1:]: "
                                                 "print('%02X' % (~zlib.crc32(open(n,'rb').read()) & 0xFFFFFFFF))")} +
                          names);
    else
        process.start(QStringLiteral("md5sum"), names);
    // A tool that cannot be started leaves no output, so the list comes back empty and the
    // caller's comparison fails.
    process.waitForFinished();
    QStringList digests;
    // Both tools print one line per file in the order of the names, so digests match inputs by
    // index. md5sum puts the file name after a space, which the first section cuts off, and writes
    // lower-case digits, which are raised to match the function's.
    for (const QString& line : QString::fromLatin1(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        digests << line.section(u' ', 0, 0).toUpper();
    return digests;
}

// Appends the eight bytes of the double as they lie in memory, the form in which numbers enter the
// hashed stream after their kind byte. For 1.5 these are six zero bytes, then F8 and 3F.
void AppendDouble(QByteArray& bytes, double x)
{
    unsigned char raw[8];
    std::memcpy(raw, &x, 8); // the build targets are little-endian
    bytes.append(reinterpret_cast<const char*>(raw), 8);
}

TEST_F(OwnFunctionsTest, HashAgreesWithMd5sumAndZlib)
{
    TestWorkbook wb;
    TssSheet* sheet = wb.AddSheet(QStringLiteral("Data"));
    // SetValue takes the column first, so these five values fill A1, A2, B1, B2 and C2, and C1
    // stays empty.
    sheet->Cells().Values().SetValue(1, 1, TssValue::CreateNumber(1.5));
    sheet->Cells().Values().SetValue(1, 2, TssValue::CreateString(QStringLiteral("a\u00e9")));
    sheet->Cells().Values().SetValue(2, 1, TssValue::CreateBoolean(true));
    sheet->Cells().Values().SetValue(2, 2, TssValue::CreateError(errNA));
    sheet->Cells().Values().SetValue(3, 2, TssValue::CreateNumber(-2));
    // Column by column: 1.5, "aé", TRUE, #N/A, (empty), -2.
    QByteArray skipped;
    // Each cell's part begins with a byte for its kind: 2 for a number, 3 for a text, 1 for a
    // boolean, 4 for an error and 0 for an empty cell.
    skipped.append(char(2));
    AppendDouble(skipped, 1.5);
    // The text follows as UTF-16 units, low byte first. The literal is split because \x03a would
    // be read as one escape, and the length is given because the zero bytes would otherwise end
    // the string early.
    skipped.append("\x03" "a\0\xe9\0", 5);
    skipped.append("\x01\x01\x04\x03", 4);
    // Copied here, just before the empty C1: up to this point both streams agree, and from now on
    // only the full one gets the 0 byte for that cell.
    QByteArray full = skipped;
    full.append(char(0));
    skipped.append(char(2));
    full.append(char(2));
    AppendDouble(skipped, -2);
    AppendDouble(full, -2);
    // 28 bytes in all, which proves that no embedded zero cut a literal short.
    ASSERT_EQ(full.size(), 9 + 5 + 4 + 1 + 9);

    // Each formula with the bytes it hashes.
    const struct {
        // The fourth argument set to 1 leaves empty cells out of the stream, and the algorithm's
        // name is accepted in upper, lower or mixed case.
        const char* formula;
        QByteArray bytes;
        bool crc;
    } cases[] = {
        {"OMBHASH(A1:C2)", full, false},
        {"OMBHASH(A1:C2,\"md5\")", full, false},
        {"HXHASH(A1:C2,\"MD5\",0,1)", skipped, false},
        {"OMBHASH(A1:C2,\"CRC32\")", full, true},
        {"HXHASH(A1:C2,\"Crc32\",0,1)", skipped, true},
    };
    std::vector<QByteArray> md5Inputs, crcInputs;
    // Sorted by algorithm so that each tool runs once; the order within each list is kept, and the
    // indices below rely on it.
    for (const auto& c : cases) (c.crc ? crcInputs : md5Inputs).push_back(c.bytes);
    const QStringList md5 = ExternalDigests(md5Inputs, false);
    const QStringList crc = ExternalDigests(crcInputs, true);
    // Three MD5 and two CRC digests are needed. Stopping here keeps the loop below from indexing
    // past a list that came back short.
    ASSERT_EQ(md5.size() + crc.size(), 5);
    int md5Index = 0, crcIndex = 0;
    // Only the index of the list actually used moves on, so the two lists are walked side by side
    // with the cases.
    for (const auto& c : cases)
        EXPECT_EQ(Evaluate(wb.workbook, QStringLiteral("Data"), QString::fromLatin1(c.formula)),
                  u'"' + (c.crc ? crc[crcIndex++] : md5[md5Index++]) + u'"')
            << c.formula;
}

TEST_F(OwnFunctionsTest, HashOptionsAndEmptyRanges)
{
    TestWorkbook wb;
    TssSheet* sheet = wb.AddSheet(QStringLiteral("Data"));
    sheet->Cells().Values().SetValue(1, 1, TssValue::CreateNumber(1));
    // Two UTF-16 units whose stream has the CRC 0: two digits are written.
    sheet->Cells().Values().SetValue(5, 1, TssValue::CreateString(QString(QChar(0x41C8)) + QChar(0xB4F4)));
    // An expected value of two quotes is a placeholder for an MD5 worked out below, so a truly
    // empty text cannot be expected in this table. Skipping every cell of an empty range gives the
    // number 0, while keeping B1:B2 hashes two zero bytes to BE26ED00. An option of 0.5 is
    // accepted and gives the digest of option 0, but 2 and -1 are refused; a number or a quoted
    // address is no reference and gives #N/A.
    const std::pair<const char*, const char*> cases[] = {
        {"OMBHASH(E1)", "\"" "\""},
        {"OMBHASH(E1,\"CRC32\")", "\"00\""},
        {"OMBHASH(B1:C4,\"MD5\",0,1)", "0"},
        {"OMBHASH(B1:B2,\"CRC32\")", "\"BE26ED00\""},
        {"OMBHASH(A1,\"SHA1\")", "#VALUE!"},
        {"OMBHASH(A1,\"\")", "#VALUE!"},
        {"OMBHASH(A1,\"MD5\",2)", "#VALUE!"},
        {"OMBHASH(A1,\"MD5\",0.5)", "\"" "\""},
        {"OMBHASH(A1,\"MD5\",-1)", "#VALUE!"},
        {"OMBHASH(A1,\"MD5\",0,\"x\")", "#VALUE!"},
        {"OMBHASH(A1,1/0)", "#DIV/0!"},
        {"OMBHASH(5)", "#N/A"},
        {"OMBHASH(\"A1\")", "#N/A"},
    };
    // The stream of A1, a 2 and the eight bytes of 1.
    QByteArray one;
    one.append(char(2));
    AppendDouble(one, 1);
    const QString oneMd5 = u'"' + HashTextMD5(one) + u'"';
    // The stream of E1: the 3 for a text, then units 41C8 and B4F4 with their low bytes first.
    QByteArray units("\x03\xc8\x41\xf4\xb4", 5);
    for (const auto& [formula, expected] : cases) {
        QString want = QString::fromLatin1(expected);
        // The placeholder is resolved by the formula's beginning: E1 takes the text's digest, and
        // the other placeholder case takes that of A1.
        if (want == QStringLiteral("\"\"")) want = QString::fromLatin1(formula).startsWith(QStringLiteral("OMBHASH(E1"))
                                                      ? u'"' + HashTextMD5(units) + u'"'
                                                      : oneMd5;
        EXPECT_EQ(Evaluate(wb.workbook, QStringLiteral("Data"), QString::fromLatin1(formula)), want) << formula;
    }
    // The zero CRC is checked on the helper directly and against Python too, so the expected 00
    // does not rest on the function under test alone.
    EXPECT_EQ(HashTextCRC32(units), QStringLiteral("00"));
    EXPECT_EQ(ExternalDigests({units}, true), QStringList{QStringLiteral("00")});
}

TEST_F(OwnFunctionsTest, ConcatListAndDisplayText)
{
    TestWorkbook wb;
    TssSheet* sheet = wb.AddSheet(QStringLiteral("Data"));
    sheet->Cells().Values().SetValue(1, 1, TssValue::CreateNumber(0.5));
    // The percent format separates the two functions: OMBDISPLAYTEXT shows 50% as the cell does,
    // while OMBCONCATLIST joins the bare value 0.5.
    TssCell(sheet, 1, 1).SetNumberFormat(wb.workbook.NumberFormatter().RegisterFormat(QStringLiteral("0%")));
    sheet->Cells().Values().SetValue(1, 2, TssValue::CreateError(errDiv0));
    // An empty text still takes its place in the list, which gives the double dash in 0.5--FALSE.
    // With the separator as sole argument the result is the separator itself, and an error in any
    // argument becomes the result.
    const std::pair<const char*, const char*> cases[] = {
        {"OMBCONCATLIST(\", \",1,\"a\",TRUE)", "\"1, a, TRUE\""},
        {"HXCONCATLIST(\", \")", "\", \""},
        {"OMBCONCATLIST(\"-\",A1,\"\",FALSE)", "\"0.5--FALSE\""},
        {"OMBCONCATLIST(\"-\",1,A2)", "#DIV/0!"},
        {"OMBCONCATLIST(1/0,1)", "#DIV/0!"},
        {"OMBDISPLAYTEXT(A1)", "\"50%\""},
        {"HXDISPLAYTEXT(A1:B3)", "#VALUE!"},
        {"OMBDISPLAYTEXT(A2)", "#DIV/0!"},
        {"OMBDISPLAYTEXT(C9)", "\"\""},
        {"OMBDISPLAYTEXT(5)", "#REF!"},
    };
    for (const auto& [formula, expected] : cases)
        EXPECT_EQ(Evaluate(wb.workbook, QStringLiteral("Data"), QString::fromLatin1(formula)),
                  QString::fromLatin1(expected))
            << formula;
    // The booleans by their names in the workbook's language.
    wb.workbook.SetFormulaLanguage(flFR);
    // The words VRAI and FAUX are made by the function itself, since Evaluate would have written a
    // boolean in English.
    EXPECT_EQ(Evaluate(wb.workbook, QStringLiteral("Data"), QStringLiteral("OMBCONCATLIST(\"/\",VRAI,FAUX)")),
              QStringLiteral("\"VRAI/FAUX\""));
}

TEST_F(OwnFunctionsTest, FamiliesRegisterInOrderWithCountsAndFlags)
{
    TssFunctionRepository& repository = GetFunctionRepository();
    // Gives null for an unknown name, so the loop below asserts each function before using it.
    auto get = [&](const char* name) { return repository.Find(QString::fromLatin1(name), flEN); };
    const char* order[] = {
        "DATE", "DATEVALUE", "DAY", "DAYS360", "EDATE", "EOMONTH", "HOUR", "ISOWEEKNUM", "MINUTE", "MONTH",
        "NETWORKDAYS", "NETWORKDAYS.INTL", "NOW", "SECOND", "TIME", "TIMEVALUE", "TODAY", "WEEKDAY", "WEEKNUM",
        "YEAR", "AND", "SUM", "ADDRESS", "CHOOSE", "COLUMN", "COLUMNS", "HLOOKUP", "INDEX", "INDIRECT", "MATCH",
        "LOOKUP", "OFFSET", "ROW", "ROWS", "VLOOKUP", "ISBLANK", "OMBCONCATLIST", "OMBDISPLAYTEXT", "OMBMOAXIS",
        "OMBMOAXISVAL", "OMBMOGETSHEETNAME", "OMBMOITEMNUM", "OMBPATNUM", "OMBHASH", "OMBVALIDMAILADDRESS",
        "HXCONCATLIST", "HXDISPLAYTEXT", "HXMOAXIS", "HXMOAXISVAL", "HXMOGETSHEETNAME", "HXMOITEMNUM",
        "HXMOGETSHEETNAMEFROMITEMNUM", "HXPATNUM", "HXHASH", "HXVALIDMAILADDRESS", "HXADMAILADDRESS", "HXPJSIZE",
        "HXMS.SUM", "HXMS.COUNT", "HXMS.COUNTA", "HXMS.MIN", "HXMS.MAX", "HXMS.AVERAGE", "HXMS.CONCATENATE", "NPV",
    };
    // The list need not be complete: ids only have to grow from one listed name to the next, so
    // functions registered in between do no harm.
    int previous = 0;
    for (const char* name : order) {
        const TssFunction* f = get(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_GT(f->Id(), previous) << name;
        previous = f->Id();
        const QByteArray n(name);
        const bool own = n.startsWith("OMB") || n.startsWith("HX");
        EXPECT_EQ(f->IsOwn(), own) << name;
        EXPECT_EQ(f->IsAlias(), n.startsWith("HXMS.")) << name;
        EXPECT_EQ(f->IsPrefixed(), n == "ISOWEEKNUM") << name;
        // The ending VALIDMAILADDRESS covers the OMB and HX forms but not HXADMAILADDRESS, which
        // is expected not to be volatile.
        const bool volatileResult = n == "INDIRECT" || n == "OFFSET" || n == "NOW" || n == "TODAY" ||
                                    n.endsWith("VALIDMAILADDRESS") || n == "HXPJSIZE" || n.startsWith("RAND");
        EXPECT_EQ(f->IsVolatile(), volatileResult) << name;
        if (own) {
            EXPECT_EQ(f->Category(), ssCategoryOmbrel) << name;
        }
    }
    EXPECT_EQ(get("VLOOKUP")->Category(), ssCategoryLookupReference);
    EXPECT_EQ(get("WEEKDAY")->Category(), ssCategoryDateTime);
    const std::tuple<const char*, int, int> counts[] = {
        {"ADDRESS", 2, 5},           {"CHOOSE", 2, ssUnboundedArgs}, {"COLUMN", 0, 1},
        {"INDEX", 2, 3},             {"OFFSET", 3, 5},               {"DAYS360", 2, 3},
        {"NETWORKDAYS.INTL", 2, 4},  {"NOW", 0, 0},                  {"OMBCONCATLIST", 1, ssUnboundedArgs},
        {"OMBHASH", 1, 4},           {"HXMOGETSHEETNAME", 1, 3},     {"HXMOITEMNUM", 0, 0},
        {"HXPJSIZE", 1, 1},          {"HXMS.CONCATENATE", 1, ssUnboundedArgs},
    };
    for (const auto& [name, minArgs, maxArgs] : counts) {
        EXPECT_EQ(get(name)->MinArgs(), minArgs) << name;
        EXPECT_EQ(get(name)->MaxArgs(), maxArgs) << name;
    }
    // Each OMB function shares its callback with its HX namesake; the aliases use the aggregates'.
    for (const char* suffix : {"CONCATLIST", "DISPLAYTEXT", "MOAXIS", "MOAXISVAL", "MOGETSHEETNAME", "MOITEMNUM",
                               "PATNUM", "HASH", "VALIDMAILADDRESS"})
        EXPECT_EQ(get(QByteArray("OMB").append(suffix).constData())->Callback(),
                  get(QByteArray("HX").append(suffix).constData())->Callback())
            << suffix;
    // An aggregate that is not registered is skipped. The HXMS names need no such check, as all
    // seven were asserted in the loop above.
    for (const char* name : {"SUM", "COUNT", "COUNTA", "MIN", "MAX", "AVERAGE", "CONCATENATE"})
        if (const TssFunction* standard = get(name)) {
            EXPECT_EQ(get(QByteArray("HXMS.").append(name).constData())->Callback(), standard->Callback()) << name;
        }
    // The aliases carry the localised names of the aggregates.
    EXPECT_NE(repository.Find(QStringLiteral("HXMS.SOMME"), flFR), nullptr);
}

TEST_F(OwnFunctionsTest, AliasesAggregateLikeTheStandardFunctions)
{
    TestWorkbook wb;
    TssSheet* sheet = wb.AddSheet(QStringLiteral("Data"));
    SetNumber(sheet, 1, 1, 2);
    SetNumber(sheet, 1, 2, 4);
    sheet->Cells().Values().SetValue(1, 3, TssValue::CreateString(QStringLiteral("x")));
    // The text in A3 is passed over by the sum, so 2 + 4 and the direct argument 1 give 7; COUNT
    // leaves it out as well, while COUNTA counts it.
    const std::pair<const char*, const char*> cases[] = {
        {"HXMS.SUM(A1:A3,1)", "7"}, {"HXMS.COUNT(A1:A3)", "2"}, {"HXMS.COUNTA(A1:A3)", "3"},
        {"HXMS.MIN(A1:A3)", "2"},   {"HXMS.MAX(A1:A3)", "4"},   {"HXMS.AVERAGE(A1:A2)", "3"},
        {"HXMS.CONCATENATE(\"a\",1,TRUE)", "\"a1TRUE\""},
    };
    for (const auto& [formula, expected] : cases)
        EXPECT_EQ(Evaluate(wb.workbook, QStringLiteral("Data"), QString::fromLatin1(formula)),
                  QString::fromLatin1(expected))
            << formula;
}

} // namespace
