// Page headers and footers numbered across a composition, the hook after a
// page's cells, and the finishing of an exported PDF by qpdf: information,
// AES-256 encryption for both key lengths, and the six permissions.

#include "support/OnDemandLibraryChecks.h"
#include "support/print/PdfTools.h"
#include "support/spreadsheet/PrintFixture.h"
#include "spreadsheet/print/dxPSPdf.h"

#include <qpdf/qpdf-c.h>

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Exercises printing from the measuring of single texts up to the finished PDF. The plain TEST
// cases call the dxPS helpers directly and compare them with Qt's own metrics, with pixels drawn
// here or with tables of expected results. The cases on this fixture build sheets, lay them out
// through a printer, then render a page to an image or export a file and read it back with outside
// tools. Exported files go into the fixture's temporary directory, and Title gives a link the
// header, footer and margins that the numbering tests look for.
class PageTitles : public ::testing::Test {
protected:
    // A skip or a fatal failure here keeps the test body from running, so the tests use the tools
    // and the directory without checking again. The hook test is skipped along with the others,
    // although it runs no tool itself.
    void SetUp() override
    {
        if (!HaveTools({QStringLiteral("qpdf"), QStringLiteral("pdfinfo"), QStringLiteral("pdftotext")}))
            GTEST_SKIP() << "qpdf and poppler-utils are not installed";
        ASSERT_TRUE(dir.isValid());
    }
    static void Title(TBasedxReportLink& link)
    {
        link.PageHeader.RightText = {QStringLiteral("Page [Page #]/[Total Pages]")};
        link.PageFooter.RightText = {QStringLiteral("[Date Printed]")};
        link.PageHeader.Font.setPointSize(8);
        link.PageFooter.Font.setPointSize(8);
        // These distances, with the 8 point font, keep number and date within the outer 5% of the
        // page height, which the numbering test requires.
        link.HeaderDistance = link.FooterDistance = 6.35;
        link.PageLayout.setMargins(QMarginsF(12.7, 12.7, 12.7, 12.7));
    }
    QTemporaryDir dir;
};

// Drops lines of nothing but white space, so that first() and last() of the result are the page's
// header and footer. The lines kept are not trimmed; callers do that before comparing.
QStringList NonEmptyLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line;
    return lines;
}

} // namespace

TEST(TextFit, AgreesWithTheShapedWidth)
{
    // The bound that spares shaping must never call fitting a text that is wider.
    QFont spaced;
    // Letter spacing widens a text beyond the sum of its glyphs, so a bound taken from the font
    // size alone would come out too low for this font.
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    QFont bold;
    bold.setBold(true);
    bold.setPointSizeF(14);
    QFont pixels;
    pixels.setPixelSize(11);
    for (const QFont& font : {QFont(), spaced, bold, pixels}) {
        const QFontMetricsF metrics(font);
        // The texts include places where shaping can change a width: kerning pairs such as AV and
        // To, the ligature candidates fi and ffl, accented letters and a tab.
        for (const char* text : {"", "1", "12345.67", "WWW MMM ###", "iiii llll", "\u00e9t\u00e9 d\u00e9j\u00e0",
                                 "tab\tstop", "fi ffl Wave AV To"}) {
            const QString t = QString::fromUtf8(text);
            const double exact = metrics.horizontalAdvance(t);
            // The widths lie on both sides of the true one and exactly on it. For the empty text
            // exact is 0, so exact - 0.5 is a negative room, in which even an empty text must not
            // fit.
            for (double room : {0.0, exact - 0.5, exact, exact + 0.5, exact * 2, exact * 40 + 200}) {
                SCOPED_TRACE(t.toStdString() + " in " + std::to_string(room));
                EXPECT_EQ(dxPSTextFits(font, metrics, t, room), exact <= room);
                const double beyond = dxPSTextWidthBeyond(font, metrics, t, room);
                // While the text fits, the returned width may be any value up to room, such as a
                // cheap bound. Once it does not fit, it has to be the exact width.
                EXPECT_EQ(beyond <= room, exact <= room);
                if (exact > room)
                    EXPECT_DOUBLE_EQ(beyond, exact);
            }
        }
    }
}

