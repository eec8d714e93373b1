#pragma once
// An answer-mode questionnaire with one sheet "S", and the chores of filling
// it: components bound to cells, patterns read from their element, inputs
// and the texts they leave.

#include "QstTestSupport.h"

#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"

class QstSheetTest : public QstLanguageTest {
protected:
    void SetUp() override
    {
        QstLanguageTest::SetUp();
        if (!TOperatorCharTable::IsInitialized())
            TOperatorCharTable::Initialize();
        sheet = q.Workbook().AddQstSheet(QStringLiteral("S"));
    }
    template <typename T>
    T* Bind(int col, int row, const QString& name = QStringLiteral("C"))
    {
        auto* c = new T(&q);
        c->SetName(name);
        q.SetCellComponent(*sheet, ssPoint(col, row), c);
        return c;
    }
    TQstPatternBuilder* Pattern(const QString& xml)
    {
        TQstPatternBuilder* p = nullptr;
        WithElement(xml.toUtf8().constData(), [&](TSAXElement& e) { p = TQstPatternBuilder::LoadFromXml(q, e); });
        return p;
    }
    void Put(int col, int row, const QString& text)
    {
        bool circular = false;
        sheet->SetInput(col, row, text, circular);
    }
    // Booleans in the workbook's language, numbers shortest; empty for no value.
    QString Text(int col, int row) const
    {
        const TssValue* v = sheet->GetValue(col, row);
        if (!v || v->IsEmpty())
            return QString();
        if (v->IsBoolean())
            return q.Workbook().GetBooleanText(v->GetBoolean());
        return v->IsString() ? v->GetText() : QString::number(v->AsNumber());
    }

    TQuestionnaire q{TQuestionnaire::Answer};
    TQstSheet* sheet = nullptr;
};
