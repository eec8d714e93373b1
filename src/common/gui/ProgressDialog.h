#pragma once
// The window of a long operation that runs on the GUI thread (a load, a
// print, an export): a line of text, a bar and Cancel. It shows itself only once the
// operation has lasted a moment, and each step lets the user reach Cancel
// (Escape and closing the window cancel too) while the rest of the program
// takes no input.

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

class TProgressDialog : public QDialog {
public:
    // Below this, an operation ends before its window shows. A long one
    // shows it, and its Cancel, within half a second: the operation's steps
    // come about every tenth of a second, and the first after this shows it.
    static constexpr int ShowAfterMs = 350;

    TProgressDialog(const QString& caption, QWidget* parent = nullptr);

    // Shows `text` and `done` of `total`; false once the user cancelled.
    bool Step(const QString& text, int done, int total);
    bool Cancelled() const { return m_cancelled; }

    void reject() override;

private:
    QLabel* m_text;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    QElapsedTimer m_clock;
    bool m_cancelled = false;
};
