#pragma once
// The fixture of the older-file reader's tests: a questionnaire in design
// mode, a file loaded into it, and the checks of a failed load (the file's
// message, the questionnaire emptied but for one default sheet).

#include "support/qst/QstV2Builder.h"

#include "../core/QstTestSupport.h"

#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/v2/QstV2Reader.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"

#include <QBuffer>

class QstV2 : public QstLanguageTest {
protected:
    void SetUp() override
    {
        QstLanguageTest::SetUp();
        TOperatorCharTable::Initialize();
        QstComponentRegistry::RegisterStandardKinds();
    }
    bool Load(const QByteArray& bytes, const TQstArchiveLimits& limits = TQstArchiveLimits())
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        TQstV2Reader reader(q, limits);
        message.clear();
        return reader.LoadFromStream(buffer, message);
    }
    // The file must fail with `expected`, the questionnaire left with one default sheet.
    void ExpectFails(const QByteArray& bytes, const QString& expected, const char* why,
                     const TQstArchiveLimits& limits = TQstArchiveLimits())
    {
        SCOPED_TRACE(why);
        EXPECT_FALSE(Load(bytes, limits));
        EXPECT_EQ(message, expected) << message.toStdString();
        ASSERT_EQ(q.Workbook().GetSheetCount(), 1);
        EXPECT_EQ(q.Workbook().GetSheet(0)->Name(), Languages()->Language() == lgFrench
                                                        ? QStringLiteral("Feuil1")
                                                        : QStringLiteral("Sheet1"));
        EXPECT_EQ(q.GetComponentCount(), 0);
    }
    void ExpectLoads(const QByteArray& bytes)
    {
        EXPECT_TRUE(Load(bytes)) << message.toStdString();
    }
    static QByteArray File(const QstText& text, const char* lineEnd = "\r\n")
    {
        QstBuilder b;
        b.Text(text.Bytes(lineEnd));
        return b.Pack();
    }
    // Pages 1..n named P1.. and a grid per entry of `grids` (page ids).
    static QstText Pages(std::initializer_list<std::pair<int, bool>> pages)
    {
        QstText t;
        t.Section(QStringLiteral("TABLES")).Table(QStringLiteral("PAGES"));
        for (const auto& [id, hidden] : pages)
            t.Page(id, QStringLiteral("P%1").arg(id), hidden);
        t.EndTable().EndSection();
        return t;
    }
    QStringList SheetNames() const
    {
        QStringList names;
        for (int i = 0; i < q.Workbook().GetSheetCount(); ++i)
            names << q.Workbook().GetSheet(i)->Name();
        return names;
    }

    TQuestionnaire q{TQuestionnaire::Design};
    QString message;
};
