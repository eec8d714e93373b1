/*
 * Checks how conditional formats are read from and written to worksheet XML, in the base form and
 * in the x14 extension form. Load parses one element into a new format of the sheet, Save writes
 * all formats of the sheet in one of the two forms, and LoadAll reads such a worksheet back. Rules
 * refer to styles by position in a shared list: reading takes a style from it and writing searches
 * it through the index object. Base formats must be loaded before the extension ones that complete
 * them.
 */
#include "MFCFixture.h"

#include "common/xml/SAXElement.h"
#include "common/xml/SimpleXMLWriter.h"
#include "common/xml/SimpleXmlReader.h"
#include "spreadsheet/drawingml/XLColorUtils.h"
#include "spreadsheet/drawingml/ssXLColor.h"

#include <QBuffer>

#include <array>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

namespace {

const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

class MFCXmlTest : public MFCFixture {
protected:
    // Reads `xml` (one conditionalFormatting element) into a new format of
    // the sheet; answers the error text, empty on success.
    QString Load(const QByteArray& xml, bool ext = false, TssMFC** out = nullptr)
    {
        auto format = std::make_unique<TssMFC>(sheet);
        QString error;
        bool ok = false;
        // QBuffer needs an array it can point to and modify, so the constant input is copied.
        QByteArray data = xml;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        // ok starts out false, so a document whose root never reaches this callback counts as
        // failed.
        TSimpleXmlReader reader([&](TSAXElement* root) { ok = format->LoadFromXml(*root, ext, error, dxfs); });
        reader.Parse(&buffer);
        // An extension element that only completed an existing rule leaves this format without
        // rules, and it is then dropped. In that case, as after an error, out is not written, so
        // callers set their pointer to null first.
        if (ok && (!ext || format->RuleCount() > 0)) {
            TssMFC* added = sheet->MFCTable().Add(std::move(format));
            if (out)
                *out = added;
        }
        // The question mark keeps a failure without a message apart from success, which is the
        // empty text.
        return ok ? QString() : (error.isEmpty() ? QStringLiteral("?") : error);
    }
    // The base and extension forms of every format of the sheet.
    QByteArray Save(bool ext)
    {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        TSimpleXMLWriter writer(&buffer, false);
        writer.StartElement(QStringLiteral("worksheet"));
        writer.AddAttribute(QStringLiteral("xmlns"), QString::fromLatin1(kMain));
        if (ext) {
            // The x14 prefix is declared on the root and then set as the writer's current prefix,
            // so the formats' elements come out as x14 ones. It is cleared again before worksheet,
            // which was opened without a prefix, is closed.
            writer.AddAttribute(QStringLiteral("xmlns:x14"),
                                QStringLiteral("http://schemas.microsoft.com/office/spreadsheetml/2009/9/main"));
            writer.SetPrefix(QStringLiteral("x14"));
        }
        for (int i = 0; i < sheet->MFCTable().Count(); ++i) {
            // SaveToXml reports here whether the format also needs the extension form. Save drops
            // the answer; a test that wants it calls SaveToXml directly.
            bool needs = false;
            if (ext)
                sheet->MFCTable().GetItem(i)->SaveToXmlExt(writer, &dxfIndex);
            else
                sheet->MFCTable().GetItem(i)->SaveToXml(writer, &dxfIndex, needs);
        }
        writer.SetPrefix(QString());
        writer.EndElement();
        EXPECT_TRUE(writer.Finish());
        return data;
    }
    // Every conditionalFormatting child of a written worksheet, read back.
    void LoadAll(const QByteArray& worksheet, bool ext)
    {
        QByteArray data = worksheet;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        // A failed ASSERT_TRUE leaves only this lambda: the remaining children are skipped, but
        // LoadAll and its caller carry on. The caller therefore checks the number of formats
        // itself.
        TSimpleXmlReader reader([&](TSAXElement* root) {
            for (int i = 0; i < root->GetChildCount(); ++i) {
                auto format = std::make_unique<TssMFC>(sheet);
                QString error;
                ASSERT_TRUE(format->LoadFromXml(*root->GetChild(i), ext, error, dxfs)) << error.toStdString();
                if (!ext || format->RuleCount() > 0)
                    sheet->MFCTable().Add(std::move(format));
            }
        });
        reader.Parse(&buffer);
    }
    // Answers the exit code of xmllint, 0 for well-formed XML. It parses the text without
    // validating it against a schema, and --noout keeps it from printing the document.
    int Lint(const QByteArray& xml)
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("sheet.xml")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
        // Closing flushes the text to disk before the other process opens the file.
        f.close();
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), f.fileName()});
        lint.waitForFinished(30000);
        return lint.exitCode();
    }

    // Gives the writer the dxfId for a style: the position of the first equal entry in the list,
    // or -1 if there is none.
    struct TDxfIndex : IssMFCDxfIndex {
        const std::vector<TssMFCStyle>* styles = nullptr;
        int IndexOf(const TssMFCStyle& style) const override
        {
            for (size_t i = 0; i < styles->size(); ++i)
                if ((*styles)[i].Equals(style))
                    return int(i);
            return -1;
        }
    };
    // The styles that dxfId refers to when reading: 0 is the red font, 1 the bold text on yellow.
    // Their order is part of the tests, since the XML names them by number.
    std::vector<TssMFCStyle> dxfs;
    TDxfIndex dxfIndex;

    void SetUp() override
    {
        TssMFCStyle red;
        red.SetFontColor(kRed);
        TssMFCStyle fill;
        fill.SetBackColor(kYellow);
        fill.SetBoldItalic(fsBold);
        dxfs = {red, fill};
        // The index looks into the same vector that loading uses, so an id that was read leads
        // back to an equal style on writing. It holds a pointer and no copy; both members live as
        // long as the fixture.
        dxfIndex.styles = &dxfs;
    }
};

