#pragma once
// The certificate view: a "General" page (issued to, issued by, validity) and
// a "Details" page listing every field and extension, the selected one shown
// whole below the list. Certificate contents are shown as plain text.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class TCertificateContext;

class TCertificateDialog : public QDialog {
    Q_OBJECT
public:
    TCertificateDialog(QWidget* parent, const TCertificateContext& certificate);

private:
    QWidget* MakeGeneralPage(const TCertificateContext& certificate);
    QWidget* MakeDetailsPage(const TCertificateContext& certificate);
    void ShowSelectedField();

    QTreeWidget* m_fields = nullptr;
    QPlainTextEdit* m_fieldValue = nullptr;
};
