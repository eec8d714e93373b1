#include "QstTestSupport.h"

#include "common/progress/ProgressBar.h"
#include "common/settings/ApplicationModule.h"
#include "common/settings/MemorySettingsStore.h"
#include "common/system/PlatformFolders.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The program's module as the log sees it: lines kept in memory.
class TLogModule : public TOmbModule {
public:
    explicit TLogModule(const TPlatformFolders& folders)
        : TOmbModule(QStringLiteral("HXClient"), folders, std::make_shared<TMemorySettingsStore>())
    {
    }
    void Log(unsigned char level, const QString& text) override { lines << QStringLiteral("%1 %2").arg(level).arg(text); }
    QStringList lines;
};


TEST(QstWorkbookHost, WorkbookLogLinesReachTheProgramLog)
{
    QTemporaryDir dir;
    TPlatformFolders folders;
    folders.ConfigHome = dir.filePath(QStringLiteral("config"));
    folders.DataHome = dir.filePath(QStringLiteral("data"));
    folders.MachineConfigDir = dir.filePath(QStringLiteral("etc"));
    folders.CommonDataDir = dir.filePath(QStringLiteral("var"));
    TLogModule module(folders);
    TQuestionnaire q(TQuestionnaire::Answer);
    q.Workbook().AddSheet(QStringLiteral("S"));
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    QStringList warnings;
    QString message;
    // Without a module the lines are dropped.
    ASSERT_TRUE(q.ExportToXLSX(path, warnings, message)) << message.toStdString();
    EXPECT_TRUE(module.lines.isEmpty());
    SetApplicationModule(&module);
    ASSERT_TRUE(q.ExportToXLSX(path, warnings, message)) << message.toStdString();
    SetApplicationModule(nullptr);
    const QRegularExpression time(QStringLiteral("^3 Export to \"%1\" took \\d+\\.\\d\\d ms$")
                                      .arg(QRegularExpression::escape(path)));
    EXPECT_EQ(module.lines.filter(time).size(), 1) << module.lines.join(QLatin1Char('\n')).toStdString();
}

TEST(QstWorkbookHost, ProgressEventsMoveTheDocumentsBar)
{
    TQuestionnaire q(TQuestionnaire::Answer);
    TProgressPosition bar;
    q.Progress().SetBar(&bar);
    q.Progress().SetMessagePump([] {});
    q.Progress().Start(1);
    q.Workbook().Host().Events()->OnProgressStart(q.Workbook(), 4);
    for (int i = 0; i < 2; ++i)
        q.Workbook().Host().Events()->OnProgressStep(q.Workbook());
    EXPECT_GT(bar.Position(), 0);
    q.Progress().SetBar(nullptr);
}

TEST(QstWorkbookHost, CopiesKeepTheDocumentsFlags)
{
    TQuestionnaire q(TQuestionnaire::Design);
    auto* source = q.Workbook().AddQstSheet(QStringLiteral("Source"));
    source->Printable = false;
    source->SetHidden(true);
    auto* copy = QstSheetOf(q.Workbook().CopySheet(*source, QStringLiteral("Copy")));
    EXPECT_FALSE(copy->Printable);
    EXPECT_TRUE(copy->IsHidden());
    EXPECT_EQ(copy->MasterName(), "Source");
    EXPECT_EQ(copy->ItemIndex(), -1);
    EXPECT_EQ(copy->GetItemText(), "");
    // Design mode: a hidden sheet without group shows the hidden kind; answer mode none.
    EXPECT_EQ(copy->GetTabImageIndex(), 2);
    EXPECT_EQ(copy->GetPatternNumber(1, 1), 0);
    EXPECT_EQ(copy->GetItemNumber(), -1);
    QString name;
    EXPECT_FALSE(copy->GetSheetNameOfItem(1, QString(), name, 0));
}

} // namespace
