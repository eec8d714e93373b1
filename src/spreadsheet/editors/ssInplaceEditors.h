#pragma once
// The four in-place editors: text (multi-line, fitted to its text), list,
// date (a typed line with its calendar) and time (its spin buttons wrap around).

#include "spreadsheet/editors/ssInplaceEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimeEdit>

class QCalendarWidget;
class QFrame;

// What every editor keeps between StartEdit and the end of the edit.
class TssInplaceEditState {
public:
    explicit TssInplaceEditState(IssInplaceEditHost& host) : Host(host) {}
    // Posts the commit request unless told not to.
    void RequestCommit();
    // The key leaves the editor: the host commits and handles it.
    void Forward(QKeyEvent& key);

    IssInplaceEditHost& Host;
    QString RestoreText;
    bool Starting = false;
    bool NoExitNotice = false;
};

// Every key, Tab included, stays with the editor (no focus chain, no shortcut).
bool InplaceEditorTakesEvent(QEvent* event);
// Width of the text's first `n` characters and the character under x, as the
// single-line editors answer CaretFromPoint.
int CharacterAtX(const QFontMetrics& metrics, const QString& line, int x);

class TssInplaceEdit : public QPlainTextEdit, public IssInplaceEdit {
public:
    TssInplaceEdit(IssInplaceEditHost& host, QWidget* view);

    QWidget* Widget() override { return this; }
    QString GetText() const override;
    void SetText(const QString& text) override;
    void CaretFromPoint(int x, int y, int& character, int& line) const override;
    void SetNoExitNotice(bool flag) override { m_state.NoExitNotice = flag; }
    void StartEdit(const QString& restoreText, const QString& text, bool dropDown) override;
    void SetSelLength(int length) override;
    void SetCaret(int character, int line) override;
    void CaretHome() override;
    void DropDown() override {}

    // The edited cell's size: the editor never fits below it.
    void SetMinSize(int width, int height);
    int MinWidth() const { return m_minWidth; }
    int MinHeight() const { return m_minHeight; }
    bool AutoSize = true;
    // Left and Right leave the editor at the ends of a line (an edit started by typing).
    bool ArrowsLeave = false;
    // Fits the editor to its text; true when the text reaches the right side of the free area.
    bool AutoFit();
    const QString& RestoreText() const { return m_state.RestoreText; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void TextChanged();
    void PaintBackgroundPicture(const QRect& area);
    void InsertLineBreak();

    TssInplaceEditState m_state;
    int m_minWidth = -1;
    int m_minHeight = -1;
    bool m_skipNextFit = false;
    bool m_keypadDecimal = false;
};

class TssInplaceCombo : public QComboBox, public IssInplaceEdit {
public:
    TssInplaceCombo(IssInplaceEditHost& host, QWidget* view);

    QWidget* Widget() override { return this; }
    QString GetText() const override;
    void SetText(const QString& text) override;
    void CaretFromPoint(int x, int y, int& character, int& line) const override;
    void SetNoExitNotice(bool flag) override { m_state.NoExitNotice = flag; }
    void StartEdit(const QString& restoreText, const QString& text, bool dropDown) override;
    void SetSelLength(int length) override;
    void SetCaret(int character, int line) override;
    void CaretHome() override;
    void DropDown() override;
    bool IsListOpen() const { return m_listOpen; }
    void showPopup() override;
    void hidePopup() override;
    // A character typed for a fixed list, at the time its key event gives (0:
    // unknown): the open list goes to the item the characters typed together
    // start (the closed list chooses it), as list controls search.
    void SearchTyped(QChar typed, quint64 timestamp = 0);
    // A list the user may type into: its list closed, the text put in at the caret.
    void TypeIntoLine(const QString& text);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int Caret() const;
    TssInplaceEditState m_state;
    bool m_listOpen = false;
    QString m_typed;
    quint64 m_typedAt = 0;
};

// The time editor's base: a spin editor over one line whose empty text is
// "no value" (a cell without a time).
template <typename Base>
class TssInplaceSpinEdit : public Base, public IssInplaceEdit {
public:
    TssInplaceSpinEdit(IssInplaceEditHost& host, QWidget* view);

    QWidget* Widget() override { return this; }
    QString GetText() const override;
    void SetText(const QString& text) override;
    void CaretFromPoint(int x, int y, int& character, int& line) const override;
    void SetNoExitNotice(bool flag) override { m_state.NoExitNotice = flag; }
    void StartEdit(const QString& restoreText, const QString& text, bool dropDown) override;
    void SetSelLength(int length) override;
    void SetCaret(int character, int line) override;
    void CaretHome() override;
    void DropDown() override {}
    // Empties the editor: its text reads as no value until the user changes it.
    void SetNull();
    bool IsNull() const { return m_null; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The arrows and the spin buttons: an empty editor starts from today's
    // date (midnight) rather than from a value it does not show.
    void stepBy(int steps) override;
    TssInplaceEditState m_state;

private:
    bool m_null = false;
};

// The date editor: a line that takes the text as the user types it, whole,
// and a calendar below it. The text is read as the host reads a cell's input
// when the edit commits, never section by section as it is typed, so that
// what was typed is the date stored or is refused as a whole.
class TssInplaceDate : public QLineEdit, public IssInplaceEdit {
public:
    TssInplaceDate(IssInplaceEditHost& host, QWidget* view);
    ~TssInplaceDate() override;

    QWidget* Widget() override { return this; }
    // An empty or blank line is no value.
    QString GetText() const override;
    void SetText(const QString& text) override;
    void CaretFromPoint(int x, int y, int& character, int& line) const override;
    void SetNoExitNotice(bool flag) override { m_state.NoExitNotice = flag; }
    void StartEdit(const QString& restoreText, const QString& text, bool dropDown) override;
    void SetSelLength(int length) override;
    void SetCaret(int character, int line) override;
    void CaretHome() override;
    void DropDown() override;
    void SetNull() { clear(); }
    bool IsNull() const { return GetText().isEmpty(); }
    bool IsCalendarOpen() const;
    QCalendarWidget* Calendar() const { return m_calendar; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void CloseCalendar(bool cancelled);
    // A character typed while the calendar is open: the calendar goes and the
    // line starts over with the character, as typing on a date cell does.
    void TypeIntoLine(QKeyEvent& key);
    // Up and Down: the day after or before the one the line reads (today for
    // an empty line); a line that reads as no date stays as it is.
    void StepDay(int days);
    TssInplaceEditState m_state;
    QFrame* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    bool m_closing = false;
};

class TssInplaceTime : public TssInplaceSpinEdit<QTimeEdit> {
public:
    TssInplaceTime(IssInplaceEditHost& host, QWidget* view);
};