// A width wanted only up to a cap: exact at or below it, above it past it,
// whatever the text's length (its start is shaped, never a shorter width).
TEST(TextFit, AWidthWantedUpToACapIsExactUnderItAndAboveItPast)
{
    const QFont font;
    const QFontMetricsF metrics(font);
    // 32766 characters, long enough that measuring only the start of the text matters.
    const QString lines = QStringLiteral("ab").repeated(16383);
    const QString wide = QStringLiteral("\u00e9W").repeated(300) + QStringLiteral("\U0001F600").repeated(2000);
    // The last text puts a surrogate pair at units 255 and 256, so a cut after 256 units would
    // split the character in two.
    for (const QString& t : {QStringLiteral("short text"), lines, wide, lines.left(255) + QStringLiteral("\U0001F600")}) {
        const double exact = metrics.horizontalAdvance(t);
        // A cap equal to the exact width still asks for the exact result; only a cap below it lets
        // the measuring stop early.
        for (double cap : {0.0, 100.0, exact / 3, exact - 1, exact, exact + 1, exact * 2}) {
            SCOPED_TRACE(std::to_string(t.size()) + " characters, cap " + std::to_string(cap));
            const double width = dxPSTextWidthBeyond(font, metrics, t, 10, cap);
            if (exact <= cap)
                EXPECT_DOUBLE_EQ(width, exact);
            else
                EXPECT_GT(width, cap);
            // A width past the cap may come from part of the text, but it must not exceed the
            // whole text's width by more than 1.
            EXPECT_LE(width, exact + 1);
        }
    }
}

// Words of two to eleven letters from a fixed seed: `count` of them.
QString Prose(int count, QChar between = u' ')
{
    QString text;
    quint32 seed = 12345;
    for (int w = 0; w < count; ++w) {
        // Unsigned arithmetic wraps at 32 bits, which makes the same words on each run and
        // platform. The first step turns 12345 into 3554416254.
        seed = seed * 1103515245u + 12345u;
        // The upper 16 bits give a length from 2 to 11: for the first word 3554416254 >> 16 is
        // 54236, whose last digit 6 makes 8 letters. The shifted value is at most 65535, so the
        // cast to int cannot go negative.
        const int length = 2 + int(seed >> 16) % 10;
        for (int k = 0; k < length; ++k)
            text += QChar(u'a' + (seed >> (k + 3)) % 26);
        // The separator also follows the last word, so the text ends with a space or a line break.
        text += between;
    }
    return text;
}

