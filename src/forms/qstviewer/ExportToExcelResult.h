#pragma once
// What an XLSX export of a questionnaire produced: the file's name; what
// cells lost (texts cut, formulas written as values), always and first, each
// naming its sheet and cell; and when the document asks for it, the names
// that keep the workbook from serving as an input matrix. The whole lists
// are behind a details button.

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmExportToExcelResult : public QDialog {
public:
    explicit TfrmExportToExcelResult(QWidget* owner);

    // Prepare, then modal; the modal result.
    int Execute(const QStringList& losses, const QStringList& details, const QString& fileName, bool warning);
    void Prepare(const QStringList& losses, const QStringList& details, const QString& fileName, bool warning);
    void Prepare(const QStringList& details, const QString& fileName, bool warning)
    {
        Prepare({}, details, fileName, warning);
    }
    // The losses the message itself lists; the others are counted.
    static constexpr int LossesInMessage = 5;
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
