/*
 * Checks validation rules from their texts to the state shown at the cells they blame. A
 * constraint holds items, each with a condition, a message and target points, written relative to
 * an anchor cell. The sheet's ValidationRules table owns the constraints, cells refer to them, and
 * an index from target point to validated cells answers GetTargetState and GetTargetError. That
 * index has to be built before it can be asked, by RebuildTargetIndex or by the end of loading.
 */
#include "ObjectsFixture.h"

namespace {

using ValidationTest = ObjectsTest;

// Throws when the text does not parse, so a mistake in a test's own target text ends that test
// instead of continuing with a shortened list.
TssTargetPointList Targets(const QString& text)
{
    TssTargetPointList targets;
    QString error;
    if (!targets.Parse(text, error))
        throw Exception(error);
    return targets;
}

// Writes the points without $ markers, so expected lists can be given as plain cell names.
QStringList PointTexts(const std::vector<TssPoint>& points)
{
    QStringList texts;
    for (const TssPoint& p : points)
        texts << PointToRefStr(p, false, false);
    return texts;
}

TEST_F(ValidationTest, TargetTextsParseOrStopAtASheetName)
{
    struct Case {
        const char* text;
        bool ok;
        const char* targets; // as written back
        const char* error;
    };
    // Empty parts, words that are no cell, ranges and cells outside the grid are skipped without
    // an error. A sheet name stops the parse, and the targets read before it stay: "A1;Sheet2!B1"
    // fails but keeps A1.
    const Case cases[] = {
        {"A1;;foo;B1", true, "A1;B1", ""},
        {" $C$3 ; D$4 ", true, "$C$3;D$4", ""},
        {"A1;Sheet2!B1", false, "A1", "The target Sheet2!B1 refers explicitly to a sheet name."},
        {"", true, "", ""},
        {"A1:B2;XFD99999999", true, "", ""},
    };
    for (const Case& c : cases) {
        TssTargetPointList targets;
        QString error;
        EXPECT_EQ(targets.Parse(QString::fromLatin1(c.text), error), c.ok) << c.text;
        EXPECT_EQ(targets.ToText(0, 0), QString::fromLatin1(c.targets)) << c.text;
        EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.text;
    }
}

// B2:B4 share one constraint anchored at B2: B2>0, blaming B2 and $D$1.
class ValidationBlockTest : public ValidationTest {
protected:
    ValidationBlockTest()
    {
        auto owned = std::make_unique<TssValidationConstraint>(Cell(2, 2));
        // Keeps a plain pointer for the tests, because ownership moves into the sheet's table
        // below.
        constraint = owned.get();
        QString error;
        EXPECT_TRUE(constraint->AddItem(QStringLiteral("=B2>0"), QStringLiteral("=\"bad \"&B2"), error,
                                        Targets(QStringLiteral("B2;$D$1"))))
            << error.toStdString();
        sheet->ValidationRules().Add(std::move(owned));
        // Coordinates are column first, so this covers B2, B3 and B4. With the values set next, B3
        // holds -1 and is the one cell that fails.
        for (int row = 2; row <= 4; ++row)
            sheet->Cells().ValidationConstraints().SetValidationConstraint(2, row, constraint);
        SetNumber(sheet, 2, 2, 1);
        SetNumber(sheet, 2, 3, -1);
        SetNumber(sheet, 2, 4, 1);
        // Puts the targets of the three cells into the index that the tests look up.
        sheet->ValidationRules().RebuildTargetIndex();
    }
    TssValidationConstraint* constraint = nullptr;
};

TEST_F(ValidationBlockTest, TheIndexListsEveryValidatedCellUnderItsTargets)
{
    TssValidationConstraintTable& table = sheet->ValidationRules();
    // The relative target B2 moves with the validated cell, so B3 blames B3 and B4 blames B4,
    // giving one entry under each.
    for (int row = 2; row <= 4; ++row) {
        const auto* own = table.IndexEntries(ssPoint(2, row));
        ASSERT_NE(own, nullptr) << row;
        ASSERT_EQ(own->size(), 1u);
        EXPECT_EQ(own->front().Point, ssPoint(2, row));
    }
    // $D$1 stays fixed for the three cells, so their entries gather under D1.
    const auto* d1 = table.IndexEntries(ssPoint(4, 1));
    ASSERT_NE(d1, nullptr);
    ASSERT_EQ(d1->size(), 3u);
    EXPECT_EQ(d1->at(0).Constraint, constraint);
    // A point that no rule targets yields a null pointer, not an empty list.
    EXPECT_EQ(table.IndexEntries(ssPoint(2, 5)), nullptr);
}

TEST_F(ValidationBlockTest, TargetStateBlamesTheTargetsOfTheFailingRule)
{
    struct Case {
        const char* cell;
        // 1 means a rule blaming this cell fails, 0 that the rules blaming it hold, and 3 that no
        // rule targets it. D1 gets 1 because B3 fails, although B2 and B4 pass.
        int state;
    };
    for (const Case& c : {Case{"D1", 1}, Case{"B3", 1}, Case{"B2", 0}, Case{"C9", 3}}) {
        int col = 0, row = 0;
        bool ca = false, ra = false;
        ASSERT_TRUE(ParseCellRefText(QString::fromLatin1(c.cell), col, row, ca, ra));
        EXPECT_EQ(sheet->ValidationRules().GetTargetState(ssPoint(col, row)), c.state) << c.cell;
    }
    QString message;
    std::vector<TssPoint> points;
    // The message is evaluated for the failing cell: "bad " joined with B3 gives "bad -1". The
    // points are the targets of that cell, B3 and D1.
    EXPECT_EQ(sheet->ValidationRules().GetTargetError(ssPoint(4, 1), message, &points), 1);
    EXPECT_EQ(message, QStringLiteral("bad -1"));
    EXPECT_EQ(PointTexts(points), (QStringList{QStringLiteral("B3"), QStringLiteral("D1")}));
    // The message still holds "bad -1" from the call above, so a passing target has to clear it.
    EXPECT_EQ(sheet->ValidationRules().GetTargetError(ssPoint(2, 2), message, &points), 0);
    EXPECT_TRUE(message.isEmpty());
}

TEST_F(ValidationBlockTest, CopyKeepsReferencesRelativeToTheNewAnchor)
{
    // The anchor moves from B2 to B4, two rows down, so relative references become B4 while $D$1
    // stays.
    TssValidationConstraint copy(Cell(2, 4));
    copy.CopyFrom(*constraint);
    ASSERT_EQ(copy.Count(), 1);
    const TssCell at = copy.Anchor();
    EXPECT_EQ(copy.Item(0).ConditionToText(at, workbook.FormatSettings(), flEN), QStringLiteral("B4>0"));
    EXPECT_EQ(copy.Item(0).TargetsToText(at), QStringLiteral("B4;$D$1"));
    EXPECT_EQ(copy.Item(0).MessageToText(at, workbook.FormatSettings(), flEN), QStringLiteral("\"bad \"&B4"));
}

TEST_F(ValidationBlockTest, InsertedRowsMoveTargetsWhateverTheirMarkers)
{
    TssValidationConstraint rule(Cell(1, 1));
    QString error;
    ASSERT_TRUE(rule.AddItem(QStringLiteral("=TRUE"), QStringLiteral("m"), error,
                             Targets(QStringLiteral("A$5;A2;$C$9"))));
    // Inserts two rows at row 3 in columns A and B. A$5 moves to A$7 in spite of its marker, A2
    // lies above the area, and $C$9 lies in a column outside it.
    const TssRect area = ssRect(1, 3, 2, 3);
    EXPECT_TRUE(rule.ReferencesArea(sheet, sheet, area));
    EXPECT_TRUE(rule.ShiftReferences(sheet, sheet, 2, area));
    EXPECT_EQ(rule.Item(0).TargetsToText(Cell(1, 1)), QStringLiteral("A$7;A2;$C$9"));
    // 1048575 is the last row of the grid, so a target there cannot move down by two and the shift
    // reports failure.
    TssValidationConstraint bottom(Cell(1, 1));
    ASSERT_TRUE(bottom.AddItem(QStringLiteral("=TRUE"), QStringLiteral("m"), error, Targets(QStringLiteral("A1048575"))));
    EXPECT_FALSE(bottom.ShiftReferences(sheet, sheet, 2, area));
}

TEST_F(ValidationTest, RulesCheckTheirConditionAsATruth)
{
    SetText(sheet, 1, 1, QStringLiteral("text"));
    struct Case {
        const char* condition;
        // 0 means the condition holds and 1 that it fails. Text, errors, zero, a range and an
        // empty cell count as failing, while a non-zero number holds.
        int result;
    };
    for (const Case& c : {Case{"=A1", 1}, Case{"=2", 0}, Case{"=1/0", 1}, Case{"=0", 1}, Case{"=TRUE", 0},
                          Case{"=A1:A2", 1}, Case{"=Z99", 1}}) {
        TssValidationConstraint rule(Cell(3, 3));
        QString error;
        ASSERT_TRUE(rule.AddItem(QString::fromLatin1(c.condition), QStringLiteral("m"), error, {})) << c.condition;
        // An unlikely start value shows that Check writes the index itself: -1 when the rule
        // holds, otherwise the position of the failing item.
        int index = -7;
        EXPECT_EQ(rule.Check(Cell(3, 3), index), c.result) << c.condition;
        EXPECT_EQ(index, c.result == 0 ? -1 : 0) << c.condition;
    }
    // A constraint without items, or with an item that has no formula yet, gives 2 because there
    // is nothing to evaluate.
    TssValidationConstraint empty(Cell(3, 3));
    int index = 0;
    EXPECT_EQ(empty.Check(Cell(3, 3), index), 2);
    TssValidationConstraint invalid(Cell(3, 3));
    invalid.AddEmptyItem();
    EXPECT_EQ(invalid.Check(Cell(3, 3), index), 2);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(invalid.Item(0).GetMessage(Cell(3, 3), 0, 0).isEmpty());
}

TEST_F(ValidationTest, BadRuleTextsAreRefusedWithTheirMessage)
{
    struct Case {
        const char* condition;
        const char* message;
        const char* error;
    };
    // An empty condition or message is refused with no error text, so callers have to look at the
    // return value and not only at the error.
    const Case cases[] = {
        {"A1>0", "m", "The expression is not a formula"},
        {"=SUM(", "m", "This formula is invalid"},
        {"=A1>0", "=SUM(", "This formula is invalid"},
        {"", "m", ""},
        {"=A1>0", "", ""},
        {"=#REF!", "m", ""},
    };
    for (const Case& c : cases) {
        TssValidationConstraint rule(Cell(1, 1));
        QString error;
        const bool added = rule.AddItem(QString::fromLatin1(c.condition), QString::fromLatin1(c.message), error, {});
        // Wrapping in QByteArray compares the characters, whereas == on two char pointers would
        // compare addresses.
        if (QByteArray(c.condition) == "=#REF!") {
            EXPECT_TRUE(added); // a formula giving an error is a valid rule that fails
            continue;
        }
        EXPECT_FALSE(added) << c.condition << " / " << c.message;
        EXPECT_EQ(rule.Count(), 0);
        EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.condition;
    }
}

TEST_F(ValidationTest, MessagesAreValuesOrFormulasAtTheCell)
{
    SetNumber(sheet, 1, 4, 42);
    TssValidationConstraint rule(Cell(2, 1));
    QString error;
    // A formula that is just one quoted string is stored as a value, so its message needs no
    // evaluation.
    ASSERT_TRUE(rule.AddItem(QStringLiteral("=FALSE"), QStringLiteral("=\"plain\""), error, {}));
    ASSERT_TRUE(rule.AddItem(QStringLiteral("=FALSE"), QStringLiteral("=A1*2"), error, {}));
    EXPECT_TRUE(rule.Item(0).MessageIsValue());
    EXPECT_EQ(rule.Item(0).GetMessage(Cell(2, 4), 0, 3), QStringLiteral("plain"));
    // The rule is anchored at B1 and asked for B4, three rows down, so A1*2 reads A4 and gives 42
    // * 2 = 84.
    EXPECT_EQ(rule.Item(1).GetMessage(Cell(2, 4), 0, 3), QStringLiteral("84"));
}

} // namespace