// Clip and layout box are separate because a shortened text may need another box than the cell,
// while the visible area has to stay the cell in both drawings.
QImage Drawn(const QFont& font, const QRectF& clip, const QRectF& rect, int flags, const QString& text)
{
    QImage image(360, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setClipRect(clip);
    p.drawText(rect, flags, text);
    return image;
}

TEST(LongText, OnlyThePartTheCellShowsIsDrawn)
{
    QFont font;
    // A size in pixels does not depend on the resolution, so the metrics measured without a device
    // agree with what is drawn on the image.
    font.setPixelSize(13);
    const QFontMetricsF metrics(font);
    const QRectF cell(20, 30, 240, 120);
    // 8000 words of 2 to 11 letters, each with its separator, make between 24000 and 96000
    // characters, far above the 4000 allowed for the part shown.
    const QString prose = Prose(8000);
    QString word(40000, u'x');
    // Every seventh letter varies (a, h, o, v, c and so on), so that a part taken from the wrong
    // place can show up as different pixels.
    for (qsizetype k = 0; k < word.size(); k += 7)
        word[k] = QChar(char16_t(u'a' + k % 26));
    // Underscores in place of spaces leave a text with no word breaks; the last case then turns
    // each q into a line break. Where samePixels is false, the loop checks the length and, for the
    // bottom and the unwrapped centred case, which piece of the text was taken.
    const struct {
        const char* name;
        QString text;
        int flags;
        bool samePixels; // the part drawn gives the very page the whole text gives
    } cases[] = {
        {"one line, left", QString(prose).replace(u' ', u'_'), Qt::AlignLeft | Qt::AlignVCenter, true},
        {"one line, right", QString(prose).replace(u' ', u'_'), Qt::AlignRight | Qt::AlignVCenter, true},
        {"one line, centred", QString(prose).replace(u' ', u'_'), Qt::AlignHCenter | Qt::AlignVCenter, false},
        {"wrapped, top", prose, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, true},
        {"wrapped, bottom", prose, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, false},
        {"wrapped, centred", prose, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, false},
        {"one word wrapped", word, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, true},
        {"lines, top", Prose(8000, u'\n'), Qt::AlignLeft | Qt::AlignTop, true},
        {"long lines, right", QString(prose).replace(u' ', u'_').replace(u'q', u'\n'),
         Qt::AlignRight | Qt::AlignTop, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because dxPSShownPart takes the box by reference and may adjust it to the part
        // it returns. The part has to be drawn in this box, the whole text in the untouched cell.
        QRectF rect = cell;
        const QString part = dxPSShownPart(metrics, c.text, rect, c.flags);
        // A page holds some dozens of lines of some dozens of characters.
        EXPECT_LT(part.size(), 4000);
        if (c.samePixels)
            EXPECT_EQ(Drawn(font, cell, rect, c.flags, part), Drawn(font, cell, cell, c.flags, c.text));
        // Bottom alignment shows the end of the text, so the part must end as the text does. Both
        // are trimmed first, since the prose ends with a separator.
        if (c.flags & Qt::AlignBottom)
            EXPECT_TRUE(c.text.trimmed().endsWith(part.trimmed().right(40)));
        if ((c.flags & Qt::AlignHCenter) && !(c.flags & Qt::TextWordWrap)) {
            // The middle of the line, not one of its ends.
            const qsizetype at = c.text.indexOf(part);
            // This also fails when the part is not a contiguous piece of the text, as indexOf then
            // gives -1.
            EXPECT_GT(at, c.text.size() / 3);
            EXPECT_LT(at + part.size(), c.text.size() * 2 / 3);
        }
    }
    // Short texts, and long ones the cell shows most of, are drawn whole.
    for (const QString& whole : {QStringLiteral("12 345,67"), Prose(100), Prose(200)}) {
        // The box is large enough to show most of these texts, so both the text and the box must
        // come back unchanged.
        QRectF rect(0, 0, 2000, 2000);
        EXPECT_EQ(dxPSShownPart(metrics, whole, rect, Qt::AlignLeft | Qt::TextWordWrap), whole);
        EXPECT_EQ(rect, QRectF(0, 0, 2000, 2000));
    }
}

TEST(PageTitleFields, AreReplacedWherePresent)
{
    // Field names match in either case, so "[page #] of [TOTAL PAGES]" becomes "3 of 7", while an
    // unknown name such as "[Page]" stays as written, brackets included.
    const TdxPSPageNumbers numbers{3, 7, QDate(2026, 3, 4)};
    const struct {
        const char* text;
        QString expected;
    } cases[] = {
        {"Page [Page #]/[Total Pages]", QStringLiteral("Page 3/7")},
        {"[page #] of [TOTAL PAGES]", QStringLiteral("3 of 7")},
        {"[Date Printed]", dxPSDatePrintedText(QDate(2026, 3, 4))},
        {"no field [Page]", QStringLiteral("no field [Page]")},
        {"", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dxPSExpandPageTitle(QString::fromUtf8(c.text), numbers), c.expected) << c.text;
    // The expected date above comes from the same function, so two empty strings would pass there;
    // this rules that out. An invalid date gives no text.
    EXPECT_FALSE(dxPSDatePrintedText(QDate(2026, 3, 4)).isEmpty());
    EXPECT_TRUE(dxPSDatePrintedText(QDate()).isEmpty());
}

// Two sheets in one composition: pages are numbered across both, the number
// at the top right of each page and the date at its bottom right.
TEST_F(PageTitles, NumberedAcrossTheCompositionTopRightAndDatedBottomRight)
{
    TPrintFixture first, second;
    BuildShowcase(first, 90, 6);
    BuildShowcase(second, 20, 4);
    TdxComponentPrinter printer;
    for (TPrintFixture* f : {&first, &second}) {
        TBasedxReportLink* link = f->AddLink(printer);
        Title(*link);
        printer.Composition().Add(link);
    }
    // Set before the pages are laid out and exported, so the footer shows a known date.
    printer.DatePrinted = QDate(2026, 3, 4);
    const QString date = dxPSDatePrintedText(printer.DatePrinted);
    const int total = printer.PageCount();
    ASSERT_GE(total, 3);
    const QString pdf = dir.filePath(QStringLiteral("titles.pdf"));
    QString error;
    ASSERT_TRUE(printer.ExportToPDF(pdf, error)) << error.toStdString();
    EXPECT_EQ(Info(pdf, QStringLiteral("Pages")).toInt(), total);
    for (int page = 1; page <= total; ++page) {
        SCOPED_TRACE(page);
        const QStringList lines = NonEmptyLines(PageText(pdf, page));
        ASSERT_GE(lines.size(), 2);
        const QString number = QStringLiteral("Page %1/%2").arg(page).arg(total);
        EXPECT_TRUE(lines.first().trimmed() == number) << lines.first().toStdString();
        EXPECT_TRUE(lines.last().trimmed() == date) << lines.last().toStdString();
        // At the top right and the bottom right of the A4 page (595 x 842 points).
        const QRectF numberBox = WordBox(pdf, page, number.section(QLatin1Char(' '), 1));
        // Positions count down from the top of the page: right of 297.5 points, the number must
        // end above 42.1 and the date must start below 799.9.
        EXPECT_GT(numberBox.left(), 595 / 2.0);
        EXPECT_LT(numberBox.bottom(), 842 * 0.05);
        const QRectF dateBox = WordBox(pdf, page, date);
        EXPECT_GT(dateBox.left(), 595 / 2.0);
        EXPECT_GT(dateBox.top(), 842 * 0.95);
    }
}

// The hook runs once per page after the cells, with the painter in report
// units and the page's body where the cells went.
TEST_F(PageTitles, HookAfterTheCellsOfEachPage)
{
    TPrintFixture f;
    BuildShowcase(f, 60, 3);
    TdxComponentPrinter printer;
    TBasedxReportLink* link = f.AddLink(printer);
    std::vector<int> pages;
    QPoint centre;
    // A failed ASSERT in here leaves only this call of the hook, and the test goes on after
    // RenderPage.
    link->OnCustomDrawPage = [&](TBasedxReportLink&, const TdxPSPageDrawInfo& info) {
        pages.push_back(info.PageIndex);
        ASSERT_NE(info.Page, nullptr);
        EXPECT_GT(info.BodyRect.width(), 0);
        EXPECT_GT(info.DeviceScale, 0);
        info.Painter->fillRect(info.BodyRect, Qt::red);
        // Taken while the painter still has the page's transform, which turns report units into
        // pixels of the image.
        centre = info.Painter->worldTransform().map(info.BodyRect.center()).toPoint();
    };
    const int count = int(link->Pages().size());
    // The page rendered below has index 1, so a second page must exist.
    ASSERT_GE(count, 2);
    QImage image(1200, 1700, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&image);
        link->RenderPage(painter, QRectF(0, 0, 1200, 1700), 96, 1, false);
    }
    // Exactly one call, with the index of the page that was rendered: laying out the other pages
    // does not run the hook.
    ASSERT_EQ(pages, std::vector<int>{1});
    // Drawn over the cells: the body's middle is the hook's colour.
    ASSERT_TRUE(image.rect().contains(centre));
    EXPECT_EQ(image.pixelColor(centre), QColor(Qt::red));
}

TEST(PageRanges, ParsedAgainstThePageCount)
{
    // Ranges may run backwards and pages may repeat, yet the result is ascending without
    // duplicates: "5-3,1,1" gives 1, 3, 4, 5. A page outside 1 to total, a malformed range, a
    // number too large for an int or a list without any page refuses the whole text.
    const struct {
        const char* text;
        int total;
        bool ok;
        std::vector<int> pages;
    } cases[] = {
        {"1,3-5", 6, true, {1, 3, 4, 5}}, {"5-3,1,1", 6, true, {1, 3, 4, 5}}, {"2", 2, true, {2}},
        {"7", 6, false, {}},              {"0", 6, false, {}},               {"1-2-3", 6, false, {}},
        {"a", 6, false, {}},              {"", 6, false, {}},                {",,", 6, false, {}},
        {"1", 0, false, {}},              {"1-99999999999", 6, false, {}},
    };
    for (const auto& c : cases) {
        // Starts with a stray entry to show that the result replaces the list, and that a refused
        // text leaves it empty.
        QList<int> pages{42};
        EXPECT_EQ(dxPSParsePageRanges(QString::fromUtf8(c.text), c.total, pages), c.ok) << c.text;
        // Compared as vectors: Qt compares two empty lists through memcmp of null.
        EXPECT_EQ(std::vector<int>(pages.cbegin(), pages.cend()), c.pages) << c.text;
    }
}

// Some pages alone keep the numbers they have in the whole composition.
TEST_F(PageTitles, ChosenPagesKeepTheirNumbers)
{
    TPrintFixture f;
    BuildShowcase(f, 90, 6);
    TdxComponentPrinter printer;
    Title(*f.AddLink(printer));
    const int total = printer.PageCount();
    ASSERT_GE(total, 3);
    TdxPSPDFExportOptions options;
    // Page numbers count from 1 here, and total is at least 3, so these are two different pages.
    options.Pages = {2, total};
    const QString pdf = dir.filePath(QStringLiteral("some.pdf"));
    QString error;
    ASSERT_TRUE(printer.ExportToPDF(pdf, options, error)) << error.toStdString();
    EXPECT_EQ(Info(pdf, QStringLiteral("Pages")).toInt(), 2);
    // The first page of the file carries number 2, still out of the composition's total. In the
    // line below, one arg fills both %1 places, as in "Page 7/7".
    EXPECT_TRUE(PageText(pdf, 1).contains(QStringLiteral("Page 2/%1").arg(total)));
    EXPECT_TRUE(PageText(pdf, 2).contains(QStringLiteral("Page %1/%1").arg(total)));
}

TEST(Libqpdf, LoadsWithEveryEntryPoint)
{
    ExpectLoadsWithEveryEntryPoint(Libqpdf(), "qpdf_init", reinterpret_cast<void*>(&qpdf_init));
}

namespace {

// qpdf's report of a file's encryption, read with the owner password.
QString Encryption(const QString& pdf, const QString& owner)
{
    return RunTool(QStringLiteral("qpdf"),
                   {QStringLiteral("--show-encryption"), QStringLiteral("--password=") + owner, pdf});
}

bool Allowed(const QString& report, const char* what)
{
    // The colon is part of the match: "not allowed" does not contain ": allowed". A permission
    // missing from the report counts as not allowed too.
    return report.contains(QString::fromLatin1(what) + QStringLiteral(": allowed"));
}

} // namespace

// Both key lengths write AES-256 (R6): RC4 keys of 40 or 128 bits are broken
// in seconds. The permissions follow the six flags; with the 40-bit key the
// two it could not refuse follow printing and changing, as they did.
TEST_F(PageTitles, SecurityIsAes256WithThePermissionsAsked)
{
    TPrintFixture f;
    BuildShowcase(f, 10, 3);
    TdxComponentPrinter printer;
    f.AddLink(printer);
    // With key length 0, high resolution printing follows dxPdfAllowPrint and assembly follows
    // dxPdfAllowChange, while their own flags have no effect: asking for just those two allows
    // nothing. With key length 1 each flag stands for itself, and 63 sets all six.
    const struct {
        int keyLength;
        uint8_t bits;
        bool printLow, printHigh, extract, assemble, annotate, modifyOther;
    } cases[] = {
        {1, 63, true, true, true, true, true, true},
        {1, dxPdfAllowPrint, true, false, false, false, false, false},
        {1, dxPdfAllowPrint | dxPdfAllowPrintHighResolution, true, true, false, false, false, false},
        {1, dxPdfAllowCopy | dxPdfAllowComment, false, false, true, false, true, false},
        {1, dxPdfAllowChange | dxPdfAllowDocumentAssembly, false, false, false, true, false, true},
        {0, dxPdfAllowPrint | dxPdfAllowChange, true, true, false, true, false, true},
        {0, dxPdfAllowPrintHighResolution | dxPdfAllowDocumentAssembly, false, false, false, false, false, false},
        {0, 0, false, false, false, false, false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The cast makes the message show a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << "key length " << c.keyLength << ", bits " << int(c.bits));
        TdxPSPDFExportOptions options;
        // The letter outside ASCII checks that the information survives both its text encoding and
        // the encryption.
        options.Author = QStringLiteral("Ana Ömer");
        options.Subject = QStringLiteral("Survey");
        options.Keywords = QStringLiteral("survey, 2026");
        options.Creator = QStringLiteral("HXClient test");
        options.Security.Enabled = true;
        options.Security.UserPassword = QStringLiteral("user-pw");
        options.Security.OwnerPassword = QStringLiteral("owner-pw");
        options.Security.KeyLength = c.keyLength;
        options.Security.Permissions = c.bits;
        const QString pdf = dir.filePath(QStringLiteral("secure%1.pdf").arg(n++));
        QString error;
        ASSERT_TRUE(printer.ExportToPDF(pdf, options, error)) << error.toStdString();
        // Starts at a failing value, so the check below cannot pass unless the tool's exit code
        // was stored.
        int code = -1;
        RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("--password=user-pw"), pdf}, &code);
        EXPECT_EQ(code, 0);
        const QStringList upw{QStringLiteral("-upw"), QStringLiteral("user-pw")};
        EXPECT_TRUE(Info(pdf, QStringLiteral("Encrypted"), upw).startsWith(QStringLiteral("yes")));
        EXPECT_TRUE(Info(pdf, QStringLiteral("Encrypted"), upw).contains(QStringLiteral("AES-256")));
        // Without a password nothing is read.
        EXPECT_TRUE(Info(pdf, QStringLiteral("Pages")).isEmpty());
        EXPECT_EQ(Info(pdf, QStringLiteral("Author"), upw), options.Author);
        EXPECT_EQ(Info(pdf, QStringLiteral("Subject"), upw), options.Subject);
        EXPECT_EQ(Info(pdf, QStringLiteral("Keywords"), upw), options.Keywords);
        EXPECT_EQ(Info(pdf, QStringLiteral("Creator"), upw), options.Creator);
        const QString report = Encryption(pdf, QStringLiteral("owner-pw"));
        // Revision 6 together with the AESv3 method is how AES-256 appears in a PDF's encryption
        // settings.
        EXPECT_TRUE(report.contains(QStringLiteral("R = 6"))) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("stream encryption method: AESv3"))) << report.toStdString();
        EXPECT_EQ(Allowed(report, "print low resolution"), c.printLow) << report.toStdString();
        EXPECT_EQ(Allowed(report, "print high resolution"), c.printHigh);
        EXPECT_EQ(Allowed(report, "extract for any purpose"), c.extract);
        EXPECT_EQ(Allowed(report, "modify document assembly"), c.assemble);
        EXPECT_EQ(Allowed(report, "modify annotations"), c.annotate);
        EXPECT_EQ(Allowed(report, "modify other"), c.modifyOther);
    }
}

