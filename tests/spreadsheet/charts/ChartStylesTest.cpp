/*
 * Feeds small XML fragments to the chart's shape properties, fonts and picture fills, writes them
 * back and compares text and values. A fragment goes through Inner, which gives it namespaces,
 * then the parser, then an object bound to the fixture's chart; TChartXmlTestWriter turns that
 * object into text again. The chart reports through a sink into the fixture's log, which the
 * picture tests clear before they check it. Pictures take their bytes from PngBytes or from
 * literals, and reach the output through hooks on the chart or through a recording package double.
 */
#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartPictureWriter.h"
#include "spreadsheet/charts/ssChartStyles.h"

#include "ChartXmlTestWriter.h"
#include "spreadsheet/drawingml/ChartPatternVocabulary.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace {

class ChartStylesTest : public ::testing::Test {
protected:
    ChartStylesTest()
    {
        // gtest builds a new fixture for each test while the vocabulary is shared by the process,
        // hence the check before initializing it.
        if (!TChartPatternVocabulary::IsInitialized())
            TChartPatternVocabulary::Initialize();
        // Pins the screen resolution, so that the pixel sizes expected below do not depend on the
        // machine: 12 points give 12 x 96 / 72 = 16 pixels.
        SetScreenPixelsPerInch(96);
        // An entry is the level, a space and the text, so a message of level 1 starts with "1 ";
        // the picture fill test relies on that form.
        chart.SetLogSink([this](int level, const QString& text) { log << QString::number(level) + u' ' + text; });
    }

    // The first element of a fragment written with the "a" and "c" prefixes.
    static std::unique_ptr<TssColorXmlElement> Parse(const QString& fragment)
    {
        return TssColorXmlElement::Parse(Inner(fragment));
    }
    static QByteArray Inner(const QString& fragment)
    {
        // Reparse the fragment alone with its namespaces declared on itself.
        QString text = fragment;
        // The declarations go right after the element's name, which ends at the first space, slash
        // or closing bracket: "<c:spPr><a:noFill/>" is split at index 7, before its ">". The
        // fragment must therefore begin with its element, without an XML declaration or leading
        // blanks.
        const int end = int(text.indexOf(QRegularExpression(QStringLiteral("[ />]"))));
        text.insert(end, QStringLiteral(" xmlns:c=\"urn:c\" xmlns:a=\"urn:a\" xmlns:r=\"urn:r\""));
        return text.toUtf8();
    }
    // The prefix is set first because the writer starts without one, and the expected texts begin
    // with "c:spPr". Properties with nothing to write give an empty string.
    QString Write(TssShapeProperties& properties)
    {
        TChartXmlTestWriter writer;
        writer.SwitchPrefix(QStringLiteral("c"));
        properties.SaveToXml(writer);
        return writer.Text();
    }
    // The parsed element is a temporary that dies at the end of the load statement, so the
    // returned properties cannot lean on it afterwards. They are bound to the fixture's chart,
    // which outlives them.
    std::unique_ptr<TssShapeProperties> ReadSpPr(const QString& fragment)
    {
        auto properties = std::make_unique<TssShapeProperties>(&chart);
        properties->LoadFromXml(*Parse(fragment));
        return properties;
    }
    // Gives true when xmllint is not installed, so on such a machine the round trip rests on the
    // comparisons alone.
    static bool XmlLintClean(const QString& xml)
    {
        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        if (xmllint.isEmpty())
            return true;
        QProcess p;
        p.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("-")});
        // The fragment's prefixes are undeclared, so it is wrapped in a root that declares them
        // before xmllint sees it.
        p.write(ChartFragmentDocument(xml).toUtf8());
        // xmllint reads "-", its standard input, up to the end; without closing the channel it
        // would wait for more and the call would run into the timeout.
        p.closeWriteChannel();
        p.waitForFinished(10000);
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    TssChart chart;
    QStringList log;
};

