/*
 * Checks how a defined name is read from a definedName element, evaluated, written back as text,
 * shifted with inserted rows and looked up by name and scope. Load feeds an XML element to
 * TssDefinedName::LoadFromXml and keeps the resulting name with its messages, while ReferenceName
 * builds a name straight from a reference text. Tests of renaming, shifting and lookup move their
 * names into a TssDefinedNameDictionary, which takes ownership and hands back raw pointers that
 * must not outlive it. Evaluation takes the sheet of the evaluated cell and a finder, both
 * supplied by Sheets. The operator table is set up once, before the first test runs.
 */
#include "spreadsheet/model/names/ssDefinedNameDictionary.h"

#include "support/spreadsheet/TestWorkbook.h"

#include "common/base/HxException.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "common/xml/SAXAttribute.h"
#include "common/xml/SAXElement.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/values/ssValue.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

// Has to stay outside the unnamed namespace: googletest finds PrintTo through the namespace of
// QString, and FormulaNameTest.cpp declares this same function and links to this definition.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << text.toStdString();
}

namespace {

class OperatorTableEnvironment : public ::testing::Environment {
public:
    void SetUp() override { TOperatorCharTable::Initialize(); }
    void TearDown() override { TOperatorCharTable::Finalize(); }
};
// Registered during static initialization, so it is in place before the tests are run. googletest
// takes ownership of the environment and deletes it; the pointer kept here must not be deleted.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new OperatorTableEnvironment);

// The sheets of a headless workbook, found by name as formulas find them.
struct Sheets {
    Sheets()
    {
        book.AddSheet(QStringLiteral("Sheet1"));
        book.AddSheet(QStringLiteral("Data"));
    }
    TssSheet* Get(const QString& name) { return book.workbook.FindSheet(name); }
    TssSheetFinder Finder()
    {
        // The lambda captures this, so a finder must not be used after its Sheets object is gone.
        return [this](const QString& name) { return Get(name); };
    }
    // The sheet is looked up under its old name before the call, since that name no longer finds
    // it afterwards.
    void Rename(const QString& oldName, const QString& newName) { book.workbook.SetSheetName(Get(oldName), newName); }