TEST_F(MFCXmlTest, SqrefFormsAndBadInput)
{
    // An empty error means that the element must load, and only then is ranges compared.
    struct Case {
        const char* xml;
        const char* error; // empty: loads
        const char* ranges;
    };
    // The first two cases load: several ranges are separated by blanks, and "$C$2" comes back as
    // "C2" without its dollar signs. The others each break one thing: a sheet name or an
    // unreadable part in sqref, an unsupported or unknown rule type, a missing formula or child
    // element, a doubled child, two thresholds with one colour, or a formula that ends in an
    // operator. The messages are compared letter for letter, so changing a text in the reader
    // means changing it here.
    const Case cases[] = {
        {R"(<conditionalFormatting sqref="A1:B3 D5"><cfRule type="cellIs" operator="equal" priority="1"><formula>1</formula></cfRule></conditionalFormatting>)",
         "", "A1:B3 D5"},
        {R"(<conditionalFormatting sqref="$C$2"/>)", "", "C2"},
        {R"(<conditionalFormatting sqref="Sheet1!A1:B3"/>)", "XLSX error: invalid sqref, sheetName = Sheet1", ""},
        {R"(<conditionalFormatting sqref="A1 ##garbage"/>)",
         "Contidional formatting: field \"Applies to\" with value \"##garbage\" not supported.", ""},
        {R"(<conditionalFormatting sqref="A1"><cfRule type="top10" rank="3" priority="1"/></conditionalFormatting>)",
         "Conditional format rule of type top10 not supported", ""},
        {R"(<conditionalFormatting sqref="A1"><cfRule type="bogus" priority="1"/></conditionalFormatting>)",
         "Conditional format rule of type bogus not supported", ""},
        {R"(<conditionalFormatting sqref="A1"><cfRule type="expression" priority="1"/></conditionalFormatting>)",
         "Invalid XLSX, missing formula", ""},
        {R"(<conditionalFormatting sqref="A1"><cfRule type="colorScale" priority="1"/></conditionalFormatting>)",
         "colorScale: invalid XLSX file", ""},
        {R"(<conditionalFormatting sqref="A1"><cfRule type="dataBar" priority="1"/></conditionalFormatting>)",
         "dataBar: invalid XLSX file", ""},
        {R"(<conditionalFormatting sqref="A1"><cfRule type="iconSet" priority="1"><iconSet/><iconSet/></cfRule></conditionalFormatting>)",
         "Invalid file, only one child allowed for iconSet", ""},
        {R"(<conditionalFormatting sqref="A1"><cfRule type="colorScale" priority="1"><colorScale><cfvo type="min"/><cfvo type="max"/><color rgb="FFFF0000"/></colorScale></cfRule></conditionalFormatting>)",
         "Invalid colorScale: FColors.Count <> FItems.Count", ""},
        {R"(<conditionalFormatting sqref="A1"><cfRule type="iconSet" priority="1"><iconSet><cfvo type="num" val="A1*"/></iconSet></cfRule></conditionalFormatting>)",
         "Invalid formula: A1*", ""},
    };
    for (const Case& c : cases) {
        sheet->MFCTable().Clear();
        // Stays null when loading fails, which is what skips the range check below.
        TssMFC* format = nullptr;
        EXPECT_EQ(Load(c.xml, false, &format), QString::fromUtf8(c.error)) << c.xml;
        if (format)
            EXPECT_EQ(format->GetRangesText(QLatin1Char(' '), false), QString::fromLatin1(c.ranges)) << c.xml;
    }
}

