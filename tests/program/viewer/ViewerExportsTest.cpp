// A questionnaire whose server stamp names the document with folders (going
// up, absolute, with the other separator) or with more bytes than a file
// name takes, opened as the desktop opens one, exported to PDF then to XLSX
// from the viewer's toolbar, each dialog answered as a user does (OK in the
// PDF options, Return in the save dialog): both save dialogs propose the
// document's name alone, fitted to what a file system takes, in the
// documents folder; the files land there and nowhere else, and the desktop
// is handed the PDF written there.

#include "ViewerRun.h"
#include "support/qst/QstxBuilder.h"

#include "forms/qstviewer/HxQstViewer.h"
#include "qst/gui/TfrmQstPDFExportDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QPushButton>

#include <ostream>

namespace {

const QString kHome = QStringLiteral("users/me/home");
const QString kDocuments = kHome + QStringLiteral("/Documents");
// 130 accented letters: 260 bytes, more than a file name takes.
const QString kLong = QStringLiteral("\u00E9").repeated(130);

struct TStamp {
    const char* what;
    // The stamp's document name; "<root>" stands for the test's own folder.
    QString documentName;
    // The names proposed, as the dialogs show them.
    QString pdf, xlsx;
};

void PrintTo(const TStamp& stamp, std::ostream* out) { *out << stamp.what; }

const TStamp kStamps[] = {
    {"up", QStringLiteral("../../../x.qstx"), QStringLiteral("x.pdf"), QStringLiteral("x.xlsx")},
    {"absolute", QStringLiteral("<root>/elsewhere/abs.qstx"), QStringLiteral("abs.pdf"), QStringLiteral("abs.xlsx")},
    {"backslashes", QStringLiteral("..\\..\\w.qstx"), QStringLiteral("w.pdf"), QStringLiteral("w.xlsx")},
    // Cut between letters to 255 bytes with the extension.
    {"long", kLong + QStringLiteral(".qstx"), QStringLiteral("\u00E9").repeated(125) + QStringLiteral(".pdf"),
     QStringLiteral("\u00E9").repeated(125) + QStringLiteral(".xlsx")},
};

QByteArray XmlText(QString text)
{
    return text.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).toUtf8();
}

QByteArray StampedQuestionnaire(const QString& documentName)
{
    QstxBuilder archive;
    archive.Parts["props.xml"] = R"(<props version="7" ppi="96" AllowExcelExport="1"/>)";
    archive.Parts["hxserverinfo.xml"] = R"(<hxserverinfo csntId="1A" qsntId="2B"><repo>Budget</repo><ConsoAddr/>)"
                                        R"(<sentaddress>someone@example.invalid</sentaddress><DocumentName>)"
                                        + XmlText(documentName)
                                        + R"(</DocumentName><URLPublication>http://127.0.0.1/</URLPublication>)"
                                          R"(</hxserverinfo>)";
    archive.Parts["sheets/sheet0.xml"] = R"(<sheet><view grid="1" headers="1" printable="1"/>)"
                                         R"(<rows><row r="1"><c c="1"><v t="3">Export</v></c></row></rows></sheet>)";
    return archive.Pack();
}

class ViewerExports : public ::testing::TestWithParam<TStamp>, protected TViewerRun {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("elsewhere")));
        UseRecordingLauncher(environment, kHome);
        noted = [this](QDialog& modal) {
            if (auto* options = dynamic_cast<TfrmQstPDFExportDialog*>(&modal)) {
                options->Buttons()->button(QDialogButtonBox::Ok)->click();
                return true;
            }
            return EnterSaveDialog(modal);
        };
    }
    // The PDF and XLSX files anywhere below the test's folder, as paths below it.
    QStringList Written() const
    {
        QStringList files;
        for (QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = QDir(root.path()).relativeFilePath(it.next());
            if (path.endsWith(QLatin1String(".pdf")) || path.endsWith(QLatin1String(".xlsx")))
                files << path;
        }
        files.sort();
        return files;
    }

    TEnvScope environment;
};

TEST_P(ViewerExports, TheDocumentsNameIsProposedAloneInTheDocumentsFolder)
{
    const TStamp& stamp = GetParam();
    QString documentName = stamp.documentName;
    documentName.replace(QStringLiteral("<root>"), root.path());
    EXPECT_TRUE(RunOn(QStringLiteral("stamped.qstx"), StampedQuestionnaire(documentName), [&](TfrmHxQstViewer& viewer) {
        viewer.resize(900, 600);
        QApplication::processEvents();
        ASSERT_EQ(dialogs, QStringList());
        ASSERT_TRUE(viewer.acFilePDFExport->isEnabled());
        ASSERT_TRUE(viewer.acExportToXLSX->isVisible());
        viewer.acFilePDFExport->trigger();
        viewer.acExportToXLSX->trigger();
    }));
    EXPECT_EQ(saves.join(u'\n').toStdString(),
              QStringList({kDocuments + u'|' + stamp.pdf, kDocuments + u'|' + stamp.xlsx}).join(u'\n').toStdString());
    EXPECT_EQ(Written().join(u'\n').toStdString(),
              QStringList({kDocuments + u'/' + stamp.pdf, kDocuments + u'/' + stamp.xlsx}).join(u'\n').toStdString());
    // The XLSX export tells what it wrote; nothing else showed.
    ASSERT_EQ(dialogs.size(), 1) << dialogs.join(u'\n').toStdString();
    EXPECT_TRUE(dialogs.front().contains(stamp.xlsx)) << dialogs.front().toStdString();
    EXPECT_EQ(GivenOnceThere(1).join(u'\n').toStdString(), root.filePath(kDocuments + u'/' + stamp.pdf).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Stamps, ViewerExports, ::testing::ValuesIn(kStamps),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