    TestWorkbook book;
};

// Result of one load: name is null when the element was skipped, and log then tells why, or stays
// empty for a name dropped silently.
struct Loaded {
    std::unique_ptr<TssDefinedName> name;
    QStringList log;
};

// Builds an element whose name attribute is "Total", the name that appears in the expected
// messages. Extra attributes such as localSheetId are added after it, and sheetNames is the list
// that localSheetId indexes; it may be null.
Loaded Load(const QString& text, std::initializer_list<std::pair<const char*, const char*>> attributes = {},
            const QStringList* sheetNames = nullptr)
{
    TSAXElement element(QStringLiteral("definedName"));
    element.AddAttribute(new TSAXAttribute(QStringLiteral("name"), QStringLiteral("Total")));
    for (const auto& [key, value] : attributes)
        element.AddAttribute(new TSAXAttribute(QString::fromLatin1(key), QString::fromLatin1(value)));
    element.SetText(text);
    Loaded loaded;
    loaded.name = TssDefinedName::LoadFromXml(element, sheetNames, [&loaded](int level, const QString& message) {
        // Runs for each message, so a message logged at another level fails the test that called
        // Load.
        EXPECT_EQ(level, 1);
        loaded.log << message;
    });
    return loaded;
}

// Makes a reference name without going through LoadFromXml, so none of the loader's refusals
// apply. The text must carry a sheet name or be otherwise readable by one of the two parsers; a
// bad text is reported as a test failure, not by a null result.
std::unique_ptr<TssDefinedName> ReferenceName(const char* name, const char* reference)
{
    auto definedName = TssDefinedName::Create();
    definedName->SetName(QString::fromLatin1(name));
    const QString text = QString::fromLatin1(reference);
    TSheetDependency dependency;
    // The range form is tried first because it fills the dependency directly. A text it refuses is
    // parsed as a single cell and stored through InitCell.
    if (!ParseSheetRangeRef(text, dependency.SheetName, dependency.Range, dependency.Flags)) {
        QString sheetName;
        TssPoint point;
        bool colAbsolute = false;
        bool rowAbsolute = false;
        EXPECT_TRUE(ParseSheetCellRef(text, sheetName, point, colAbsolute, rowAbsolute)) << reference;
        dependency.InitCell(sheetName, point, colAbsolute, rowAbsolute);
    }
    definedName->SetReference(dependency);
    return definedName;
}

// Writes the name in the invariant form and fails the test if there is nothing to write. With
// renames, the sheet names are replaced in the text alone and the name itself is unchanged.
QString Text(const TssDefinedName& name, const TssSheetRenames* renames = nullptr)
{
    QString text;
    EXPECT_TRUE(name.ToTextInvariant(renames, text));
    return text;
}

TEST(DefinedNameLoad, AbsoluteRangeBecomesAReferenceThatFollowsRenames)
{
    Loaded loaded = Load(QStringLiteral("Sheet1!$A$1:$B$4"));
    ASSERT_TRUE(loaded.name);
    EXPECT_TRUE(loaded.log.isEmpty());
    EXPECT_TRUE(loaded.name->IsReference());
    EXPECT_FALSE(loaded.name->Scoped());
    EXPECT_EQ(loaded.name->LocalSheetId(), -1);

    Sheets sheets;
    TssDefinedNameDictionary names;
    // Add takes the unique_ptr and returns a plain pointer to the same name, which stays usable
    // while the dictionary holds it.
    TssDefinedName* total = names.Add(std::move(loaded.name));
    // Evaluated on Data on purpose: the reference names Sheet1, and that must win over the sheet
    // of the evaluated cell.
    TssValuePtr value = total->Evaluate(sheets.Get(QStringLiteral("Data")), sheets.Finder());
    ASSERT_TRUE(value->IsReference());
    EXPECT_EQ(value->GetReference()->Sheet, sheets.Get(QStringLiteral("Sheet1")));
    // ssRect takes left column, top row, right column, bottom row, so $A$1:$B$4 is (1, 1, 2, 4).
    EXPECT_EQ(value->GetReference()->Range(), ssRect(1, 1, 2, 4));

    // "SHEET1" matches the stored "Sheet1" because the comparison ignores case. The names and the
    // workbook are renamed by separate calls here, and both must be done before evaluating again,
    // or the finder is asked for a sheet name the workbook does not have.
    names.RenameSheet(QStringLiteral("SHEET1"), QStringLiteral("Budget"));
    // Taken before the rename to show below that the name still leads to the same sheet object,
    // not just to one with the right name.
    TssSheet* const sheet1 = sheets.Get(QStringLiteral("Sheet1"));
    sheets.Rename(QStringLiteral("Sheet1"), QStringLiteral("Budget"));
    EXPECT_EQ(sheets.Get(QStringLiteral("Sheet1")), nullptr);
    value = total->Evaluate(sheets.Get(QStringLiteral("Data")), sheets.Finder());
    ASSERT_TRUE(value->IsReference());
    EXPECT_EQ(value->GetReference()->Sheet, sheets.Get(QStringLiteral("Budget")));
    EXPECT_EQ(value->GetReference()->Sheet, sheet1);
    EXPECT_EQ(value->GetReference()->Range(), ssRect(1, 1, 2, 4));
    EXPECT_EQ(Text(*total), QStringLiteral("Budget!$A$1:$B$4"));
}

TEST(DefinedNameLoad, SkipsWhatCannotBeUsedWithItsMessage)
{
    // Each message quotes the name and ends with the source text, so an empty text leaves nothing
    // after the colon. One relative part is enough to refuse a formula: in SUM(Sheet1!$A1:$B$2)
    // only the row of $A1 is relative. A colon inside the quoted sheet name, as in 'C:Sheet',
    // counts as an external reference.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"Sheet1!A1", "Zone nommée \"Total\" ignorée, contient au moins une référence relative: Sheet1!A1"},
        {"SUM(Sheet1!$A1:$B$2)",
         "Zone nommée \"Total\" ignorée, contient au moins une référence relative: SUM(Sheet1!$A1:$B$2)"},
        {"'[Book2]Sheet1'!$A$1", "Zone nommée \"Total\" ignorée, référence externe: '[Book2]Sheet1'!$A$1"},
        {"'C:Sheet'!$A$1:$B$2", "Zone nommée \"Total\" ignorée, référence externe: 'C:Sheet'!$A$1:$B$2"},
        {"#REF!", "Zone nommée \"Total\" ignorée: #REF!"},
        {"SUM(", "Zone nommée \"Total\" ignorée, formule invalide: SUM("},
        {"", "Zone nommée \"Total\" ignorée, formule invalide: "},
    };
    for (const Case& c : cases) {
        Loaded loaded = Load(QString::fromUtf8(c.text));
        EXPECT_FALSE(loaded.name) << c.text;
        // Asserted, not just expected, because log[0] is read next.
        ASSERT_EQ(loaded.log.size(), 1) << c.text;
        EXPECT_EQ(loaded.log[0], QString::fromUtf8(c.message));
    }
    // Hidden names are dropped without a word.
    Loaded hidden = Load(QStringLiteral("42"), {{"hidden", "1"}});
    // The text 42 is a valid constant, so the hidden attribute alone explains the missing name.
    EXPECT_FALSE(hidden.name);
    EXPECT_TRUE(hidden.log.isEmpty());
}

