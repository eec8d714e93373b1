#pragma once
// The host of a questionnaire shown in the sheet view: the workbook's host
// with the view's widget questions, the drop-down list of a combo cell and
// the buttons of an attachment cell.

#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/viewcontrol/ssSheetView.h"

class TQstViewHost : public TQstWorkbookHost, public IssSheetViewWidgetHost {
public:
    using TQstWorkbookHost::TQstWorkbookHost;
    // What a shown questionnaire is made with.
    static TQuestionnaire::THostFactory Factory();

    // A combo's items (sorted as the component asks, each once), its free
    // text and length, and the cell's text chosen.
    void PrepareEditor(TssSheet* sheet, int col, int row, TssEditorKind kind, IssInplaceEdit& editor) override;
    // F2 (0) the main action, Enter (2) opening; a click the image's action
    // (main, save, open on the picture or name, open on the icon).
    void ImageClick(TssSheet* sheet, int col, int row, int value) override;
};
