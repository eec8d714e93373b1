/*
 * Checks the table of printing texts row by row, then the texts in use as a language manager
 * drives them. Each row holds a default text and a French and an English one, and a text id is the
 * zero-based index of its row. PrintingText gives the defaults until InstallPrintingTexts ties the
 * texts to a manager; from then on they follow its language until UninstallPrintingTexts. The
 * texts in use are shared by the whole process, so the language fixture detaches its manager and
 * restores the defaults after each test.
 */
#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "common/lang/PrintingTexts.h"

#include <gtest/gtest.h>

#include <set>

namespace {

const TPrintingTextRow* Rows(std::size_t& count)
{
    return PrintingTextRows(count);
}

QString French(const TPrintingTextRow& row) { return QString::fromUtf16(row.Text.French); }
QString English(const TPrintingTextRow& row) { return QString::fromUtf16(row.Text.English); }
QString Default(const TPrintingTextRow& row) { return QString::fromUtf16(row.DefaultText); }

// The loop prints i + 1 on failure, because the tests of this table number rows from 1: row 442 is
// rows[441].
TEST(PrintingTextTableTest, EveryRowHasADefaultAndBothLanguages)
{
    std::size_t count = 0;
    const TPrintingTextRow* rows = Rows(count);
    ASSERT_EQ(count, 442u);
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_FALSE(Default(rows[i]).isEmpty()) << i + 1;
        EXPECT_FALSE(French(rows[i]).isEmpty()) << i + 1;
        EXPECT_FALSE(English(rows[i]).isEmpty()) << i + 1;
    }
}

// Works in both directions: a listed row whose English becomes equal to its default fails, as does
// an unlisted row that starts to differ. A deliberate change of wording must update this set, and
// TellingRows too, which spells out these seven rows.
TEST(PrintingTextTableTest, EnglishIsTheDefaultTextButInSevenRows)
{
    const std::set<std::size_t> ownWording = {5, 26, 125, 140, 166, 317, 324};
    std::size_t count = 0;
    const TPrintingTextRow* rows = Rows(count);
    for (std::size_t row = 1; row <= count; ++row) {
        const TPrintingTextRow& r = rows[row - 1];
        if (ownWording.count(row))
            EXPECT_NE(English(r), Default(r)) << row;
        else
            EXPECT_EQ(English(r), Default(r)) << row;
    }
}

// The row numbers are positions, so inserting or removing a row before 380 shifts these ranges and
// the numbers in the neighbouring tests.
TEST(PrintingTextTableTest, NamesThatStayEnglishInFrench)
{
    std::size_t count = 0;
    const TPrintingTextRow* rows = Rows(count);
    // Shades, patterns and textures; only the wave pattern is translated.
    for (std::size_t row = 40; row <= 111; ++row) {
        const TPrintingTextRow& r = rows[row - 1];
        if (Default(r) == QLatin1String("Wave"))
            EXPECT_EQ(French(r), QStringLiteral("Vague"));
        else
            EXPECT_EQ(French(r), English(r)) << row;
    }
    // The header and footer templates.
    for (std::size_t row = 373; row <= 380; ++row)
        EXPECT_EQ(French(rows[row - 1]), English(rows[row - 1])) << row;
}

// Expected content of one row; Row counts from 1 and is reduced by one before indexing the table.
struct TTellingRow {
    std::size_t Row;
    const char16_t* Default;
    const char16_t* French;
    const char16_t* English;
};

// Exact wording of chosen rows, including the seven whose English differs from the default.
// Punctuation, line ends and accelerators are part of the comparison. Rows 175 and 269 have
// defaults that differ just by the capital of "To", yet their French differs, so they cannot be
// merged.
TEST(PrintingTextTableTest, TellingRows)
{
    const TTellingRow telling[] = {
        {2, u"Cancel", u"Annuler", u"Cancel"},
        {5, u"&Help", u"&?", u"&?"},
        {26, u"One or more margins have invalid values", u"Une ou plusieurs marges contiennent une valeur invalide",
         u"One or more margins has invalid values"},
        {125, u"Enter page number and/or page ranges\r\nseparated by commas. For example: 1,3,5-12.",
         u"Entrez le numéro de page et/ou une étendue\n\rséparés par des virgules. Par exemple: 1,3,5-12.",
         u"Enter page number and/or page ranges\n\rseparated by commas. For example: 1,3,5-12."},
        {140, u"Printer is currently printing.\r\nPlease wait.", u"Imprimante en cours d'impression.",
         u"Printer is currently printing."},
        {166, u"in", u"\"", u"\""},
        {175, u"Widen to Source Width", u"Etendre", u"Widen to Source Width"},
        {269, u"Widen To Source Width", u"Entendre", u"Widen To Source Width"},
        {317, u"&Header / Footer", u"&En-tête\\Pied de page", u"&Header\\Footer"},
        {324, u"Paper so&urce:", u"Alimen&tation", u"Paper so&urce"},
        {397, u"Print Preview", u"Aperçu avant impression", u"Print Preview"},
        {442, u"NewReport", u"Nouveau document", u"NewReport"},
    };
    std::size_t count = 0;
    const TPrintingTextRow* rows = Rows(count);
    for (const TTellingRow& t : telling) {
        const TPrintingTextRow& r = rows[t.Row - 1];
        EXPECT_EQ(Default(r), QString::fromUtf16(t.Default)) << t.Row;
        EXPECT_EQ(French(r), QString::fromUtf16(t.French)) << t.Row;
        EXPECT_EQ(English(r), QString::fromUtf16(t.English)) << t.Row;
    }
    // Ties ids to rows: these three must give the defaults of rows 166, 397 and 442 above. An id
    // added or moved without its row would break the match.
    EXPECT_EQ(PrintingDefaultText(ptUnitInchSymbol), QStringLiteral("in"));
    EXPECT_EQ(PrintingDefaultText(ptPvCaption), QStringLiteral("Print Preview"));
    EXPECT_EQ(PrintingDefaultText(ptNewReport), QStringLiteral("NewReport"));
}