TEST_F(MFCXmlTest, ThresholdTextsGiveNumbersOrFormulas)
{
    TssMFC* format = nullptr;
    ASSERT_EQ(Load(R"(<conditionalFormatting sqref="A1:A9"><cfRule type="iconSet" priority="-4">)"
                   R"(<iconSet iconSet="3Flags" reverse="1"><cfvo type="percent" val="50"/><cfvo type="num" val="A1*2" gte="0"/>)"
                   R"(<cfvo type="nonsense" val="7"/></iconSet></cfRule></conditionalFormatting>)",
                   false, &format),
              QString());
    auto* icons = static_cast<TssMFCRuleIconSet*>(format->GetRule(0));
    // The priority of -4 is not kept: it becomes the largest 32-bit number, which puts the rule
    // behind those with a usual priority.
    EXPECT_EQ(icons->Priority, std::numeric_limits<int32_t>::max());
    // The set's name is turned into a number; "3Flags" is 2, as it is for single custom icons too.
    EXPECT_EQ(icons->IconSet, 2);
    EXPECT_TRUE(icons->Reverse);
    ASSERT_EQ(icons->Thresholds.size(), 3u);
    EXPECT_EQ(icons->Threshold(0)->Number, 50);
    // "50" parses as a number, so it is stored as one and there is no formula.
    EXPECT_EQ(icons->Threshold(0)->Formula(), nullptr);
    // "A1*2" is no number and so becomes a formula. ValueText gives it back as it was written,
    // without a leading equals sign.
    EXPECT_NE(icons->Threshold(1)->Formula(), nullptr);
    EXPECT_FALSE(icons->Threshold(1)->Gte);
    EXPECT_EQ(icons->Threshold(1)->ValueText(), QStringLiteral("A1*2"));
    // An unknown kind keeps the icon-set default.
    EXPECT_EQ(icons->Threshold(2)->Kind, mvPercent);
}

// A tint moves a colour's luminance in HLS space, darker below 0 and lighter
// above: the theme colours of scales and bars written by spreadsheet programs
// come tinted, and read untinted they all showed their theme's full colour.
TEST_F(MFCXmlTest, TintsChangeTheLuminanceOfScaleAndBarColours)
{
    // The four colours cover a positive tint, a negative one, a tint of 0 on a theme colour and a
    // tint that is not a number. The data bar then takes the same theme colour with a fractional
    // tint.
    ASSERT_EQ(Load(R"(<conditionalFormatting sqref="A1:A4"><cfRule type="colorScale" priority="1"><colorScale>)"
                   R"(<cfvo type="min"/><cfvo type="percentile" val="50"/><cfvo type="percentile" val="75"/><cfvo type="max"/>)"
                   R"(<color rgb="FF000000" tint="0.5"/><color rgb="FFFFFFFF" tint="-0.25"/>)"
                   R"(<color theme="4" tint="0"/><color rgb="FF4080C0" tint="bad"/></colorScale></cfRule>)"
                   R"(<cfRule type="dataBar" priority="2"><dataBar><cfvo type="min"/><cfvo type="max"/>)"
                   R"(<color theme="4" tint="0.39997558519241921"/></dataBar></cfRule></conditionalFormatting>)"),
              QString());
    TssMFC* format = sheet->MFCTable().GetItem(0);
    const auto& colors = static_cast<TssMFCRuleColorScale*>(format->GetRule(0))->Colors;
    ASSERT_EQ(colors.size(), 4u);
    // Splits a colour into red, green and blue, red being the low byte.
    const auto channels = [](TssColor c) { return std::array<int, 3>{int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)}; };
    // Black has luminance 0, and a tint of 0.5 makes it 0 + (1 - 0) x 0.5 = 0.5, a grey of about
    // 128 in each channel.
    for (int channel : channels(colors[0]))
        EXPECT_NEAR(channel, 128, 1) << std::hex << colors[0];
    // White has luminance 1, and a tint of -0.25 multiplies it by 1 - 0.25 = 0.75, a grey of about
    // 191.
    for (int channel : channels(colors[1]))
        EXPECT_NEAR(channel, 191, 1) << std::hex << colors[1];
    const TssColor accent = tw.workbook.GetThemeColor(4)->GetColor();
    EXPECT_EQ(colors[2], accent);               // no change at 0
    // The XML value FF4080C0 loses its alpha byte and has its channels turned round, giving
    // 0xC08040.
    EXPECT_EQ(colors[3], TssColor(0xC08040));   // a tint that is no number changes nothing
    // The bar's accent with its luminance L made L + (1 - L) x 0.4, hue and saturation kept.
    double hue = 0, luminance = 0, saturation = 0;
    ColorToHLS(accent, hue, luminance, saturation);
    // HLSToColor takes saturation, luminance and hue, the reverse of the order in which ColorToHLS
    // fills them. A mix-up would still compile, as all three are doubles.
    const TssColor expected = HLSToColor(saturation, luminance * (1 - 0.39997558519241921) + 0.39997558519241921, hue);
    const TssColor bar = static_cast<TssMFCRuleDataBar*>(format->GetRule(1))->FillColor;
    EXPECT_EQ(bar, expected) << std::hex << bar << " " << expected;
    // Makes sure that the tint has a visible effect on this accent, so that the comparison above
    // cannot pass with an untinted colour.
    EXPECT_NE(bar, accent);
}