// Each fragment read, written, read again and written again: the two
// readings are equal, the two writings byte-identical, and well-formed.
TEST_F(ChartStylesTest, ShapePropertiesRoundTrip)
{
    // Between them the fragments cover solid, empty, gradient (linear and path) and hatch fills,
    // and lines with and without a fill, with dashes, joins and arrow heads. The last one has a
    // line with a join but no fill, which leaves the fill pointers to be tested for null.
    const char* fragments[] = {
        R"(<c:spPr><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></c:spPr>)",
        R"(<c:spPr><a:noFill/><a:ln w="12700" cap="rnd"><a:solidFill><a:srgbClr val="00FF00"><a:alpha val="50000"/></a:srgbClr></a:solidFill><a:prstDash val="dashDot"/><a:miter lim="800000"/><a:headEnd type="arrow" len="lg"/><a:tailEnd type="oval" w="sm"/></a:ln></c:spPr>)",
        R"(<c:spPr><a:gradFill flip="x"><a:gsLst><a:gs pos="20000"><a:srgbClr val="0000FF"/></a:gs><a:gs pos="80000"><a:srgbClr val="FFFFFF"/></a:gs></a:gsLst><a:lin ang="5400000" scaled="1"/><a:tileRect l="1000" t="0" r="0" b="2000"/></a:gradFill></c:spPr>)",
        R"(<c:spPr><a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="000000"/></a:gs><a:gs pos="100000"><a:srgbClr val="FFFF00"/></a:gs></a:gsLst><a:path path="circle"><a:fillToRect l="50000" t="50000" r="50000" b="50000"/></a:path></a:gradFill></c:spPr>)",
        R"(<c:spPr><a:pattFill prst="dkDnDiag"><a:fgClr><a:srgbClr val="112233"/></a:fgClr><a:bgClr><a:srgbClr val="445566"/></a:bgClr></a:pattFill><a:ln cmpd="tri" algn="in"><a:noFill/><a:bevel/></a:ln></c:spPr>)",
        R"(<c:spPr><a:ln><a:round/></a:ln></c:spPr>)",
    };
    for (const char* fragment : fragments) {
        SCOPED_TRACE(fragment);
        auto first = ReadSpPr(QString::fromUtf8(fragment));
        // The first writing is compared with the second, not with the fragment: writing may add
        // what the fragment left out, as the "prstDash" of the edge case test shows.
        const QString written = Write(*first);
        auto second = ReadSpPr(written);
        const QString again = Write(*second);
        EXPECT_EQ(written, again);
        EXPECT_TRUE(XmlLintClean(written)) << written.toStdString();
        // Both readings must agree on whether there is a fill before the fills themselves are
        // compared, since a missing one is a null pointer.
        EXPECT_EQ(first->Fill() != nullptr, second->Fill() != nullptr);
        if (first->Fill())
            EXPECT_TRUE(first->Fill()->Equals(second->Fill()));
        if (first->LineFill())
            EXPECT_TRUE(first->LineFill()->Equals(second->LineFill()));
        if (first->Line())
            EXPECT_TRUE(first->Line()->Equals(second->Line()));
    }
}

TEST_F(ChartStylesTest, ReadingShapePropertiesEdgeCases)
{
    // Two fills: the first is kept.
    auto two = ReadSpPr(QStringLiteral(R"(<c:spPr><a:noFill/><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></c:spPr>)"));
    // The kind of a fill is its class, so a cast that succeeds tells which of the two elements was
    // taken.
    EXPECT_NE(dynamic_cast<TssNoFill*>(two->Fill()), nullptr);
    // A fill after "ln" is still taken; the line's first fill is its line fill.
    auto after = ReadSpPr(QStringLiteral(
        R"(<c:spPr><a:ln><a:noFill/><a:solidFill><a:srgbClr val="00FF00"/></a:solidFill></a:ln><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></c:spPr>)"));
    // A fatal check, because the next line casts without testing.
    ASSERT_NE(dynamic_cast<TssSolidFill*>(after->Fill()), nullptr);
    // The colour has no "alpha" child, so it reads as opaque: FF for alpha, then FF0000. Red also
    // shows that the green fill inside "ln" did not become the shape's.
    EXPECT_EQ(static_cast<TssSolidFill*>(after->Fill())->Color().GetARGB(), 0xFFFF0000u);
    EXPECT_NE(dynamic_cast<TssNoFill*>(after->LineFill()), nullptr);
    // "prstDash" "solid" is written for a line read without it.
    auto line = ReadSpPr(QStringLiteral(R"(<c:spPr><a:ln w="9525"/></c:spPr>)"));
    EXPECT_EQ(Write(*line), QStringLiteral(R"(<c:spPr><a:ln w="9525"><a:prstDash val="solid"/></a:ln></c:spPr>)"));
    // A line only by its fill writes the fill alone inside "ln"; nothing defaulted is written.
    auto defaulted = std::make_unique<TssShapeProperties>(&chart);
    // The arguments give a fill colour, no line colour and a width of 1.5 points. At 12700 units a
    // point the width becomes 1.5 x 12700 = 19050, and the missing line colour becomes an explicit
    // "no fill" for the line.
    defaulted->ApplyDefaults(RGBToColor(1, 2, 3), ssColorNone, 1.5f);
    // Defaults can be read through the getters below but leave no trace in the XML, so a file does
    // not gain elements it did not have.
    EXPECT_TRUE(Write(*defaulted).isEmpty());
    EXPECT_EQ(defaulted->Line()->Width(), 19050);
    EXPECT_NE(dynamic_cast<TssNoFill*>(defaulted->LineFill()), nullptr);
    // Unknown hatch and path names end the read with their messages.
    for (const auto& [fragment, message] :
         {std::pair{R"(<a:pattFill prst="nothing"/>)", "Invalid hatch style: nothing"},
          std::pair{R"(<a:gradFill><a:path path="star"/></a:gradFill>)", "Invalid path type: star"}}) {
        // A read that returns normally reaches ADD_FAILURE; the loop then goes on to the other
        // fragment.
        try {
            ReadFillElement(&chart, *Parse(QString::fromUtf8(fragment)));
            ADD_FAILURE() << fragment;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(message));
        }
    }
}

