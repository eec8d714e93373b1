// A copy through the system clipboard: read back in the process, and, on an X
// display with xclip, by another program.

#include "support/spreadsheet/TestWorkbook.h"

#include "common/base/Rect.h"
#include "spreadsheet/clipboard/ssClipboardManager.h"
#include "spreadsheet/clipboard/ssClipboardService.h"
#include "spreadsheet/clipboard/ssClipboardStream.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(SystemClipboard, CopiedRangeIsReadBack)
{
    // QGuiApplication keeps a reference to argc and to the argv data, which must outlive it;
    // static storage ensures that.
    static int argc = 1;
    static char name[] = "spreadsheet_clipboard_system_tests";
    static char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    TestWorkbook book;
    TssSheet* sheet = book.AddSheet(QStringLiteral("S"));
    SetNumber(sheet, 1, 1, 1);
    SetNumber(sheet, 2, 1, 2);
    sheet->Cells().Values().SetValue(1, 2, TssValue::CreateString(QStringLiteral("a;b")));
    sheet->Selection().Clear();
    sheet->Selection().Add(MakeRect(0, 0, 1, 1));
    TssClipboardManager manager(&book.workbook);
    ASSERT_TRUE(manager.CopyToClipboard(*sheet));

    // Both formats of one copy are compared with the writers' direct output for the same
    // rectangle, so a format dropped or altered on the way shows up.
    EXPECT_EQ(ClipboardService().Text(), SelectionToText(*sheet, MakeRect(0, 0, 1, 1)));
    EXPECT_EQ(ClipboardService().Data(ssClipboardMimeType), WriteClipboardStream(*sheet, MakeRect(0, 0, 1, 1)));

    // The skip returns from the test here, after the in-process checks have already counted.
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "no X display: another program cannot read the clipboard";
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    ASSERT_FALSE(xclip.isEmpty()) << "xclip is part of the set-up";
    // xclip asks this process for the text: the event loop must run meanwhile.
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // The timer bounds the wait to ten seconds. A program still running then fails the state check
    // below; one that never started emits no finished signal, and its empty output fails the
    // comparison.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    process.start(xclip, {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    loop.exec();
    ASSERT_EQ(process.state(), QProcess::NotRunning);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), ClipboardService().Text());
    // Cells 1 and 2 of the first row are joined by a tab, and the row ends in CR LF.
    EXPECT_TRUE(ClipboardService().Text().startsWith(QStringLiteral("1\t2\r\n")));
}

} // namespace
