// Conditional formats as another spreadsheet program writes them: a small
// document converted to XLSX by LibreOffice at test time, its worksheet's
// conditionalFormatting elements read back.

#include "MFCFixture.h"

#include "common/xml/SAXElement.h"
#include "common/xml/SimpleXmlReader.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

class MFCLibreOfficeTest : public MFCFixture {
protected:
    // The worksheet part of the converted document; empty when LibreOffice
    // is not there.
    QByteArray ConvertedSheet()
    {
        // No soffice on the search path gives an empty result, which the test turns into a skip.
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty() || !dir.isValid())
            return {};
        const QString fods = dir.filePath(QStringLiteral("formats.fods"));
        // The document is copied into the temporary directory, which also receives the profile and
        // the converted file, so the test data directory stays untouched.
        QFile::copy(QStringLiteral(HX_TEST_DATA_DIR "/libreoffice/formats.fods"), fods);
        QProcess convert;
        convert.setWorkingDirectory(dir.path());
        // A throw-away profile: nothing of the user's is read or changed.
        convert.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                                QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                                QStringLiteral("--outdir"), dir.path(), fods});
        if (!convert.waitForFinished(240000))
            return {};
        QProcess unzip;
        // With -p, unzip sends the part to standard output instead of extracting it. If the
        // conversion left no formats.xlsx, that output is empty and the test skips as well.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), dir.filePath(QStringLiteral("formats.xlsx")),
                                              QStringLiteral("xl/worksheets/sheet1.xml")});
        unzip.waitForFinished(30000);
        return unzip.readAllStandardOutput();
    }
    void Load(TSAXElement& element, bool ext)
    {
        auto format = std::make_unique<TssMFC>(sheet);
        QString error;
        EXPECT_TRUE(format->LoadFromXml(element, ext, error, dxfs)) << error.toStdString();
        // A base format is added even without rules. An extension format that only completes an
        // existing rule ends up with no rule of its own and is dropped, so the table keeps one
        // format per column.
        if (!ext || format->RuleCount() > 0)
            sheet->MFCTable().Add(std::move(format));
    }
    QTemporaryDir dir;
    // Two default styles, so that rules with dxfId 0 or 1 have an entry to refer to.
    std::vector<TssMFCStyle> dxfs = std::vector<TssMFCStyle>(2);
};

TEST_F(MFCLibreOfficeTest, WrittenFormatsLoadWithTheirRules)
{
    QByteArray xml = ConvertedSheet();
    if (xml.isEmpty())
        GTEST_SKIP() << "LibreOffice could not convert the document";
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    // The callback gets the worksheet element. Base formats are loaded first because an extension
    // data bar needs its base rule in the table already to be able to complete it.
    TSimpleXmlReader reader([&](TSAXElement* root) {
        for (int i = 0; i < root->GetChildCount(); ++i)
            if (root->GetChild(i)->LocalName() == QLatin1String("conditionalFormatting"))
                Load(*root->GetChild(i), false);
        // Then the extension block, which completes the data bars.
        if (TSAXElement* list = root->FindChild(QStringLiteral("extLst")))
            for (int i = 0; i < list->GetChildCount(); ++i)
                if (TSAXElement* all = list->GetChild(i)->FindChild(QStringLiteral("conditionalFormattings")))
                    for (int k = 0; k < all->GetChildCount(); ++k)
                        Load(*all->GetChild(k), true);
    });
    reader.Parse(&buffer);

    // The expected kinds for columns A to F, in the order in which the formats are read.
    const TssMFCRuleKind kinds[] = {TssMFCRuleKind::Classic, TssMFCRuleKind::Classic, TssMFCRuleKind::ColorScale,
                                    TssMFCRuleKind::ColorScale, TssMFCRuleKind::DataBar, TssMFCRuleKind::IconSet};
    // A seventh entry would mean that an extension format was added beside the bar it belongs to.
    // The assertion also stops the test before the loop indexes missing entries.
    ASSERT_EQ(sheet->MFCTable().Count(), 6);
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(sheet->MFCTable().GetItem(i)->RuleCount(), 1) << i;
        EXPECT_EQ(sheet->MFCTable().GetItem(i)->GetRule(0)->Kind(), kinds[i]) << i;
        // For i = 2 this gives "C", so the expected range is "C1:C3".
        const QString column(QChar(u'A' + i));
        EXPECT_EQ(sheet->MFCTable().GetItem(i)->GetRangesText(QLatin1Char(' '), false), column + "1:" + column + "3");
    }
    auto* cellIs = static_cast<TssMFCRuleClassic*>(sheet->MFCTable().GetItem(0)->GetRule(0));
    EXPECT_EQ(cellIs->Condition().Operator(), coGreater);
    EXPECT_EQ(static_cast<TssMFCRuleColorScale*>(sheet->MFCTable().GetItem(3)->GetRule(0))->Colors,
              (std::vector<TssColor>{0x0000FF, 0x00FFFF, 0x00FF00}));
    auto* bar = static_cast<TssMFCRuleDataBar*>(sheet->MFCTable().GetItem(4)->GetRule(0));
    EXPECT_FALSE(bar->ExtensionId.isEmpty());
    EXPECT_EQ(bar->MinLength, 0);
    EXPECT_EQ(bar->MaxLength, 100);
    EXPECT_EQ(bar->Low().Kind, mvAutoMin);
    EXPECT_EQ(bar->NegativeFillColor, 0x0000FFu);
    // The blue byte comes first in the number: 0x99602A is the colour written 2A6099 in XML.
    EXPECT_EQ(bar->FillColor, 0x99602Au);
    auto* icons = static_cast<TssMFCRuleIconSet*>(sheet->MFCTable().GetItem(5)->GetRule(0));
    EXPECT_EQ(icons->IconSet, 0);
    EXPECT_EQ(icons->Thresholds.size(), 3u);

    // The document's values are 1, 5 and 9 in every column.
    for (int col = 1; col <= 6; ++col)
        for (int row = 1; row <= 3; ++row)
            SetNumber(sheet, col, row, row * 4 - 3);
    // Evaluate looks rules up by cell, so the storage is rebuilt from the loaded formats first.
    sheet->MFCTable().RebuildRuleStorage();
    EXPECT_EQ(Evaluate(1, 3).StyleRec, Evaluate(1, 2).StyleRec); // both above 3
    // C1 holds 1, the lowest of the three values, and gets the low end of its scale, red.
    EXPECT_EQ(Evaluate(3, 1).StyleRec->BackgroundColor, 0x0000FFu);
    // D2 holds 5, halfway between 1 and 9, and so gets exactly the middle colour of red, yellow
    // and green.
    EXPECT_EQ(Evaluate(4, 2).StyleRec->BackgroundColor, 0x00FFFFu);
    // Icon indexes run from the top here: the highest value, 9, gets 0 and the lowest, 1, gets 2.
    EXPECT_EQ(Evaluate(6, 3).IconIndex, 0);
    EXPECT_EQ(Evaluate(6, 1).IconIndex, 2);
}

} // namespace
