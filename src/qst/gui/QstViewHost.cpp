/*
 * Connects the sheet view's widgets to the questionnaire behind a sheet. It fills a drop-down
 * editor from the cell's data source and its combo component, and passes clicks on a cell's image
 * on to the attachment code. Sheets that are not questionnaire sheets get no items and no action.
 */
#include "qst/gui/QstViewHost.h"

#include "qst/core/interaction/QstAttachment.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstSheet.h"
#include "spreadsheet/editors/ssInplaceEditors.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QLineEdit>

TQuestionnaire::THostFactory TQstViewHost::Factory()
{
    return [](TQuestionnaire& questionnaire) { return std::make_unique<TQstViewHost>(questionnaire); };
}

void TQstViewHost::PrepareEditor(TssSheet* sheet, int col, int row, TssEditorKind kind, IssInplaceEdit& editor)
{
    auto* combo = dynamic_cast<TssInplaceCombo*>(&editor);
    if (kind != TssEditorKind::DropDownList || !combo)
        return;
    // Cleared before the checks below, so an early return leaves an empty list rather than another
    // cell's items.
    combo->clear();
    const TssCell cell(sheet, col, row);
    const TssDataSource* source = cell.GetDataSource();
    if (!source) {
        sheet->Workbook()->Log(2, QStringLiteral("Internal error: missing data source at %s!%s"), sheet->Name(),
                               cell.GetRefText());
        return;
    }
    auto* qst = QstSheetOf(sheet);
    const auto* component = qst ? dynamic_cast<const TQstComponentCombo*>(qst->GetCellComponent(col, row)) : nullptr;
    if (!component)
        return;
    // Every kind of source, fixed lists included, sorts as the document compares texts.
    QStringList items;
    source->AssignItems(cell, items, component->SortOrder == 1 ? 1 : component->SortOrder == 2 ? -1 : 0);
    // Keeps the first of equal texts, so the sorted order survives.
    items.removeDuplicates();
    combo->addItems(items);
    combo->setEditable(component->ManualInput);
    // The line edit exists only once the combo is editable, so setEditable must come first. A
    // numeric constraint or a length of zero or less gives 32767; a maximum of 20 gives 20.
    if (component->ManualInput && combo->lineEdit()) {
        const int length = component->Constraint.IsNumeric() ? 0 : component->Constraint.GetMaxLength();
        combo->lineEdit()->setMaxLength(length > 0 ? length : 32767);
    }
    uint32_t color = 0;
    QString text;
    cell.GetDisplayTextAndColor(color, text);
    // Filling an empty combo selects its first item, so the choice is set last. A text not in the
    // list gives -1, which selects nothing.
    combo->setCurrentIndex(int(items.indexOf(text)));
}

void TQstViewHost::ImageClick(TssSheet* sheet, int col, int row, int value)
{
    if (auto* qst = QstSheetOf(sheet); qst && value >= 0 && value <= 3)
        AttachmentAction(*qst, col, row, value);
}
