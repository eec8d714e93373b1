#pragma once
// The editors a sheet view opens over a cell. The view drives all four alike
// through IssInplaceEdit; what an editor needs of its view (the commit when a
// key leaves the editor, the room the scroll bars leave, the decimal
// separator) it asks through IssInplaceEditHost, so this library knows no view.

#include <QDate>
#include <QEvent>
#include <QRect>
#include <QString>

class QImage;
class QKeyEvent;
class QWidget;

// Posted by an editor to its view when the edit should be committed (focus
// lost, value chosen); carries the sheet the edit belongs to, which the view
// compares with its active sheet.
constexpr QEvent::Type kssCommitEditEvent = QEvent::Type(QEvent::User + 0x7E8);

class TssCommitEditEvent : public QEvent {
public:
    explicit TssCommitEditEvent(const void* sheet) : QEvent(kssCommitEditEvent), Sheet(sheet) {}
    const void* Sheet;
};

class IssInplaceEditHost {
public:
    virtual ~IssInplaceEditHost() = default;
    // A key that leaves the editor: the host commits the edit and, when the
    // commit succeeds, takes the focus and handles the key as its own.
    virtual void ForwardKey(QKeyEvent& key) = 0;
    // Where the edit's commit request goes, and the sheet it names.
    virtual QObject* CommitTarget() = 0;
    virtual const void* EditedSheet() const = 0;
    // The host's area that its scroll bars leave free, in the editors' parent's coordinates.
    virtual QRect ScrollBarFreeRect() const = 0;
    virtual QChar DecimalSeparator() const = 0;
    // The date editor's text and its calendar meet here: a typed text is read
    // as the host reads a cell's input (false when it is no date), and a day
    // picked is written as the host writes a date.
    virtual bool ReadDate(const QString& text, QDate& date) const = 0;
    virtual QString DateText(const QDate& date) const = 0;
    virtual void EditTextChanged(const QString& text) = 0;
    // The picture the host shows behind its cells, when it shows one: the
    // picture and the part of it the host draws from the top-left corner of
    // the editors' parent.
    virtual bool BackgroundPicture(QImage& picture, QRect& source) const = 0;
};

class IssInplaceEdit {
public:
    virtual ~IssInplaceEdit() = default;
    virtual QWidget* Widget() = 0;
    // Lines separated by line feeds only.
    virtual QString GetText() const = 0;
    virtual void SetText(const QString& text) = 0;
    // The character and line under (x, y), in the editor's coordinates.
    virtual void CaretFromPoint(int x, int y, int& character, int& line) const = 0;
    virtual void SetNoExitNotice(bool flag) = 0;
    virtual void StartEdit(const QString& restoreText, const QString& text, bool dropDown) = 0;
    virtual void SetSelLength(int length) = 0;
    virtual void SetCaret(int character, int line) = 0;
    virtual void CaretHome() = 0;
    virtual void DropDown() = 0;
};
