/*
 * Feeds cell texts to the workbook's ParseInput and checks which of three results comes back: a
 * value, a formula or a refusal. Each row also pins the two things the call writes back, the
 * possibly rewritten text and the error, so a row passes when result, text and error agree. The
 * workbook comes from the ObjectsTest fixture, and flEN is passed both for parsing and for writing
 * formulas back.
 */
#include "ObjectsFixture.h"

#include "spreadsheet/calc/values/ssValueManager.h"

namespace {

using ParseInputTest = ObjectsTest;

TEST_F(ParseInputTest, TextsBecomeFormulasValuesOrRefusals)
{
    enum Result { Value, Formula, Refused };
    struct Case {
        const char* text;
        uint8_t options;
        bool sheetReferences;
        Result result;
        const char* after; // a value's text, a formula's text
        const char* error;
    };
    // The options decide between value and formula: "=-5" becomes the value -5 with
    // ssParseSignedConstant but stays a formula without it. The bits are separate, so the same bit
    // does nothing for a quoted string.
    const Case cases[] = {
        {"=", 0, false, Value, "=", ""},
        {"12", 0, false, Value, "12", ""},
        {"=A1+1", 0, false, Formula, "=A1+1", ""},
        {"=Data!A1", 0, false, Refused, "=Data!A1", "This formula makes explicit reference to a sheet name."},
        {"=Data!A1", 0, true, Formula, "=Data!A1", ""},
        {"=-5", ssParseSignedConstant, false, Value, "-5", ""},
        {"=-5", 0, false, Formula, "=-5", ""},
        {"=\"abc\"", ssParseSingleString, false, Value, "abc", ""},
        {"=\"abc\"", ssParseSignedConstant, false, Formula, "=\"abc\"", ""},
        {"=SUM(", 0, false, Refused, "=SUM(", "This formula is invalid"},
        {"=1+", ssParseSignedConstant | ssParseSingleString, false, Refused, "=1+", "This formula is invalid"},
    };
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.text);
        // Starts non-empty, so a successful parse has to clear it to match the empty error in the
        // table.
        QString error = QStringLiteral("stale");
        TssCellInput input = workbook.ParseInput(text, flEN, c.options, c.sheetReferences, error);
        // Takes ownership of the raw pointer at once, so an assertion that returns early cannot
        // leak the formula.
        std::unique_ptr<TssFormula> formula(input.Formula);
        EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.text;
        // An option that reads a formula as a value leaves the value's text.
        EXPECT_EQ(text, QString::fromLatin1(c.result == Value ? c.after : c.text)) << c.text;
        switch (c.result) {
        case Value: {
            ASSERT_NE(input.Value, nullptr) << c.text;
            EXPECT_EQ(formula, nullptr);
            QString shown;
            workbook.ValueManager().ValueToText(*input.Value, shown);
            EXPECT_EQ(shown, QString::fromLatin1(c.after)) << c.text;
            break;
        }
        case Formula:
            ASSERT_NE(formula, nullptr) << c.text;
            EXPECT_FALSE(formula->HasOrigin());
            // ToText gives the expression without its leading sign, so the sign is put back before
            // comparing with the typed form.
            EXPECT_EQ(u'=' + formula->ToText(workbook.FormatSettings(), flEN, nullptr, nullptr, 0, 0, false),
                      QString::fromLatin1(c.after));
            break;
        case Refused:
            EXPECT_EQ(formula, nullptr) << c.text;
            EXPECT_EQ(input.Value, nullptr) << c.text;
            break;
        }
    }
}

} // namespace
