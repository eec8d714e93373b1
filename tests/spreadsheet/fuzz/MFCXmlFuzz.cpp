// libFuzzer target: a conditionalFormatting element read into a sheet's
// conditional formats. Input layout: one byte choosing the base (even) or
// the extension (odd) form, then the XML. What loads is evaluated on a few
// cells and written back in both forms; nothing may crash, hang or leak.

#include "FuzzSupport.h"

#include "common/base/HxException.h"
#include "common/xml/SAXElement.h"
#include "common/xml/SimpleXMLWriter.h"
#include "common/xml/SimpleXmlReader.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/values/ssValue.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QBuffer>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096) return 0;
    static const bool engine = [] {
        InstallCalculationEngine();
        TOperatorCharTable::Initialize();
        return true;
    }();
    (void)engine;
    const bool ext = data[0] & 1;
    QByteArray xml(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    TssWorkbook workbook(flEN);
    TssSheet* sheet = workbook.AddSheet(QStringLiteral("S"));
    for (int row = 1; row <= 4; ++row)
        sheet->Cells().Values().SetValue(1, row, TssValue::CreateNumber(row * 10 - 25));
    TssMFCStyle dxf;
    dxf.SetBackColor(0x00FF00);
    const std::vector<TssMFCStyle> dxfs{dxf};
    // A base-form data bar the extension form can complete.
    auto base = std::make_unique<TssMFC>(sheet);
    base->Ranges().Add(ssRect(1, 1, 1, 4));
    base->AddRule<TssMFCRuleDataBar>()->ExtensionId = QStringLiteral("{1}");
    sheet->MFCTable().Add(std::move(base));

    auto format = std::make_unique<TssMFC>(sheet);
    bool ok = false;
    QString error;
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    TSimpleXmlReader reader([&](TSAXElement* root) { ok = format->LoadFromXml(*root, ext, error, dxfs); });
    try {
        reader.Parse(&buffer);
    } catch (const Exception&) {
        return 0; // not well-formed XML
    }
    if (!ok) return 0;
    sheet->MFCTable().Add(std::move(format));
    sheet->MFCTable().RebuildRuleStorage();
    for (int row = 1; row <= 5; ++row)
        for (int col = 1; col <= 2; ++col) {
            TssMFCCellResult result;
            QString text;
            TssCell(sheet, col, row).GetDisplayInfo(result, text);
        }
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    TSimpleXMLWriter writer(&sink, false);
    writer.StartElement(QStringLiteral("worksheet"));
    for (int i = 0; i < sheet->MFCTable().Count(); ++i) {
        bool needs = false;
        sheet->MFCTable().GetItem(i)->SaveToXml(writer, nullptr, needs);
        sheet->MFCTable().GetItem(i)->SaveToXmlExt(writer, nullptr);
    }
    writer.EndElement();
    writer.Finish();
    return 0;
}
