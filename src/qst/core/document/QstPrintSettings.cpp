/*
 * Reads page setup, page headers and footers, and PDF export options from XML into settings
 * objects, and converts lengths between millimetres and inches. Each loader resets its object
 * first, so a missing element leaves the reset state, while inside an element that is present
 * absent attributes read as 0 or false. PDF permissions are held as separate flags and packed into
 * a bit mask on request.
 */
#include "qst/core/document/QstPrintSettings.h"

#include "common/crypto/SettingScrambler.h"
#include "common/lang/LanguageManager.h"
#include "common/xml/SAXElement.h"
#include "qst/core/document/QstTexts.h"

#include <cmath>

namespace {

constexpr TLanguageStrings PageWord{u"Page", u"Page"};

QStringList Lines(const QString& text)
{
    // Splitting an empty text would give a list of one empty line instead of no lines.
    if (text.isEmpty())
        return {};
    QString t = text;
    // The pairs must go first: replacing "\r" alone would turn "a\r\nb" into three lines, the
    // middle one empty.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

uint8_t AlignY(const TSAXElement& element, const char* name)
{
    // The printing system knows top, centre and bottom only.
    const int value = element.GetAttrInt(QString::fromLatin1(name), 0);
    // Any other value becomes 1, the same as the reset value. An absent attribute reads as 0, so
    // it does not keep that 1.
    return uint8_t(value >= 0 && value <= 2 ? value : 1);
}

// The rectangle attribute "r" of a child element; empty when either is absent.
QRect RectOf(const TSAXElement& element, const char* child)
{
    const TSAXElement* e = element.FindChild(QString::fromLatin1(child));
    return e ? e->GetAttrRect(QStringLiteral("r")) : QRect();
}

int32_t RoundedMulDiv(int32_t value, int64_t mul, int64_t div)
{
    // The product is taken in double because value times 254 can pass the 32-bit range.
    const double exact = double(value) * double(mul) / double(div);
    // MulDiv rounds to the nearest, then the engine keeps hundreds.
    const double muldiv = std::round(exact);
    // Rounding twice matters near the halves: 6350 * 10 / 254 is 250, which becomes 300, and 1000
    // gives 39, which becomes 0.
    const double hundreds = std::round(muldiv / 100.0) * 100.0;
    // The limits are the outermost multiples of 100 that fit in 32 bits; casting a larger double
    // to int32_t would be undefined.
    if (hundreds > 2147483647.0)
        return 2147483600;
    if (hundreds < -2147483648.0)
        return -2147483600;
    return int32_t(hundreds);
}

QString Password(const TSAXElement& security, const char* name)
{
    const TSAXElement* e = security.FindChild(QString::fromLatin1(name));
    // An absent or empty element means no password, and nothing is unscrambled.
    if (!e || e->Text().isEmpty())
        return {};
    return UnscrambleSettingValue(e->Text());
}

} // namespace

// The ratio is 25.4 in both directions, so the scale of the unit is kept: 12700 becomes 500 and
// 500 becomes 12700. Because of the rounding to hundreds the two are not exact inverses: 6350
// becomes 300, which goes back to 7620.
int32_t QstMillimetresToInches(int32_t value) { return RoundedMulDiv(value, 10, 254); }
int32_t QstInchesToMillimetres(int32_t value) { return RoundedMulDiv(value, 254, 10); }

void TQstPrinterPageHeader::Reset()
{
    Font = QFont(QStringLiteral("Tahoma"));
    Font.setPointSize(8);
    FontColor = Qt::black;
    CenterTextAlignY = LeftTextAlignY = RightTextAlignY = 1;
    CenterText.clear();
    LeftText.clear();
    RightText.clear();
}

void TQstPrinterPageHeader::LoadFromXml(const TSAXElement& element)
{
    Reset();
    CenterTextAlignY = AlignY(element, "CenterTextAlignY");
    RightTextAlignY = AlignY(element, "RightTextAlignY");
    LeftTextAlignY = AlignY(element, "LeftTextAlignY");
    if (const TSAXElement* font = element.FindChild(QStringLiteral("font"))) {
        // The text is read into copies, so a failed read cannot leave the font or the colour half
        // changed.
        QFont f = Font;
        QColor color = FontColor;
        // A font text that cannot be read leaves the default font.
        if (QstFontFromText(font->Text(), f, color, false)) {
            Font = f;
            FontColor = color;
        }
    }
    CenterText = Lines(element.GetChildText(QStringLiteral("CenterText"), QString()));
    RightText = Lines(element.GetChildText(QStringLiteral("RightText"), QString()));
    LeftText = Lines(element.GetChildText(QStringLiteral("LeftText"), QString()));
}

void TQstPrinterPageSetup::Reset()
{
    AutoSwapMargins = CenterOnPageH = CenterOnPageV = true;
    DMPaper = 9;
    FitToPagesByTall = FitToPagesByWide = 1;
    GrayShading = false;
    // The rectangle holds four margins as its edges, not a position and a size: left, top, right
    // and bottom are each 12700, and its width() is therefore 1.
    Margins = QRect(QPoint(12700, 12700), QPoint(12700, 12700));
    MinMargins = QRect(QPoint(0, 0), QPoint(0, 0));
    Orientation = PageOrder = 0;
    ReverseTitlesOnEvenPages = false;
    ScaleFactor = 100;
    ScaleMode = 1;
    PrintFooter = PrintHeader = 6350;
    PageHeader.Reset();
    PageFooter.Reset();
    // These texts must follow the two resets above, which clear them. Only %1 is filled in here,
    // with the word in the current language; the bracketed fields stay in the text as they are.
    PageHeader.RightText = QStringList{QStringLiteral("%1 [Page #]/[Total Pages]").arg(LangText(PageWord))};
    PageFooter.RightText = QStringList{QStringLiteral("[Date Printed]")};
}

void TQstPrinterPageSetup::LoadFromXml(const TSAXElement* element)
{
    Reset();
    if (!element)
        return;
    const TSAXElement& e = *element;
    // From here on the reset values no longer serve as defaults: an element without ScaleFactor
    // gives 0, not 100.
    AutoSwapMargins = e.GetAttrBool(QStringLiteral("AutoSwapMargins"), false);
    CenterOnPageH = e.GetAttrBool(QStringLiteral("CenterOnPageH"), false);
    CenterOnPageV = e.GetAttrBool(QStringLiteral("CenterOnPageV"), false);
    DMPaper = e.GetAttrInt(QStringLiteral("DMPaper"), 0);
    FitToPagesByTall = e.GetAttrInt(QStringLiteral("FitToPagesByTall"), 0);
    FitToPagesByWide = e.GetAttrInt(QStringLiteral("FitToPagesByWide"), 0);
    GrayShading = e.GetAttrBool(QStringLiteral("GrayShading"), false);
    Margins = RectOf(e, "Margins");
    MinMargins = RectOf(e, "MinMargins");
    Orientation = uint8_t(e.GetAttrInt(QStringLiteral("Orientation"), 0));
    PageOrder = uint8_t(e.GetAttrInt(QStringLiteral("PageOrder"), 0));
    ReverseTitlesOnEvenPages = e.GetAttrBool(QStringLiteral("ReverseTitlesOnEvenPages"), false);
    ScaleFactor = e.GetAttrInt(QStringLiteral("ScaleFactor"), 0);
    ScaleMode = uint8_t(e.GetAttrInt(QStringLiteral("ScaleMode"), 0));
    PrintFooter = e.GetAttrInt(QStringLiteral("PrintFooter"), 0);
    PrintHeader = e.GetAttrInt(QStringLiteral("PrintHeader"), 0);
    // The reset at the top put the default page number and date texts in place. They are emptied
    // again, so a setup without a PageHeader or PageFooter element has a blank one.
    PageHeader.Reset();
    PageFooter.Reset();
    if (const TSAXElement* h = e.FindChild(QStringLiteral("PageHeader")))
        PageHeader.LoadFromXml(*h);
    if (const TSAXElement* f = e.FindChild(QStringLiteral("PageFooter")))
        PageFooter.LoadFromXml(*f);
}

uint8_t TQstPDFExportOptionsSecurity::Permissions() const
{
    // Only the six Allow flags go into the mask; Enabled, KeyLength and the passwords are not part
    // of it.
    return uint8_t((AllowPrint ? qpdfAllowPrint : 0) | (AllowContentCopy ? qpdfAllowCopy : 0) |
                   (AllowContentEdit ? qpdfAllowChange : 0) | (AllowComment ? qpdfAllowComment : 0) |
                   (AllowPrintHighResolution ? qpdfAllowPrintHighResolution : 0) |
                   (AllowDocumentAssemble ? qpdfAllowDocumentAssembly : 0));
}

void TQstPDFExportOptionsSecurity::SetPermissions(uint8_t bits)
{
    // All six flags are overwritten, so a bit missing from the mask revokes its permission; bits
    // outside the six are ignored. Any non-zero result converts to true, whatever the bit's
    // position.
    AllowPrint = bits & qpdfAllowPrint;
    AllowContentCopy = bits & qpdfAllowCopy;
    AllowContentEdit = bits & qpdfAllowChange;
    AllowComment = bits & qpdfAllowComment;
    AllowPrintHighResolution = bits & qpdfAllowPrintHighResolution;
    AllowDocumentAssemble = bits & qpdfAllowDocumentAssembly;
}

void TQstPDFExportOptions::LoadFromXml(const TSAXElement* element)
{
    Reset();
    if (!element)
        return;
    const TSAXElement& e = *element;
    OpenDocumentAfterExport = e.GetAttrBool(QStringLiteral("OpenDocumentAfterExport"), false);
    Author = e.GetChildText(QStringLiteral("Author"), QString());
    Subject = e.GetChildText(QStringLiteral("Subject"), QString());
    Keywords = e.GetChildText(QStringLiteral("Keywords"), QString());
    Creator = e.GetChildText(QStringLiteral("Creator"), QString());
    const TSAXElement* s = e.FindChild(QStringLiteral("Security"));
    // Without a Security element the security settings stay as Reset left them. With one, each
    // permission must be granted explicitly, as an absent attribute reads as false.
    if (!s)
        return;
    Security.Enabled = s->GetAttrBool(QStringLiteral("Enabled"), false);
    Security.KeyLength = s->GetAttrInt(QStringLiteral("KeyLength"), 0);
    Security.AllowPrint = s->GetAttrBool(QStringLiteral("AllowPrint"), false);
    Security.AllowContentEdit = s->GetAttrBool(QStringLiteral("AllowContentEdit"), false);
    Security.AllowContentCopy = s->GetAttrBool(QStringLiteral("AllowContentCopy"), false);
    Security.AllowComment = s->GetAttrBool(QStringLiteral("AllowComment"), false);
    Security.AllowDocumentAssemble = s->GetAttrBool(QStringLiteral("AllowDocumentAssemble"), false);
    Security.AllowPrintHighResolution = s->GetAttrBool(QStringLiteral("AllowPrintHighResolution"), false);
    Security.UserPassword = Password(*s, "UserPassword");
    Security.OwnerPassword = Password(*s, "OwnerPassword");
}