TEST(DefinedNameLoad, ConstantsGiveANewValueAtEachEvaluation)
{
    // The written form is normalized: true comes back as TRUE, while the doubled quotes of a text
    // constant are kept so that it can be read again.
    struct Case {
        const char* text;
        const char* written;
    } cases[] = {
        {"42", "42"}, {"-1.5", "-1.5"}, {"\"a\"\"b\"", "\"a\"\"b\""}, {"true", "TRUE"}, {"#N/A", "#N/A"},
    };
    Sheets sheets;
    for (const Case& c : cases) {
        Loaded loaded = Load(QString::fromUtf8(c.text));
        ASSERT_TRUE(loaded.name) << c.text;
        EXPECT_TRUE(loaded.name->IsConstant());
        EXPECT_EQ(Text(*loaded.name), QString::fromUtf8(c.written));
    }
    Loaded loaded = Load(QStringLiteral("42"));
    TssValuePtr first(loaded.name->Evaluate(sheets.Get(QStringLiteral("Data")), sheets.Finder()));
    TssValuePtr second(loaded.name->Evaluate(sheets.Get(QStringLiteral("Data")), sheets.Finder()));
    // Both values are alive at this point, so different addresses prove two separate objects and
    // not memory used twice. A caller can therefore own and release its result without touching
    // the constant in the name.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->AsNumber(), 42);
    EXPECT_EQ(second->AsNumber(), 42);
    QString text;
    EXPECT_TRUE(loaded.name->ToText(nullptr, text, flFR, TFormatSettings{}));
    loaded.name->SetConstant(TssValue::CreateBoolean(true));
    EXPECT_TRUE(loaded.name->ToText(nullptr, text, flFR, TFormatSettings{}));
    // The variable still held the text of 42 from the previous call, so this also shows that
    // ToText replaces its output. The French language setting gives VRAI where the invariant form
    // gives TRUE.
    EXPECT_EQ(text, QStringLiteral("VRAI"));
}

