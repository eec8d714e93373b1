/*
 * Builds a complete questionnaire archive in memory, without reading a file. File() packs the
 * token text from Text() together with two drawn pictures and the chart markup, and each call
 * builds everything afresh, with no shared state. The parts refer to one another by id, page name
 * and cell address, so a change to one of these in one function has to be followed in the others.
 */
#pragma once
// A whole older questionnaire for the tool and the tests: two grids (the
// second in a multi-tab group), every component keyword, a picture, a chart
// filled with a picture of the resources, and a pattern with a key.

#include "support/qst/QstV2Builder.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace QstV2Fixture {

inline QByteArray Png(int width, int height, QColor colour)
{
    // A new QImage holds uninitialised pixels, so the fill that follows has to cover it before
    // anything is drawn.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    // The adjustment takes 5 off each side length: a 60 by 36 picture gets an ellipse in a 55 by
    // 31 rectangle starting at 2,2. The one-pixel outline reaches one pixel further right and
    // down, which leaves an even margin of two pixels.
    painter.drawEllipse(image.rect().adjusted(2, 2, -3, -3));
    // Painting has to be finished before the image is encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return bytes;
}

// Answers by region, in column B of rows 2 to 4 of the first grid, under a
// light picture fill.
inline QByteArray Chart()
{
    // The formulas name the page "Questions" and rows 2 to 4, which Text() fills with regions in
    // column A and numbers in column B. The fill's Id 21 is the hexadecimal id of the small
    // picture that File() adds as 0x21. Each axis names the other in crossAx, and the series lists
    // both ids, so the axis ids have to change together.
    return "<chartSpace><qst><position editAs=\"twoCell\" pos=\"5,2\" l=\"0\" t=\"0\" w=\"3048000\" h=\"1905000\"/>"
           "</qst><chart><title><tx><rich><p><r><t>Answers by region</t></r></p></rich></tx></title>"
           "<plotArea><barChart><barDir val=\"col\"/><ser><idx val=\"0\"/><order val=\"0\"/>"
           "<cat><strRef><f>Questions!$A$2:$A$4</f></strRef></cat>"
           "<val><numRef><f>Questions!$B$2:$B$4</f></numRef></val></ser><axId val=\"1\"/><axId val=\"2\"/>"
           "</barChart><catAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"b\"/><crossAx val=\"2\"/></catAx>"
           "<valAx><axId val=\"2\"/><delete val=\"0\"/><axPos val=\"l\"/><crossAx val=\"1\"/></valAx></plotArea>"
           "</chart><spPr><blipFill><blip><qst ext=\".png\" Id=\"21\"/><alphaModFix amt=\"30000\"/></blip><stretch/>"
           "</blipFill></spPr></chartSpace>";
}

