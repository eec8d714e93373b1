#pragma once
// The small window that shows the error text of an action run: a read-only
// plain-text memo (the server's text is never taken as markup) and a close
// button that Escape and Enter both press.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TfrmHxViewError : public QDialog {
public:
    explicit TfrmHxViewError(QWidget* owner = nullptr);

    // Shows `text` under `caption` modally, owned by the application's main
    // form, and frees the window afterwards.
    static void ShowText(const QString& text, const QString& caption);

    void SetText(const QString& text);
    QPlainTextEdit* Memo() const { return m_memo; }
    QPushButton* CloseButton() const { return m_close; }

private:
    QPlainTextEdit* m_memo;
    QPushButton* m_close;
};