TEST(DefinedNameLoad, LocalSheetIdScopesTheName)
{
    const QStringList sheetNames{QStringLiteral("First"), QStringLiteral("Second")};
    // localSheetId counts from zero in sheetNames, so 1 selects "Second".
    Loaded loaded = Load(QStringLiteral("$C$3"), {{"localSheetId", "1"}}, &sheetNames);
    ASSERT_TRUE(loaded.name);
    EXPECT_TRUE(loaded.name->Scoped());
    EXPECT_EQ(loaded.name->LocalSheetId(), 1);
    EXPECT_EQ(loaded.name->ScopeSheetName(), QStringLiteral("Second"));
    // An unreadable id still leaves the name scoped, with id -1 and no sheet name; it does not
    // turn into a workbook name.
    Loaded unreadable = Load(QStringLiteral("$C$3"), {{"localSheetId", "x"}}, &sheetNames);
    EXPECT_TRUE(unreadable.name->Scoped());
    EXPECT_EQ(unreadable.name->LocalSheetId(), -1);
    EXPECT_TRUE(unreadable.name->ScopeSheetName().isEmpty());
    // The list has indexes 0 and 1, so 2 points past its end and gives an empty scope name instead
    // of an out-of-range read.
    Loaded outside = Load(QStringLiteral("$C$3"), {{"localSheetId", "2"}}, &sheetNames);
    EXPECT_TRUE(outside.name->ScopeSheetName().isEmpty());

    // A reference without sheet is read on the sheet of the evaluated cell.
    Sheets sheets;
    TssValuePtr value(loaded.name->Evaluate(sheets.Get(QStringLiteral("Data")), sheets.Finder()));
    ASSERT_TRUE(value->IsReference());
    EXPECT_EQ(value->GetReference()->Sheet, sheets.Get(QStringLiteral("Data")));
    EXPECT_TRUE(value->GetReference()->IsCell());

    // A copy keeps its reference and the fact that it is scoped, but loses the sheet id and the
    // scope sheet name, so it no longer tells which sheet it belonged to.
    auto copy = loaded.name->CreateCopy();
    EXPECT_TRUE(copy->Scoped());
    EXPECT_EQ(copy->LocalSheetId(), -1);
    EXPECT_TRUE(copy->ScopeSheetName().isEmpty());
    EXPECT_EQ(Text(*copy), QStringLiteral("$C$3"));
}

TEST(DefinedNameEvaluate, MissingSheetsAndEmptyReferencesGiveRef)
{
    Sheets sheets;
    // Sheets has no sheet called Deleted, so the finder comes back without one and the result is
    // an error value, not an exception.
    auto name = ReferenceName("Gone", "Deleted!$A$1:$A$2");
    TssValuePtr value(name->Evaluate(sheets.Get(QStringLiteral("Data")), sheets.Finder()));
    EXPECT_EQ(value->GetErrorCode(), errRef);
    // Without a finder a named sheet cannot be resolved, which ends in the same error as a missing
    // sheet.
    value = name->Evaluate(sheets.Get(QStringLiteral("Data")), nullptr);
    EXPECT_EQ(value->GetErrorCode(), errRef);

    auto empty = TssDefinedName::Create();
    value = empty->Evaluate(sheets.Get(QStringLiteral("Data")), sheets.Finder());
    EXPECT_EQ(value->GetErrorCode(), errRef);
    // Filled beforehand to show that a failed ToText clears its output and does not leave stale
    // text behind.
    QString text = QStringLiteral("old");
    EXPECT_FALSE(empty->ToText(nullptr, text, flEN, TFormatSettings{}));
    EXPECT_TRUE(text.isEmpty());
    // A null sheet breaks the precondition of Evaluate and throws, unlike the unresolvable
    // references above, which yield errRef.
    EXPECT_THROW(empty->Evaluate(nullptr, sheets.Finder()), EAssertionFailed);
}

TEST(DefinedNameText, RenamesReplaceSheetNamesWhenWriting)
{
    auto name = ReferenceName("Area", "'My Sheet'!$A$1:$C$3");
    TssSheetRenames renames;
    renames.Add(QStringLiteral("My Sheet"), QStringLiteral("Export"));
    // Quotes follow the name being written: Export needs none, while 'My Sheet' has a space and
    // keeps them. The second call, made without renames, shows that the stored sheet name was not
    // changed.
    EXPECT_EQ(Text(*name, &renames), QStringLiteral("Export!$A$1:$C$3"));
    EXPECT_EQ(Text(*name), QStringLiteral("'My Sheet'!$A$1:$C$3"));
    auto cell = ReferenceName("Cell", "Data!$B$2");
    EXPECT_EQ(Text(*cell), QStringLiteral("Data!$B$2"));
}

