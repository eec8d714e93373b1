#pragma once
// What an XLSX export of a questionnaire produced: the file's name, and when
// the document asks for it, the names that keep the workbook from serving as
// an input matrix, behind a details button.

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmExportToExcelResult : public QDialog {
public:
    explicit TfrmExportToExcelResult(QWidget* owner);

    // Prepare, then modal; the modal result.
    int Execute(const QStringList& details, const QString& fileName, bool warning);
    void Prepare(const QStringList& details, const QString& fileName, bool warning);
    // Shows or hides the details under the buttons.
    void ToggleDetails();

    QLabel* imgError = nullptr;
    QLabel* lblMsg = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnDetails = nullptr;
    QPushButton* bbtnXLOpen = nullptr;
    QPlainTextEdit* memoDetails = nullptr;

private:
    void Arrange();
    void OpenFile();

    QString m_fileName;
    bool m_detailsShown = false;
};