// Without security: the information only, no encryption, fonts embedded.
TEST_F(PageTitles, InformationWithoutSecurity)
{
    TPrintFixture f;
    BuildShowcase(f, 10, 3);
    TdxComponentPrinter printer;
    f.AddLink(printer);
    TdxPSPDFExportOptions options;
    options.Author = QStringLiteral("Author");
    options.Keywords = QStringLiteral("k1 k2");
    const QString pdf = dir.filePath(QStringLiteral("plain.pdf"));
    QString error;
    ASSERT_TRUE(printer.ExportToPDF(pdf, options, error)) << error.toStdString();
    EXPECT_EQ(Info(pdf, QStringLiteral("Encrypted")), QStringLiteral("no"));
    EXPECT_EQ(Info(pdf, QStringLiteral("Author")), QStringLiteral("Author"));
    EXPECT_EQ(Info(pdf, QStringLiteral("Keywords")), QStringLiteral("k1 k2"));
    // The options leave Creator unset, so this is the default written in its place.
    EXPECT_EQ(Info(pdf, QStringLiteral("Creator")), QStringLiteral("HXClient"));
    // A document qpdf cannot read fails with its reason and writes nothing.
    EXPECT_THROW(dxPSFinishPDF(QByteArray("%PDF-1.4 not really"), options), Exception);
}