TEST_F(MFCXmlTest, ExtensionDataBarCompletesTheBaseOne)
{
    // The base rule carries the id {AB-1} in its own extLst. This id is the only link to the
    // extension rule loaded next, so the base element has to come first.
    ASSERT_EQ(Load(R"(<conditionalFormatting sqref="B1:B5"><cfRule type="dataBar" priority="3"><dataBar>)"
                   R"(<cfvo type="min"/><cfvo type="max"/><color rgb="FF638EC6"/></dataBar>)"
                   R"(<extLst><ext uri="{B025F937-C7B1-47D3-B67F-A62EFF666E3E}" xmlns:x14="urn:x14"><x14:id>{AB-1}</x14:id></ext></extLst>)"
                   R"(</cfRule></conditionalFormatting>)"),
              QString());
    // Read as an extension: the rule with the same id is looked up among the sheet's formats, and
    // its data bar takes over the lengths, axis, direction, colours and thresholds given here.
    ASSERT_EQ(Load(R"(<x14:conditionalFormatting xmlns:x14="urn:x14" xmlns:xm="urn:xm"><x14:cfRule type="dataBar" id="{AB-1}">)"
                   R"(<x14:dataBar minLength="-5" maxLength="150" axisPosition="middle" border="1" direction="rightToLeft">)"
                   R"(<x14:cfvo type="autoMin"/><x14:cfvo type="num"><xm:f>40</xm:f></x14:cfvo>)"
                   R"(<x14:fillColor rgb="FF00FF00"/><x14:borderColor rgb="FF0000FF"/><x14:negativeFillColor theme="5"/>)"
                   R"(<x14:axisColor rgb="FF000000"/></x14:dataBar></x14:cfRule><xm:sqref>B1:B5</xm:sqref></x14:conditionalFormatting>)",
                   true),
              QString());
    ASSERT_EQ(sheet->MFCTable().Count(), 1); // the extension format got no rule of its own
    auto* bar = static_cast<TssMFCRuleDataBar*>(sheet->MFCTable().GetItem(0)->GetRule(0));
    // Lengths are percentages and are held within 0 to 100: -5 becomes 0 and 150 becomes 100.
    EXPECT_EQ(bar->MinLength, 0);
    EXPECT_EQ(bar->MaxLength, 100);
    EXPECT_EQ(bar->AxisPosition, mbAxisMiddle);
    EXPECT_EQ(bar->Direction, mbDirRightToLeft);
    // The extension rule has no priority attribute, so the 3 of the base rule stays.
    EXPECT_EQ(bar->Priority, 3);
    EXPECT_EQ(bar->FillColor, 0xC68E63u); // no priority: the base colour stays
    // FF0000FF in the XML is blue, which is 0xFF0000 with red in the low byte.
    EXPECT_EQ(bar->BorderColor, 0xFF0000u);
    EXPECT_EQ(bar->NegativeFillColor, tw.workbook.GetThemeColor(5)->GetColor());
    EXPECT_EQ(bar->AxisColor, 0u);
    // The extension thresholds replace the base ones: min becomes autoMin, and max becomes the
    // number 40, read from the xm:f child instead of a val attribute.
    EXPECT_EQ(bar->Low().Kind, mvAutoMin);
    EXPECT_EQ(bar->High().Number, 40);

    // Written in both forms under the same id, and the files are well formed.
    const QByteArray base = Save(false), ext = Save(true);
    EXPECT_TRUE(base.contains("<x14:id>{AB-1}</x14:id>")) << base.constData();
    EXPECT_TRUE(ext.contains("id=\"{AB-1}\"")) << ext.constData();
    EXPECT_TRUE(ext.contains("axisPosition=\"middle\"")) << ext.constData();
    EXPECT_EQ(Lint(base), 0) << base.constData();
    EXPECT_EQ(Lint(ext), 0) << ext.constData();
}