TEST(DefinedNameShift, ReferencesMoveWithInsertedRows)
{
    TssDefinedNameDictionary names;
    TssDefinedName* onData = names.Add(ReferenceName("OnData", "Data!$A$5:$B$6"));
    TssDefinedName* onOther = names.Add(ReferenceName("OnOther", "Sheet1!$A$5:$B$6"));
    auto unnamed = TssDefinedName::Create();
    unnamed->SetName(QStringLiteral("Here"));
    TSheetDependency here;
    // An empty sheet name makes this $A$10 on whatever sheet owns the name, so its shift depends
    // on the owner passed to ShiftRows.
    here.InitCell(QString(), ssPoint(1, 10), true, true);
    unnamed->SetReference(here);
    TssDefinedName* onOwner = names.Add(std::move(unnamed));
    auto constant = TssDefinedName::Create();
    constant->SetName(QStringLiteral("Rate"));
    constant->SetConstant(TssValue::CreateNumber(0.2));
    TssDefinedName* rate = names.Add(std::move(constant));

    // Two rows inserted at row 3 of Data, the names owned by Data.
    names.ShiftRows(QStringLiteral("Data"), QStringLiteral("Data"), 2, ssRect(1, 3, ssMaxCol, 3));
    EXPECT_EQ(Text(*onData), QStringLiteral("Data!$A$7:$B$8"));
    EXPECT_EQ(Text(*onOther), QStringLiteral("Sheet1!$A$5:$B$6"));
    EXPECT_EQ(Text(*onOwner), QStringLiteral("$A$12"));
    EXPECT_EQ(Text(*rate), QStringLiteral("0.2"));

    // Rows inserted in another sheet leave a reference without sheet alone.
    names.ShiftRows(QStringLiteral("Data"), QStringLiteral("Sheet1"), 1, ssRect(1, 1, ssMaxCol, 1));
    EXPECT_EQ(Text(*onOwner), QStringLiteral("$A$12"));
    EXPECT_EQ(Text(*onOther), QStringLiteral("Sheet1!$A$6:$B$7"));

    // A constant has no reference to lose, so the shift reports success.
    EXPECT_TRUE(rate->ShiftRows(QStringLiteral("Data"), QStringLiteral("Data"), 5, ssRect(1, 1, 1, 1)));
    // Pushed off the sheet: cleared.
    EXPECT_FALSE(onOwner->ShiftRows(QStringLiteral("Data"), QStringLiteral("Data"), ssMaxRow, ssRect(1, 1, ssMaxCol, 1)));
    QString text;
    EXPECT_FALSE(onOwner->ToTextInvariant(nullptr, text));
}

TEST(DefinedNameDictionary, RefusesADuplicateIgnoringCase)
{
    TssDefinedNameDictionary names;
    names.Add(ReferenceName("TOTAL", "Data!$A$1"));
    // Caught by hand because the message is checked too: it quotes the refused spelling "Total",
    // not the stored "TOTAL".
    try {
        names.Add(ReferenceName("Total", "Data!$B$1"));
        FAIL() << "added a duplicate";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TssDefinedNameDictionary.Duplicate value: Total"));
    }
    // The refused name leaves the dictionary as it was, and the lookup below still finds the first
    // definition.
    EXPECT_EQ(names.Count(), 1);
    TssDefinedName* found = nullptr;
    ASSERT_TRUE(names.TryGetValue(QStringLiteral("total"), found));
    EXPECT_EQ(Text(*found), QStringLiteral("Data!$A$1"));
    EXPECT_FALSE(names.TryGetValue(QStringLiteral("Totals"), found));

    names.Add(ReferenceName("Other", "Data!$C$1"));
    // The list starts with one null entry, so a size of 2 proves that GetNames replaces the
    // content; appending would give 3.
    std::vector<TssDefinedName*> list{nullptr};
    names.GetNames(list);
    EXPECT_EQ(list.size(), 2u);
    // Remove ignores case and returns whether a name was found, so the second call gives false
    // without throwing.
    EXPECT_TRUE(names.Remove(QStringLiteral("other")));
    EXPECT_FALSE(names.Remove(QStringLiteral("other")));
    names.Clear();
    EXPECT_EQ(names.Count(), 0);
    EXPECT_THROW(names.Add(nullptr), EArgumentNullException);
}