// Writes the sections in order: header, shared tables, the two grids, then a second TABLES section
// for the pattern. Page numbers and names in PAGES are repeated by the Grid() calls, and the link
// component names the page "Second", so renaming a page means changing all of these.
inline QstText Text()
{
    QstText t;
    t.Section(QStringLiteral("HEADER")).Property(QStringLiteral("QSTVERSION"), QStringLiteral("2.9"))
        .Property(QStringLiteral("PPI"), QStringLiteral("96")).Property(QStringLiteral("CURRENTID"), QStringLiteral("200"))
        .EndSection();
    t.Section(QStringLiteral("TABLES")).Table(QStringLiteral("PAGES")).Page(1, QStringLiteral("Questions"))
        .Page(2, QStringLiteral("Second")).EndTable();
    t.Table(QStringLiteral("MULTITABGROUPS")).Key(QStringLiteral("MULTITABGROUP")).Token(2, "90").Token(4, "2")
        .Token(10, "Towns").EndTable();
    t.Table(QStringLiteral("ITEMS")).Key(QStringLiteral("ITEM")).Token(11, "Yes").Token(11, "No").Token(11, "Maybe")
        .EndTable();
    t.Table(QStringLiteral("PARSEDITEMS")).Key(QStringLiteral("BEGINPARSEDLIST"))
        .Key(QStringLiteral("PARSEDITEM")).Token(105, "3FF0000000000000")
        .Key(QStringLiteral("PARSEDITEM")).Token(105, "4000000000000000")
        .Key(QStringLiteral("ENDPARSEDLIST")).EndTable().EndSection();

    t.Section(QStringLiteral("QUESTIONS")).Grid(0x10, 1, QStringLiteral("Questions"));
    t.Token(71, "0,150").Token(71, "1,170").Token(71, "2,40").Token(79, "22").Token(80, "1,12,2,12");
    // The id 20 and the .png extension match the larger picture, which File() stores under 0x20.
    t.Token(90, "").Token(3, "20").Token(37, ".png").Token(15, "oneCell").Token(20, "4,11")
        .Token(47, "0,0,952500,571500");
    const char* regions[] = {"North", "South", "East"};
    // Token 6 moves to a cell given as column,row counted from 1, and the next token gives its
    // content. For i = 0 this writes "North" to 1,2 (A2) and its number to 2,2 (B2). The total in
    // B5 sums B2:B4, so adding a region means changing that formula and the ranges in Chart().
    for (int i = 0; i < 3; ++i) {
        t.Token(6, QStringLiteral("1,%1").arg(i + 2)).Token(104, QString::fromLatin1(regions[i]));
        t.Token(6, QStringLiteral("2,%1").arg(i + 2)).Token(105, i == 0 ? "4024000000000000" : i == 1 ? "4034000000000000"
                                                                                                       : "402E000000000000");
    }
    t.Token(6, "1,1").Token(104, "Region");
    t.Token(6, "2,1").Token(104, "Answers");
    t.Token(6, "1,5").Token(104, "Total");
    t.Token(6, "2,5").Token(102, "SUM(B2:B4)");
    t.Token(6, "1,12").Token(104, "A merged title over two columns");
    const struct {
        const char* keyword;
        const char* label;
    } kinds[] = {{"EDIT", "Edit"},       {"COMBO", "Combo"},          {"CHECKBOX", "Check box"},
                 {"CTRL", "Control"},    {"RADIOGROUP", "Radio group"}, {"RADIOGROUPH", "Across"},
                 {"RADIOGROUPV", "Down"}, {"DATE", "Date"},           {"TIME", "Time"},
                 {"PJASC", "Attachment"}, {"PJDESC", "Given file"},   {"HYPERLINK", "Link"}};
    // The labels go down column A from row 14, one for each entry of kinds, so the twelve entries
    // end at row 25.
    int row = 14;
    for (const auto& kind : kinds)
        t.Token(6, QStringLiteral("1,%1").arg(row++)).Token(104, QString::fromLatin1(kind.label));
    // Token 166 counts column and row from 0, unlike token 6. Starting at 13 therefore puts each
    // component in column B beside its label: the EDIT at 1,13 is cell B14, next to the label in
    // A14.
    row = 13;
    // Ids are written in hexadecimal and run from 100 to 10b here, below the 150, 151 and 160 used
    // for the second grid. More than 80 kinds would run into those.
    int id = 0x100;
    for (const auto& kind : kinds) {
        t.Token(8, QString::fromLatin1(kind.keyword)).Token(166, QStringLiteral("1,%1").arg(row++))
            .Token(2, QString::number(id++, 16)).Token(25, QString::fromLatin1(kind.label).remove(u' '));
        // Adds the extra tokens that a kind needs. DATE, TIME and PJDESC match no branch and keep
        // only the common ones, while the three radio group keywords share a branch and differ in
        // one token number, 45 for RADIOGROUPV and 27 for the others.
        const QString keyword = QString::fromLatin1(kind.keyword);
        if (keyword == QLatin1String("EDIT"))
            t.Token(28, "1").Token(26, "1");
        else if (keyword == QLatin1String("COMBO"))
            t.Token(44, "0").Token(27, "0");
        else if (keyword == QLatin1String("CHECKBOX"))
            t.Token(10, "I agree");
        else if (keyword == QLatin1String("CTRL"))
            t.Token(17, "1");
        else if (keyword.startsWith(QLatin1String("RADIOGROUP")))
            t.Token(12, "2").Token(keyword == QLatin1String("RADIOGROUPV") ? 45 : 27, "0");
        else if (keyword == QLatin1String("PJASC"))
            t.Token(10, "*.pdf").Token(16, "4014000000000000");
        else if (keyword == QLatin1String("HYPERLINK"))
            t.Token(10, "qstp://Second");
    }

    t.Grid(0x20, 2, QStringLiteral("Second")).Token(62, "0").Token(71, "0,120").Token(71, "1,120");
    t.Token(6, "1,1").Token(104, "Item").Token(6, "2,1").Token(104, "Amount");
    // C2 doubles B2, the cell of the Amount component placed below at 1,1 counted from 0.
    t.Token(6, "3,2").Token(102, "B2*2");
    t.Token(8, "EDIT").Token(166, "0,1").Token(2, "150").Token(25, "Item");
    t.Token(8, "EDIT").Token(166, "1,1").Token(2, "151").Token(25, "Amount").Token(28, "2");
    t.EndSection();

    // The pattern of the second grid, keyed by its item.
    t.Section(QStringLiteral("TABLES")).Table(QStringLiteral("TRANSPDEFS")).EndTable();
    // The 150 in token 900 is the id of the Item component in the second grid, so the two have to
    // stay equal.
    t.Table(QStringLiteral("PATTERNBUILDERS")).Key(QStringLiteral("PATTERNBUILDER")).Token(2, "160")
        .Token(10, "Lines").Token(13, "20").Token(14, "1").Token(17, "1").Token(41, "1,2,3,2").Token(42, "1,2,3,2")
        .Token(900, "150").Token(407, "").Token(104, "Each item once").EndTable().EndSection();
    return t;
}

// The resource ids must agree with the references in the text and the chart: 0x20 is the picture
// on the first grid and 0x21 the chart's fill.
inline QByteArray File()
{
    QstBuilder b;
    b.Text(Text().Bytes());
    b.Ressources(QstBuilder::Ressource(0x20, Png(60, 36, QColor(40, 110, 170))) + QstBuilder::Ressource(0x22, Chart())
                 + QstBuilder::Ressource(0x21, Png(16, 16, QColor(250, 235, 200))));
    return b.Pack();
}

} // namespace QstV2Fixture