TEST_F(MFCXmlTest, CustomIconsAndExtensionOnlyFormats)
{
    // This rule has no base rule to complete and brings a priority of its own, so the format is
    // kept as a format of the sheet.
    ASSERT_EQ(Load(R"(<x14:conditionalFormatting xmlns:x14="urn:x14" xmlns:xm="urn:xm"><x14:cfRule type="iconSet" priority="2">)"
                   R"(<x14:iconSet custom="1"><x14:cfvo type="percent"><xm:f>0</xm:f></x14:cfvo>)"
                   R"(<x14:cfvo type="percent"><xm:f>50</xm:f></x14:cfvo>)"
                   R"(<x14:cfIcon iconSet="NoIcons" iconId="0"/><x14:cfIcon iconSet="3Flags" iconId="1"/>)"
                   R"(<x14:cfIcon iconSet="5Boxes" iconId="4"/></x14:iconSet></x14:cfRule>)"
                   R"(<xm:sqref>C1:C4</xm:sqref></x14:conditionalFormatting>)",
                   true),
              QString());
    ASSERT_EQ(sheet->MFCTable().Count(), 1);
    TssMFC* format = sheet->MFCTable().GetItem(0);
    auto* icons = static_cast<TssMFCRuleIconSet*>(format->GetRule(0));
    EXPECT_TRUE(icons->Custom);
    EXPECT_TRUE(icons->Extension);
    // "NoIcons" is held as icon id -1, meaning that the threshold shows no icon.
    EXPECT_EQ(icons->Threshold(0)->CustomIconId, -1);
    // The set "3Flags" is 2 and its icon 1 is kept next to it, so each threshold can take its icon
    // from a different set.
    EXPECT_EQ(icons->Threshold(1)->CustomIconSet, 2);
    EXPECT_EQ(icons->Threshold(1)->CustomIconId, 1);

    const QByteArray base = Save(false);
    // The base form has no way to hold custom icons, so the format is left out of it completely
    // instead of being written in part.
    EXPECT_FALSE(base.contains("conditionalFormatting")) << base.constData();
    // SaveToXml is called directly, because Save throws away the flag checked here. The text
    // itself goes to a buffer that is not looked at.
    QByteArray unused;
    QBuffer sink(&unused);
    sink.open(QIODevice::WriteOnly);
    TSimpleXMLWriter writer(&sink, false);
    bool needs = false;
    format->SaveToXml(writer, &dxfIndex, needs);
    EXPECT_TRUE(needs);
    const QByteArray ext = Save(true);
    // The -1 is turned back into the name NoIcons with id 0, the same form in which it was read.
    EXPECT_TRUE(ext.contains("<x14:cfIcon iconSet=\"NoIcons\" iconId=\"0\"/>")) << ext.constData();
    EXPECT_TRUE(ext.contains("<xm:sqref>C1:C4</xm:sqref>")) << ext.constData();
    EXPECT_EQ(Lint(ext), 0) << ext.constData();
}