TEST_F(ChartStylesTest, FontsReadAndWriteTheirRunProperties)
{
    auto readFont = [](const char* txPr) {
        // The starting size is in hundredths of a point, as "sz" is: 1000 is 10 points. It is what
        // remains when the run properties name no size.
        auto font = std::make_unique<TssChartFont>(1000);
        font->LoadFromTxPr(*Parse(QString::fromUtf8(txPr)), nullptr);
        return font;
    };
    auto write = [](TssChartFont& font) {
        TChartXmlTestWriter writer;
        writer.SwitchPrefix(QStringLiteral("c"));
        font.SaveToTxPr(writer);
        return writer.Text();
    };
    auto underline = readFont(R"(<c:txPr><a:bodyPr rot="-5400000"/><a:p><a:pPr><a:defRPr sz="1200" b="1" u="sng" strike="sngStrike"><a:latin typeface="+mn-lt" charset="2" pitchFamily="34"/></a:defRPr></a:pPr></a:p></c:txPr>)");
    // The style is a set of flags, one each from "b", "u" and "strike".
    EXPECT_EQ(underline->Style(), FontBold | FontUnderline | FontStrikeOut);
    // "+mn-lt" is a reference to a theme font, not a font name; with a null second argument to the
    // load it comes out as Calibri. The name found is what gets written, so the reference itself
    // does not survive a round trip.
    EXPECT_EQ(underline->Typeface(), QStringLiteral("Calibri"));
    // Angles are in 60000ths of a degree: -5400000 / 60000 = -90.
    EXPECT_EQ(underline->Rotation(), -5400000);
    const QString written = write(*underline);
    EXPECT_EQ(written, QStringLiteral(R"(<c:txPr><a:bodyPr rot="-5400000"/><a:p><a:pPr><a:defRPr sz="1200" b="1" u="sng"><a:latin typeface="Calibri" charset="2" pitchFamily="34"/></a:defRPr></a:pPr></a:p></c:txPr>)"));
    // Struck-through text is written without "strike", which reads back as not struck.
    auto again = readFont(written.toUtf8().constData());
    // The strike flag is gone after one round trip, so the first font and this one differ; the
    // comparisons for a stable result start from this second reading.
    EXPECT_EQ(again->Style(), FontBold | FontUnderline);
    const QString second = write(*again);
    // This font was read from run properties without "strike", and unlike the first one it writes
    // the attribute out, as "noStrike".
    EXPECT_TRUE(second.contains(QStringLiteral("strike=\"noStrike\"")));
    auto third = readFont(second.toUtf8().constData());
    EXPECT_TRUE(again->Equals(third.get()));
    // From here on, reading and writing no longer change the text.
    EXPECT_EQ(write(*third), second);
    EXPECT_EQ(again->Charset(), 2);
    EXPECT_EQ(again->PitchFamily(), 34);
    // A "lang"-only run leaves the reset values; absurd sizes are bounded.
    auto lang = readFont(R"(<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr lang="fr-FR" sz="99"/></a:pPr></a:p></c:txPr>)");
    // The same fragment without "sz", to tell the reset size of 1000 from a size that was read and
    // bounded.
    auto langOnly = readFont(R"(<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr lang="fr-FR"/></a:pPr></a:p></c:txPr>)");
    // 99 is under one point and is raised to the minimum rather than refused.
    EXPECT_EQ(lang->Size(), MinFontSize);
    EXPECT_EQ(langOnly->Size(), 1000);
    auto huge = readFont(R"(<c:txPr><a:bodyPr rot="99999999"/><a:p><a:pPr><a:defRPr sz="2000000000"/></a:pPr></a:p></c:txPr>)");
    EXPECT_EQ(huge->Size(), MaxFontSize);
    // 99999999 / 60000 is about 1667 degrees. A rotation out of range is dropped, whereas a size
    // out of range is moved to its bound.
    EXPECT_FALSE(huge->HasRotation());
    // Pixel sizes: points x 96 / 72 x zoom.
    EXPECT_EQ(underline->CreateFont(1.0).pixelSize(), 16);
    EXPECT_EQ(underline->CreateFont(2.0).pixelSize(), 32);
    // The font for drawing keeps the strike, although SaveToTxPr did not write it.
    EXPECT_TRUE(underline->CreateFont(1.0).strikeOut());
}