namespace {

TEST_F(ValidationTest, LoadingEndsWithFreshTargetIndexes)
{
    workbook.BeginLoading();
    auto rule = std::make_unique<TssValidationConstraint>(TssCell(data, 1, 1));
    TssValidationConstraintItem* item = rule->AddEmptyItem();
    item->Setup(QStringLiteral("$C$3"), Formula(QStringLiteral("=A1>0")), nullptr, TssValue::CreateString(QStringLiteral("m")));
    // The pointer has to be taken before the move below, which leaves rule empty.
    data->Cells().ValidationConstraints().SetValidationConstraint(1, 1, rule.get());
    data->ValidationRules().Add(std::move(rule));
    // While loading, the index does not know the new rule yet, so C3 looks like a cell without
    // rules. EndLoading builds the index, and then the empty A1 fails A1>0.
    EXPECT_EQ(data->ValidationRules().GetTargetState(ssPoint(3, 3)), 3);
    workbook.EndLoading();
    EXPECT_EQ(data->ValidationRules().GetTargetState(ssPoint(3, 3)), 1);
    // The new number is seen without another rebuild: the index stores who blames C3, and the
    // condition is judged on the current value.
    SetNumber(data, 1, 1, 2);
    EXPECT_EQ(data->ValidationRules().GetTargetState(ssPoint(3, 3)), 0);
}

} // namespace
