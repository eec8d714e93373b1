#pragma once
// The question a paste on a pattern asks: insert the pasted items above the
// destination item, below it, or paste over the items there (appending what
// is missing). Escape gives up.

#include "qst/core/interaction/QstClipboard.h"

#include <QDialog>

class QPushButton;
class QRadioButton;

class TfrmQstClipboardAskPastePattern : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQstClipboardAskPastePattern(QWidget* parent = nullptr);

    // "Above" only beyond the first item and with insertion allowed, "below"
    // only with insertion allowed; the default is above when offered, else
    // replace when below is not offered or replacing is asked for, else below.
    int Execute(bool defaultToReplace, bool firstItem, bool insertionAllowed);
    // 0 above, 1 below, 2 replace.
    int GetChoice() const;
    // Sets the captions and the choices without showing the form.
    void Prepare(bool defaultToReplace, bool firstItem, bool insertionAllowed);

    QRadioButton* rbtnInsertAndPasteAbove;
    QRadioButton* rbtnInsertAndPasteBelow;
    QRadioButton* rbtnPasteAndAdd;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

// The question as the clipboard asks it: a new form each time, over `parent`.
class TQstPastePatternQuestion final : public IQstPastePatternQuestion {
public:
    explicit TQstPastePatternQuestion(QWidget* parent) : m_parent(parent) {}
    bool Ask(bool defaultToReplace, bool firstItem, bool insertionAllowed, int& choice) override;

private:
    QWidget* m_parent;
};
