#pragma once
// The comment that goes with validating or invalidating an answer, or the
// comment of an answer already validated (read-only unless the answer
// carries the validation right). The caller reads Comment() after OK.

#include <QDialog>

#include <cstdint>

class QPlainTextEdit;
class QPushButton;
class THxAnswer;

// 0 validate, 1 invalidate, 2 view or edit an answer's comment.
enum TValidationCommentMode : std::uint8_t { vcmValidate = 0, vcmInvalidate = 1, vcmView = 2 };

class TfrmHxValidationComment : public QDialog {
public:
    explicit TfrmHxValidationComment(QWidget* owner);

    // Prepare, then shows the window modally; the modal result.
    int Execute(const THxAnswer* answer, std::uint8_t mode);
    // Fills the memo with the answer's comment and sets the caption and the
    // read-only state for the mode.
    void Prepare(const THxAnswer* answer, std::uint8_t mode);
    QString Comment() const;

    QPlainTextEdit* memoComment = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    QWidget* pnl = nullptr;
    const THxAnswer* m_answer = nullptr;
    std::uint8_t m_mode = vcmValidate;
};