// Stands in for a package: keeps the bytes and extensions it is given and hands out relationship
// ids.
class TPictureWriterDouble : public IssChartPictureWriter {
public:
    QString AddPicture(const QByteArray& picture, const QString& extension, const QImage& /*decoded*/) override
    {
        pictures.append(picture);
        extensions.append(extension);
        // Counted after the append, so the first picture gets "rId1", the id the package test
        // looks for.
        return QStringLiteral("rId%1").arg(pictures.size());
    }
    QList<QByteArray> pictures;
    QStringList extensions;
};

// Makes a PNG that carries its resolution. Dots per metre x 0.0254 gives dots per inch: the
// default 3780 is about 96, and 7559 about 192.
QByteArray PngBytes(int width, int height, int dotsPerMeter = 3780)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgba(200, 0, 0, 255));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage writes into a device that is already open, and the bytes end up in the array behind
    // the buffer.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(ChartStylesTest, PicturesAreDecodedInMemoryAndBounded)
{
    // No temporary file is involved: a temporary "folder" in which no file
    // can be made (it is a file itself) changes nothing.
    QTemporaryFile notAFolder;
    ASSERT_TRUE(notAFolder.open());
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(notAFolder.fileName()));
    TssBlipFill fill(&chart);
    fill.SetPicture(PngBytes(4, 3, 7559));
    // Put back before the checks, so that a failed one does not leave the variable pointing at a
    // file for the tests that follow.
    qputenv("TMPDIR", savedTmp);
    EXPECT_EQ(fill.Image().size(), QSize(4, 3));
    // Compared with a margin, as whole dots per metre cannot express 192 exactly: 7559 x 0.0254 =
    // 191.9986.
    EXPECT_NEAR(fill.DpiX(), 192, 0.1);
    // Four pixels at 192 dots per inch, shown on a screen of 96: 4 x 96 / 192 = 2.
    EXPECT_EQ(fill.GetScaledWidth(), 2);

    const struct {
        const char* what;
        QByteArray bytes;
        // Also foretells the log: a picture that decodes stays silent, and one that is refused
        // leaves a message.
        bool decoded;
        // Exactly 96 in each case, with no margin: a resolution of zero or of an absurd value is
        // replaced, and a refused picture reports the same default.
        double dpi;
    } cases[] = {
        {"zero resolution", QByteArray::fromHex("89504e470d0a1a0a0000000d494844520000000200000002080600000072b60d240000000970485973000000000000000001ea6516a40000001149444154789c63f8cfc0f01f8419600c0047ca07f967596eb70000000049454e44ae426082"), true, 96},
        {"absurd resolution", PngBytes(2, 2, 2000000000), true, 96},
        {"huge dimensions", QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200009c4000009c400806000000510c0e050000000949444154789c630000000100015eff7df90000000049454e44ae426082"), false, 96},
        {"not an image", QByteArray("just some text, not a picture"), false, 96},
        {"executable", QByteArray("MZ") + QByteArray(58, '\0') + QByteArray::fromHex("40000000") + QByteArray("PE") + QByteArray(2, '\0') + QByteArray(64, 'x'), false, 96},
    };
    for (const auto& c : cases) {
        // The log belongs to the fixture and would otherwise still hold the message of an earlier
        // case.
        log.clear();
        TssBlipFill picture(&chart);
        picture.SetPicture(c.bytes);
        EXPECT_EQ(!picture.Image().isNull(), c.decoded) << c.what;
        EXPECT_EQ(picture.DpiX(), c.dpi) << c.what;
        EXPECT_EQ(log.isEmpty(), c.decoded) << c.what;
    }
}

