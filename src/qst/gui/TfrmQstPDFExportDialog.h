/*
 * Declares a dialog that edits a TQstPDFExportOptions record through its controls. Execute covers
 * a full run; code that builds the dialog itself has to call LoadOptions before showing it and
 * SaveOptions once it was accepted, since neither happens by itself. The accessors hand out the
 * live controls, which belong to the dialog, so their pointers are valid only as long as it
 * exists. No copy of the record is kept between loading and saving.
 */
#pragma once
// The PDF export options of a questionnaire: document information, the pages
// exported, the document's security and whether the file opens afterwards.
// Its texts are the printing system's (they follow its language).

#include "qst/core/document/QstPrintSettings.h"

#include <QDialog>

// Pointers are all this header needs of these classes, so including it does not pull in their
// headers.
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

class TfrmQstPDFExportDialog : public QDialog {
public:
    explicit TfrmQstPDFExportDialog(QWidget* parent = nullptr);

    void LoadOptions(const TQstPDFExportOptions& options);
    // Does not check whether the dialog was accepted: it writes what the controls hold at the
    // moment of the call.
    void SaveOptions(TQstPDFExportOptions& options) const;
    // Concerns the tab alone: the page choice is loaded and saved whether or not it is shown.
    void SetPagesTabVisible(bool visible);
    // The dialog on `options` (changed only on OK); false when cancelled.
    static bool Execute(TQstPDFExportOptions& options, bool showPages, QWidget* parent);

    // The controls, by what they hold (tests, screenshots).
    QTabWidget* Tabs() const { return m_tabs; }
    QLineEdit* Author() const { return m_author; }
    QLineEdit* Subject() const { return m_subject; }
    QLineEdit* Keywords() const { return m_keywords; }
    QLineEdit* Creator() const { return m_creator; }
    QRadioButton* AllPages() const { return m_allPages; }
    QRadioButton* CurrentPage() const { return m_currentPage; }
    QRadioButton* PageRanges() const { return m_pageRanges; }
    QLineEdit* PageRangesEdit() const { return m_pageRangesEdit; }
    QCheckBox* SecurityEnabled() const { return m_enabled; }
    QComboBox* Method() const { return m_method; }
    QLineEdit* UserPassword() const { return m_userPassword; }
    QLineEdit* OwnerPassword() const { return m_ownerPassword; }
    QCheckBox* AllowPrint() const { return m_allowPrint; }
    QCheckBox* AllowChanging() const { return m_allowChanging; }
    QCheckBox* AllowComments() const { return m_allowComments; }
    QCheckBox* AllowCopying() const { return m_allowCopying; }
    QCheckBox* AllowAssembly() const { return m_allowAssembly; }
    QCheckBox* AllowPrintHighResolution() const { return m_allowHighResolution; }
    QCheckBox* OpenAfterExport() const { return m_openAfterExport; }
    QDialogButtonBox* Buttons() const { return m_buttons; }

private:
    void Retranslate();
    // Runs after a change of a control that others depend on, and needs all controls built.
    void UpdateControls();

    // The constructor fills these pointers once. Qt's parent-child ownership deletes the controls,
    // so the class needs no destructor for them.
    QTabWidget* m_tabs = nullptr;
    QWidget* m_pagesTab = nullptr;
    QLabel* m_authorLabel = nullptr;
    QLabel* m_subjectLabel = nullptr;
    QLabel* m_keywordsLabel = nullptr;
    QLabel* m_creatorLabel = nullptr;
    QLineEdit* m_author = nullptr;
    QLineEdit* m_subject = nullptr;
    QLineEdit* m_keywords = nullptr;
    QLineEdit* m_creator = nullptr;
    QRadioButton* m_allPages = nullptr;
    QRadioButton* m_currentPage = nullptr;
    QRadioButton* m_pageRanges = nullptr;
    QLineEdit* m_pageRangesEdit = nullptr;
    QLabel* m_pageRangesHint = nullptr;
    QCheckBox* m_enabled = nullptr;
    QGroupBox* m_securityGroup = nullptr;
    QLabel* m_methodLabel = nullptr;
    QComboBox* m_method = nullptr;
    QLabel* m_userPasswordLabel = nullptr;
    QLabel* m_ownerPasswordLabel = nullptr;
    QLineEdit* m_userPassword = nullptr;
    QLineEdit* m_ownerPassword = nullptr;
    QCheckBox* m_allowPrint = nullptr;
    QCheckBox* m_allowChanging = nullptr;
    QCheckBox* m_allowComments = nullptr;
    QCheckBox* m_allowCopying = nullptr;
    QCheckBox* m_allowAssembly = nullptr;
    QCheckBox* m_allowHighResolution = nullptr;
    QCheckBox* m_openAfterExport = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};
