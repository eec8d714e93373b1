#pragma once
// The viewer of one questionnaire in answer mode: the sheets shown in the
// sheet view with their tabs, a toolbar to page through the visible sheets,
// print, preview, set up the pages and export to PDF. The document's own
// tool buttons stay off: a viewer offers no row menus.

#include "common/lang/LocalizedComponent.h"

#include <QIcon>
#include <QMainWindow>

#include <memory>

class QAction;
class QTimer;
class QToolBar;
class TQuestionnaire;
class TssShownWorkbook;
class TssShownWorkbookFactory;
struct TLanguageStrings;

// The viewer's print command: a printer drawn at the sizes a tool bar asks for.
QIcon PrinterIcon();

// Gives a viewer action its caption in the current language and, as hint and status tip, the
// caption without its trailing "...".
void SetViewerActionTexts(QAction* action, const TLanguageStrings& caption);

class TfrmQstViewer : public QMainWindow, public ILocalizedComponent {
public:
    explicit TfrmQstViewer(QWidget* parent = nullptr);
    ~TfrmQstViewer() override;

    TQuestionnaire& Questionnaire() const { return *m_questionnaire; }
    // The sheet view and its tabs, once a document is loaded (else none).
    TssShownWorkbook* Shown() const;

    void RefreshLanguage() override;
    // The enabled and visible states of the actions from the view: file and
    // page actions only while the tabs show and no cell is being edited; the
    // page actions only with more than one visible sheet.
    virtual void UpdateActions();

    QToolBar* tbMain = nullptr;
    QAction* acFilePageSetup = nullptr;
    QAction* acFilePreview = nullptr;
    QAction* acFilePrint = nullptr;
    QAction* acFilePDFExport = nullptr;
    QAction* acFilePDFExportSetup = nullptr;
    QAction* acPrevPage = nullptr;
    QAction* acNextPage = nullptr;

protected:
    // Turns off the document's tool-button answers (after every load: the
    // host stays the same, but a viewer asks it only once).
    void DetachToolButtons();
    // The number of visible sheets of the document.
    int VisibleSheetCount() const;
    void showEvent(QShowEvent* event) override;

private:
    void PageSetup();
    void PrintPreview();
    void Print();
    void ExportToPDF();
    void ExportToPDFSetup();
    void PrevPage();
    void NextPage();

    std::unique_ptr<TssShownWorkbookFactory> m_viewFactory;
    std::unique_ptr<TQuestionnaire> m_questionnaire;
    QTimer* m_idle = nullptr;
};