TEST_F(ChartStylesTest, PictureFillsWriteThroughTheHookOrThePackage)
{
    // The reader returns its result as the base class, so ownership is released and taken up again
    // as a picture fill. The cast is unchecked: pass "blipFill" fragments here and nothing else.
    auto read = [this](const char* fragment) {
        auto fill = ReadFillElement(&chart, *Parse(QString::fromUtf8(fragment)));
        return std::unique_ptr<TssBlipFill>(static_cast<TssBlipFill*>(fill.release()));
    };
    const QByteArray png = PngBytes(2, 2);
    // Answers one target and gives empty bytes for others. The array is captured by reference, so
    // it has to stay alive while fills are read.
    chart.SetArchivePictureHook([&png](const QString& target) { return target == QLatin1String("medias/p1.png") ? png : QByteArray(); });
    auto fill = read(R"(<a:blipFill><a:blip><a:qst target="medias/p1.png"/><a:alphaModFix amt="50000"/></a:blip><a:tile sx="50000" flip="xy"/></a:blipFill>)");
    ASSERT_FALSE(fill->Image().isNull());
    TssChartWriteContext context;
    // Captures the context by reference: assigning a new one further down changes the form in
    // which the same fill is written.
    auto write = [&fill, &context] {
        TChartXmlTestWriter writer;
        writer.WriteContext = context;
        writer.SwitchPrefix(QStringLiteral("a"));
        fill->SaveToXml(writer);
        return writer.Text();
    };
    // Without a naming hook nothing is called: "noFill", and a warning.
    log.clear();
    EXPECT_EQ(write(), QStringLiteral("<a:noFill/>"));
    EXPECT_EQ(log.size(), 1);
    EXPECT_TRUE(log.value(0).startsWith(QStringLiteral("1 ")));
    // The target written is the one this hook returns, p7, not the p1 the fill was read from.
    chart.SetPictureNamingHook([](const QByteArray&) { return QStringLiteral("medias/p7.png"); });
    EXPECT_EQ(write(), QStringLiteral(R"(<a:blipFill><a:blip><a:qst target="medias/p7.png"/><a:alphaModFix amt="50000"/></a:blip><a:tile flip="xy" sx="50000"/></a:blipFill>)"));
    // Into a package, through the writer's picture operation.
    TPictureWriterDouble package;
    // The fill now writes in package form and hands its bytes to the double, which the context
    // merely points to.
    context = {TssChartForm::Package, &package, nullptr};
    const QString xlsx = write();
    EXPECT_TRUE(xlsx.contains(QStringLiteral("r:embed=\"rId1\""))) << xlsx.toStdString();
    EXPECT_EQ(package.extensions, QStringList{QStringLiteral("png")});
    // The original bytes are passed on, not a picture encoded again from the decoded image.
    EXPECT_EQ(package.pictures.value(0), png);
    // Read back through the chart part's relationships.
    chart.SetPictureRelationships({{QStringLiteral("rId1"), QStringLiteral("../media/image1.png"), png}});
    auto back = read(R"(<a:blipFill><a:blip r:embed="rId1"/><a:stretch><a:fillRect/></a:stretch></a:blipFill>)");
    // The target is the relationship's path; "rId1" served only to find it.
    EXPECT_EQ(back->Target(), QStringLiteral("../media/image1.png"));
    EXPECT_TRUE(back->Stretch());
    EXPECT_FALSE(back->Image().isNull());
}

} // namespace