TEST(DefinedNameScope, SheetNamesHideWorkbookNames)
{
    TssDefinedNameDictionary workbook;
    TssDefinedNameDictionary dataSheet;
    TssDefinedNameDictionary otherSheet;
    TssDefinedName* globalTotal = workbook.Add(ReferenceName("Total", "Data!$A$1"));
    TssDefinedName* globalRate = workbook.Add(ReferenceName("Rate", "Data!$A$2"));
    TssDefinedName* localTotal = dataSheet.Add(ReferenceName("Total", "Data!$B$1"));
    TssDefinedName* otherLocal = otherSheet.Add(ReferenceName("Local", "Other!$B$1"));
    // Stands in for the workbook's sheets: it receives the sheet name without quotes and returns
    // null for a sheet it does not know.
    const TssSheetNamesFinder namesOf = [&](const QString& sheet) -> const TssDefinedNameDictionary* {
        if (sheet.compare(QStringLiteral("Data"), Qt::CaseInsensitive) == 0) return &dataSheet;
        if (sheet.compare(QStringLiteral("My Other"), Qt::CaseInsensitive) == 0) return &otherSheet;
        return nullptr;
    };
    // An unqualified name is searched in the given sheet's names first and then in the workbook's.
    // Names local to another sheet are not seen, and a null sheet dictionary leaves the workbook's
    // names to search.
    EXPECT_EQ(FindScopedDefinedName(QStringLiteral("total"), &dataSheet, &workbook, namesOf), localTotal);
    EXPECT_EQ(FindScopedDefinedName(QStringLiteral("Total"), &otherSheet, &workbook, namesOf), globalTotal);
    EXPECT_EQ(FindScopedDefinedName(QStringLiteral("Rate"), &dataSheet, &workbook, namesOf), globalRate);
    EXPECT_EQ(FindScopedDefinedName(QStringLiteral("Local"), &dataSheet, &workbook, namesOf), nullptr);
    EXPECT_EQ(FindScopedDefinedName(QStringLiteral("Total"), nullptr, &workbook, namesOf), globalTotal);
    // A sheet-qualified name is looked up among that sheet's names only.
    EXPECT_EQ(FindScopedDefinedName(QStringLiteral("'My Other'!Local"), &dataSheet, &workbook, namesOf), otherLocal);
    EXPECT_EQ(FindScopedDefinedName(QStringLiteral("Data!Total"), nullptr, &workbook, namesOf), localTotal);
    // Rate exists in the workbook, but naming a sheet rules out that fallback, so the result is
    // null. An unknown sheet such as Nowhere gives null as well.
    EXPECT_EQ(FindScopedDefinedName(QStringLiteral("Data!Rate"), &dataSheet, &workbook, namesOf), nullptr);
    EXPECT_EQ(FindScopedDefinedName(QStringLiteral("Nowhere!Total"), &dataSheet, &workbook, namesOf), nullptr);
}

TEST(DefinedNameValidity, NameTexts)
{
    struct Case {
        const char* text;
        int code;
    } cases[] = {{"_a", 0}, {"1abc", 1}, {"a b", 2}, {"", 3}, {"AB12", 4}, {"R1C1", 5}, {"Total.Net?", 0}};
    for (const Case& c : cases) {
        // Starts at -1, which no case expects, so a call that leaves the code unwritten fails.
        // AB12 and R1C1 both look like cell references, in two notations, and get different codes.
        int code = -1;
        IsValidDefinedName(QString::fromLatin1(c.text), code);
        EXPECT_EQ(code, c.code) << c.text;
    }
}

} // namespace
