#pragma once
// The modal error dialog: an error icon, the message in bold, OK and a Details
// button that shows or hides the details (the log text of a failed command)
// below. The dialog can be resized only while the details show.

#include <QDialog>

class QLabel;
class QString;
class QPlainTextEdit;
class QPushButton;

// The caption of a button that shows or hides details, the same in both
// languages: "Details >>" while they are hidden, "<< Details" while they show.
QString DetailsButtonText(bool detailsShown);

class TfrmErrorWithLogDetails : public QDialog {
public:
    // Owner: the given widget, or the application's main window when none.
    explicit TfrmErrorWithLogDetails(QWidget* owner = nullptr);

    // Creates the dialog, shows it modally and frees it. An empty caption
    // means "Hexwell " followed by the module name.
    static void ShowError(const QString& message, const QString& details, const QString& caption = QString(),
                          QWidget* owner = nullptr);

    // Fills and lays the dialog out, details hidden, ready to be shown.
    void Prepare(const QString& message, const QString& details, const QString& caption);
    bool DetailsShown() const;
    bool Resizable() const { return m_resizable; }

    QLabel* imgError = nullptr;
    QLabel* lblMsg = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnDetails = nullptr;
    QPlainTextEdit* memoDetails = nullptr;

    void btnDetailsClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void SetResizable(bool resizable);
    void CentreOnOwner();
    void KeepOnTheScreen();
    // The room the message label may take on the screen.
    QSize MessageRoom(int s) const;

    bool m_resizable = false;
    int m_collapsedHeight = 0;
};
