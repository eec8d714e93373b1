// Until pictures, charts and comments have part writers, a sheet holding some
// is written without them, and the log says so once for that sheet.

#include "XlsxTestSupport.h"

#include "spreadsheet/model/objects/ssComment.h"
#include "spreadsheet/model/workbook/WorkbookFakes.h"

namespace {

// Writes a workbook of three sheets, one with two pictures, one plain and one with two comments,
// then checks the log, the package's parts and what a reader finds. The log must hold one line for
// each sheet that loses something, however many objects it has, and none for the plain one.
TEST(XlsxDrawingsSeam, SheetsWithDrawingsOrCommentsGoOutWithoutThemAndOneLogLineEach)
{
    UseFormulaEngine();
    RecordingHost host;
    TssWorkbook workbook(flEN, &host);
    TssSheet* pictured = workbook.AddSheet(QStringLiteral("Pictured"));
    TssSheet* plain = workbook.AddSheet(QStringLiteral("Plain"));
    TssSheet* commented = workbook.AddSheet(QStringLiteral("Commented"));
    for (TssSheet* sheet : {pictured, plain, commented})
        SetNumber(sheet, 1, 1, 1);
    for (int i = 0; i < 2; ++i)
        pictured->Pictures().push_back(std::make_shared<FakePicture>(pictured));
    TssComment comment;
    comment.Content = QByteArray("{\\rtf1 note}");
    for (int row = 1; row <= 2; ++row)
        commented->Cells().Comments().SetComment(1, row, workbook.CommentTable().Intern(comment));

    // Drops what was logged while the workbook was built, so that the lines counted below come
    // from the write.
    host.log.clear();
    const QByteArray bytes = WritePackageBytes(workbook);
    QStringList lines;
    for (const QString& line : host.log)
        if (line.contains(QLatin1String("not exported")))
            lines << line;
    // Stops the test here on another count, since both lines are then read by index; they come in
    // tab order.
    ASSERT_EQ(lines.size(), 2) << host.log.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("1 ")) && lines[0].contains(QLatin1String("\"Pictured\"")));
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("1 ")) && lines[1].contains(QLatin1String("\"Commented\"")));

    const TPackage package = ReadPackage(bytes);
    for (const QString& name : package.order) {
        EXPECT_FALSE(name.contains(QLatin1String("drawing")) || name.contains(QLatin1String("comments")) ||
                     name.contains(QLatin1String("media")))
            << name.toStdString();
        // The sheet's own text is searched too: an element left there would refer to a part the
        // package does not hold.
        if (name.startsWith(QLatin1String("xl/worksheets/sheet"))) {
            const QString text = package.Text(name);
            EXPECT_FALSE(text.contains(QLatin1String("<drawing")) || text.contains(QLatin1String("<legacyDrawing")))
                << name.toStdString();
        }
    }
    const QJsonObject read = CheckPackage(bytes);
    // A1 of the third sheet bears both a number and a comment, and the number must survive without
    // the comment.
    EXPECT_EQ(SheetRead(read, 2)["cells"].toObject()["A1"].toObject()["v"].toInt(), 1);
}

} // namespace