TEST_F(MFCXmlTest, ReadWriteReadKeepsTheFormats)
{
    // One format for each kind of base rule, the first holding both a cellIs and an expression
    // rule. Among them they use two ranges, both style ids, stopIfTrue, hidden values, gte="0" and
    // thresholds given as numbers and as formulas.
    const QByteArray sources[] = {
        R"(<conditionalFormatting sqref="A1:B3 D5"><cfRule type="cellIs" dxfId="1" priority="1" stopIfTrue="1" operator="between"><formula>1</formula><formula>$E$1*2</formula></cfRule>)"
        R"(<cfRule type="expression" dxfId="0" priority="2"><formula>MOD(ROW(),2)=0</formula></cfRule></conditionalFormatting>)",
        R"(<conditionalFormatting sqref="E1:E9"><cfRule type="colorScale" priority="3"><colorScale><cfvo type="min"/><cfvo type="percentile" val="50"/><cfvo type="max"/>)"
        R"(<color rgb="FFF8696B"/><color rgb="FFFFEB84"/><color rgb="FF63BE7B"/></colorScale></cfRule></conditionalFormatting>)",
        R"(<conditionalFormatting sqref="F1:F9"><cfRule type="iconSet" priority="4"><iconSet iconSet="4Rating" showValue="0"><cfvo type="percent" val="0"/>)"
        R"(<cfvo type="percent" val="25"/><cfvo type="formula" val="$A$1+1"/><cfvo type="num" val="75" gte="0"/></iconSet></cfRule></conditionalFormatting>)",
        R"(<conditionalFormatting sqref="G1:G9"><cfRule type="dataBar" priority="5"><dataBar showValue="0"><cfvo type="num" val="-5"/><cfvo type="percent" val="90"/><color rgb="FF00FF00"/></dataBar></cfRule></conditionalFormatting>)",
    };
    for (const QByteArray& xml : sources)
        ASSERT_EQ(Load(xml), QString()) << xml.constData();
    // The first output is the yardstick, not the source text: attribute order and defaults may
    // differ from the source, but reading the output and writing it again must give the same
    // bytes.
    const QByteArray first = Save(false);
    EXPECT_EQ(Lint(first), 0) << first.constData();
    // Without this the formats read back would join the four already there and the count would be
    // 8.
    sheet->MFCTable().Clear();
    LoadAll(first, false);
    ASSERT_EQ(sheet->MFCTable().Count(), 4);
    const QByteArray second = Save(false);
    EXPECT_EQ(second, first);
    auto* classic = static_cast<TssMFCRuleClassic*>(sheet->MFCTable().GetItem(0)->GetRule(0));
    // dxfId 1 must lead to the second style again after passing through the index on writing and
    // the list on reading.
    EXPECT_TRUE(classic->Style.Equals(dxfs[1]));
    EXPECT_TRUE(classic->GetStopIfTrue());
    EXPECT_TRUE(first.contains("<formula>$E$1*2</formula>")) << first.constData();
}

TEST_F(MFCXmlTest, ManyRangesAndColoursStayBounded)
{
    // Ten thousand single cells, A1 to A10000, each followed by a blank; the last blank must not
    // count as another range.
    QByteArray sqref;
    for (int i = 1; i <= 10000; ++i)
        sqref += "A" + QByteArray::number(i) + ' ';
    TssMFC* format = nullptr;
    ASSERT_EQ(Load("<conditionalFormatting sqref=\"" + sqref + "\"><cfRule type=\"colorScale\" priority=\"1\"><colorScale>"
                   "<cfvo type=\"min\"/><cfvo type=\"max\"/><color theme=\"99\"/><color indexed=\"10\"/></colorScale></cfRule>"
                   "</conditionalFormatting>",
                   false, &format),
              QString());
    // Neighbouring cells are not joined on loading: each entry of sqref stays a range of its own.
    EXPECT_EQ(format->Ranges().Count(), 10000);
    auto* scale = static_cast<TssMFCRuleColorScale*>(format->GetRule(0));
    EXPECT_EQ(scale->Colors[0], ssAutoColor); // a theme index beyond the theme: automatic
    EXPECT_EQ(scale->Colors[1], 0x0000FFu);   // legacy palette: red
    sheet->MFCTable().RebuildRuleStorage();
    // The storage holds one entry for each range, so its size grows with the number of ranges and
    // no faster, even though all of them touch.
    EXPECT_EQ(sheet->Cells().MFCRules().GetCount(), 10000);
}

} // namespace