// A translated format text must take the arguments of the original.
TEST(PrintingTextTableTest, FormatTextsTakeTheirArgumentsInBothLanguages)
{
    std::size_t count = 0;
    const TPrintingTextRow* rows = Rows(count);
    // Formats the default, French and English texts of one id with the same arguments, and expects
    // no exception from a placeholder that does not fit them. The id indexes the table directly,
    // with no shift by one.
    const auto formatBoth = [&](TPrintingTextId id, auto... args) {
        for (const QString& text : {Default(rows[id]), French(rows[id]), English(rows[id])}) {
            EXPECT_NO_THROW(Format(text, args...)) << text.toStdString();
        }
    };
    formatBoth(ptMsgFileExists, QStringLiteral("a.pdf"));
    formatBoth(ptMsgInvalidFileName, QStringLiteral("a?"));
    formatBoth(ptPrintDlgPageNumbersOutOfRange, 1, 12);
    formatBoth(ptPrinterDocumentsWaiting, 3);
    formatBoth(ptMsgChangeDefaultDateTimeFormats, QStringLiteral("dd/MM/yyyy"), QStringLiteral("HH:mm"));
    // Beyond not throwing, the values must land in order: 1 as the first page and 12 as the last.
    EXPECT_EQ(Format(French(rows[ptPrintDlgPageNumbersOutOfRange]), 1, 12),
              QStringLiteral("Numéros de page hors limites (1 - 12)"));
}

// The manager is a member, so it is still alive when TearDown detaches the texts from it.
// Uninstalling must also accept a manager that was not installed, or was already uninstalled, as
// two of the tests leave it.
class PrintingTextsLanguageTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        UninstallPrintingTexts(m_manager);
        ResetPrintingTexts();
    }
    TLanguageManager m_manager;
};

// A manager exists here but is not installed, so the defaults show. The inch symbol tells the
// states apart: "in" is the default, while both languages use a double quote.
TEST_F(PrintingTextsLanguageTest, DefaultTextsUntilTheFirstTranslation)
{
    EXPECT_EQ(PrintingText(ptBtnCancel), QStringLiteral("Cancel"));
    EXPECT_EQ(PrintingText(ptUnitInchSymbol), QStringLiteral("in"));
}

TEST_F(PrintingTextsLanguageTest, TextsFollowTheLanguage)
{
    // Installing translates at once, without waiting for a change of language.
    InstallPrintingTexts(m_manager);   // French, the manager's first language
    EXPECT_EQ(PrintingText(ptBtnCancel), QStringLiteral("Annuler"));
    EXPECT_EQ(PrintingText(ptPvCaption), QStringLiteral("Aperçu avant impression"));

    m_manager.SetLanguage(lgEnglish);
    EXPECT_EQ(PrintingText(ptBtnCancel), QStringLiteral("Cancel"));
    EXPECT_EQ(PrintingText(ptUnitInchSymbol), QStringLiteral("\""));
    EXPECT_EQ(PrintingText(ptBtnHelp), QStringLiteral("&?"));
    EXPECT_EQ(PrintingText(ptPageSetupPaperSource), QStringLiteral("Paper so&urce"));

    m_manager.SetLanguage(lgFrench);
    EXPECT_EQ(PrintingText(ptBtnCancel), QStringLiteral("Annuler"));
    EXPECT_EQ(PrintingText(ptNewReport), QStringLiteral("Nouveau document"));
    EXPECT_EQ(PrintingText(ptUnitInchSymbol), QStringLiteral("\""));
}

// Translations belong to the id and not to the wording. A lookup by default text would give the
// two page totals one translation, although the header template has to stay "Total Pages" in
// French.
TEST_F(PrintingTextsLanguageTest, TextsThatReadAlikeKeepTheirOwnTranslation)
{
    InstallPrintingTexts(m_manager);
    EXPECT_EQ(PrintingText(ptHFTotalPages), QStringLiteral("Nombre de pages"));
    EXPECT_EQ(PrintingText(ptHFTemplateTotalPages), QStringLiteral("Total Pages"));
    EXPECT_EQ(PrintingText(ptPvZoomWidenToSourceWidth), QStringLiteral("Etendre"));
    EXPECT_EQ(PrintingText(ptPvHintZoomWidenToSourceWidth), QStringLiteral("Entendre"));
}

// After uninstalling, the last texts stay as they are: "Close" survives the switch to French.
// ApplyPrintingTexts then translates once from the manager's current language, without an
// installation.
TEST_F(PrintingTextsLanguageTest, UninstalledTextsNoLongerFollow)
{
    m_manager.SetLanguage(lgEnglish);
    InstallPrintingTexts(m_manager);
    EXPECT_EQ(PrintingText(ptBtnClose), QStringLiteral("Close"));
    UninstallPrintingTexts(m_manager);
    m_manager.SetLanguage(lgFrench);
    EXPECT_EQ(PrintingText(ptBtnClose), QStringLiteral("Close"));
    ApplyPrintingTexts(m_manager);
    EXPECT_EQ(PrintingText(ptBtnClose), QStringLiteral("Fermer"));
}

// PrintingTextCount is one past the last valid id, the smallest value to be refused.
TEST(PrintingTextsTest, UnknownIdIsRefused)
{
    EXPECT_THROW(PrintingText(TPrintingTextId(PrintingTextCount)), EArgumentOutOfRangeException);
}

} // namespace
