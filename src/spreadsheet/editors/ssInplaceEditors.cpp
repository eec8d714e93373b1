#include "spreadsheet/editors/ssInplaceEditors.h"

#include "common/gui/GuiErrorGuard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QAction>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

void TssInplaceEditState::RequestCommit()
{
    if (!NoExitNotice)
        QCoreApplication::postEvent(Host.CommitTarget(), new TssCommitEditEvent(Host.EditedSheet()));
}

void TssInplaceEditState::Forward(QKeyEvent& key)
{
    key.accept();
    Host.ForwardKey(key);
}

bool InplaceEditorTakesEvent(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return false;
}

int CharacterAtX(const QFontMetrics& metrics, const QString& line, int x)
{
    if (x <= 0)
        return 0;
    if (metrics.horizontalAdvance(line) < x)
        return int(line.size());
    int n = 0;
    while (n < line.size() && metrics.horizontalAdvance(line.left(n)) < x - 2)
        ++n;
    return n;
}

namespace {

bool IsTabKey(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
}

bool IsEnterKey(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// The keypad's decimal key, whatever character the keyboard layout gives it.
bool IsKeypadDecimal(const QKeyEvent* key)
{
    return (key->modifiers() & Qt::KeypadModifier) &&
           (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma || key->key() == Qt::Key_Delete);
}

// Empties the line past the spin box's validator and without telling the
// spin box, which would both write its value back.
void ClearLine(QLineEdit* line)
{
    const QSignalBlocker quiet(line);
    const QValidator* validator = line->validator();
    line->setValidator(nullptr);
    line->clear();
    line->setValidator(validator);
}

template <typename W>
void HideWithoutBorder(W* editor)
{
    editor->setVisible(false);
    editor->setAttribute(Qt::WA_MacShowFocusRect, false);
}

// The keys the single-line editors (list, date, time) share: true when the
// key left the editor or was consumed. `handle` is the control's own handling.
template <typename FHandle, typename FRestore>
bool SingleLineKey(TssInplaceEditState& state, QKeyEvent* event, bool atStart, bool atEnd, FHandle&& handle,
                   FRestore&& restore)
{
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (event->modifiers() & Qt::ControlModifier)
            event->accept();
        else
            state.Forward(*event);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        handle(event); // the control accepts its value first
        state.Forward(*event);
        return true;
    case Qt::Key_Escape:
        restore();
        state.Forward(*event);
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_Home:
        state.Forward(*event);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (event->key() == Qt::Key_Left ? atStart : atEnd) {
            state.Forward(*event);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// The style's drop-down arrow, as a combo box draws it.
QIcon DropDownArrow(const QWidget& widget)
{
    const int side = widget.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &widget);
    QPixmap arrow(side, side);
    arrow.fill(Qt::transparent);
    QPainter painter(&arrow);
    QStyleOption option;
    option.initFrom(&widget);
    option.rect = arrow.rect().adjusted(side / 4, side / 4, -side / 4, -side / 4);
    widget.style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, &widget);
    return QIcon(arrow);
}

} // namespace

// ---- text editor ----

TssInplaceEdit::TssInplaceEdit(IssInplaceEditHost& host, QWidget* view) : QPlainTextEdit(view), m_state(host)
{
    HideWithoutBorder(this);
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
    GuardedConnect(this, &QPlainTextEdit::textChanged, this, [this] { TextChanged(); });
}

QString TssInplaceEdit::GetText() const
{
    QString text = toPlainText();
    text.remove(QLatin1Char('\r'));
    return text;
}

void TssInplaceEdit::SetText(const QString& text)
{
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    if (plain != GetText())
        setPlainText(plain);
}

void TssInplaceEdit::CaretFromPoint(int x, int y, int& character, int& line) const
{
    character = 0;
    line = 0;
    if (x <= 0)
        return;
    const QFontMetrics metrics(font());
    const int lineHeight = std::max(1, metrics.size(0, QStringLiteral("Wg")).height());
    const QStringList lines = GetText().split(QLatin1Char('\n'));
    line = std::clamp(y / lineHeight, 0, int(lines.size()) - 1);
    character = CharacterAtX(metrics, lines.at(line), x);
}

void TssInplaceEdit::StartEdit(const QString& restoreText, const QString& text, bool)
{
    m_state.Starting = true;
    m_state.RestoreText = restoreText;
    m_keypadDecimal = false;
    setLineWrapMode(QPlainTextEdit::NoWrap);
    SetText(text);
    show();
    m_state.Starting = false;
    if (AutoFit())
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
    lower();
}

void TssInplaceEdit::SetSelLength(int length)
{
    QTextCursor cursor = textCursor();
    const int end = std::clamp(cursor.position() + length, 0, int(document()->characterCount()) - 1);
    cursor.setPosition(cursor.position());
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void TssInplaceEdit::SetCaret(int character, int line)
{
    int position = 0;
    QTextBlock block = document()->firstBlock();
    for (int i = 0; i < line && block.next().isValid(); ++i) {
        position += block.length(); // the block's text and its break
        block = block.next();
    }
    position += std::clamp(character, 0, int(block.length()) - 1);
    QTextCursor cursor = textCursor();
    cursor.setPosition(position);
    setTextCursor(cursor);
}

void TssInplaceEdit::CaretHome()
{
    moveCursor(QTextCursor::End);
}

void TssInplaceEdit::SetMinSize(int width, int height)
{
    m_minWidth = width;
    m_minHeight = height;
    AutoFit();
}

bool TssInplaceEdit::AutoFit()
{
    if (m_skipNextFit) {
        m_skipNextFit = false;
        return false;
    }
    if (m_state.Starting || !AutoSize)
        return false;
    const QFontMetrics metrics(font());
    const QStringList lines = GetText().split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    width += (metrics.horizontalAdvance(QLatin1Char('W')) + 1) / 2;
    int height = int(lines.size()) * metrics.size(0, QStringLiteral("Wg")).height();
    width = std::max(width, m_minWidth);
    height = std::max(height, m_minHeight);
    const QRect free = m_state.Host.ScrollBarFreeRect();
    const QRect text(pos(), QSize(width, height));
    const QRect room = text.intersected(free);
    resize(std::max(0, room.width() + 1), std::max(0, room.height()));
    return text.right() >= free.right() - 2;
}

void TssInplaceEdit::TextChanged()
{
    if (!m_state.Starting)
        m_state.Host.EditTextChanged(GetText());
    AutoFit();
    viewport()->update();
}

void TssInplaceEdit::paintEvent(QPaintEvent* event)
{
    PaintBackgroundPicture(event->rect());
    // The text goes over the picture without a background of its own.
    QPlainTextEdit::paintEvent(event);
}

void TssInplaceEdit::PaintBackgroundPicture(const QRect& area)
{
    // An editor of a cell's own fill colour covers the picture, as the cell does.
    if (palette().color(QPalette::Base) != QColor(Qt::white))
        return;
    QImage picture;
    QRect source;
    if (!m_state.Host.BackgroundPicture(picture, source) || picture.isNull())
        return;
    // The same pixels as the host shows there, which it draws from its corner.
    const QPoint origin = viewport()->mapTo(parentWidget(), QPoint(0, 0));
    QPainter painter(viewport());
    painter.setClipRect(area);
    painter.drawImage(-origin, picture, source);
}

void TssInplaceEdit::InsertLineBreak()
{
    QTextCursor cursor = textCursor();
    const bool inside = cursor.positionInBlock() > 0 && !cursor.atBlockEnd();
    // A split line keeps the editor's size until the next change.
    m_skipNextFit = inside;
    cursor.insertText(QStringLiteral("\n"));
    setTextCursor(cursor);
}

bool TssInplaceEdit::event(QEvent* event)
{
    if (InplaceEditorTakesEvent(event))
        return true;
    if (event->type() == QEvent::KeyPress && IsTabKey(static_cast<QKeyEvent*>(event))) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QPlainTextEdit::event(event);
}

void TssInplaceEdit::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const QTextCursor cursor = textCursor();
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (mods & Qt::ControlModifier)
            event->accept(); // a tab character is never typed
        else
            m_state.Forward(*event);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods & Qt::AltModifier) {
            InsertLineBreak();
            event->accept();
        } else {
            m_state.Forward(*event);
        }
        return;
    case Qt::Key_Escape:
        SetText(m_state.RestoreText);
        m_state.Forward(*event);
        return;
    case Qt::Key_PageDown:
        m_state.Forward(*event);
        return;
    case Qt::Key_Up:
        if (cursor.blockNumber() == 0) {
            m_state.Forward(*event);
            return;
        }
        break;
    case Qt::Key_Down:
        if (cursor.blockNumber() == document()->blockCount() - 1) {
            m_state.Forward(*event);
            return;
        }
        break;
    case Qt::Key_Left:
        if (ArrowsLeave && !cursor.hasSelection() && cursor.positionInBlock() == 0) {
            m_state.Forward(*event);
            return;
        }
        break;
    case Qt::Key_Right:
        if (ArrowsLeave && !cursor.hasSelection() && cursor.atBlockEnd()) {
            m_state.Forward(*event);
            return;
        }
        break;
    default:
        if (IsKeypadDecimal(event) && !event->text().isEmpty()) {
            insertPlainText(QString(m_state.Host.DecimalSeparator()));
            event->accept();
            return;
        }
        break;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TssInplaceEdit::keyReleaseEvent(QKeyEvent* event)
{
    if (IsEnterKey(event) && (event->modifiers() & Qt::AltModifier)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyReleaseEvent(event);
}

void TssInplaceEdit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        m_state.RequestCommit();
}

// ---- list editor ----

TssInplaceCombo::TssInplaceCombo(IssInplaceEditHost& host, QWidget* view) : QComboBox(view), m_state(host)
{
    HideWithoutBorder(this);
    setFrame(false);
    setInsertPolicy(QComboBox::NoInsert);
    // The open list holds the keyboard: what is typed there belongs to the line
    // of a list the user may type into.
    QComboBox::view()->installEventFilter(this);
    // A value chosen in the list is committed at once.
    GuardedConnect(this, &QComboBox::activated, this, [this](int) {
        if (!m_state.Starting)
            m_state.RequestCommit();
    });
}

QString TssInplaceCombo::GetText() const
{
    // A fixed list from which nothing is chosen leaves the cell as it was.
    if (!isEditable() && currentIndex() < 0)
        return m_state.RestoreText;
    QString text = currentText();
    text.remove(QLatin1Char('\r'));
    return text;
}

void TssInplaceCombo::SetText(const QString& text)
{
    const int index = findText(text, Qt::MatchExactly);
    setCurrentIndex(index);
    if (index < 0 && isEditable())
        setEditText(text);
}

void TssInplaceCombo::CaretFromPoint(int x, int, int& character, int& line) const
{
    line = 0;
    character = CharacterAtX(QFontMetrics(font()), GetText(), x);
}

void TssInplaceCombo::StartEdit(const QString& restoreText, const QString& text, bool dropDown)
{
    m_state.Starting = true;
    m_state.RestoreText = restoreText;
    m_typed.clear();
    m_typedAt = 0;
    SetText(text);
    show();
    // A list the user may type into, started by a typed character, takes it
    // in its line: its list would take the keyboard from the line.
    if (dropDown || !isEditable())
        DropDown();
    lower();
    m_state.Starting = false;
}

int TssInplaceCombo::Caret() const
{
    return isEditable() ? lineEdit()->cursorPosition() : 0;
}

void TssInplaceCombo::SetSelLength(int length)
{
    if (isEditable())
        lineEdit()->setSelection(lineEdit()->cursorPosition(), length);
}

void TssInplaceCombo::SetCaret(int character, int)
{
    // The control keeps its caret at the end of the text.
    if (isEditable())
        lineEdit()->setCursorPosition(int(GetText().size()) + character);
}

void TssInplaceCombo::CaretHome()
{
    if (isEditable())
        lineEdit()->end(false);
}

void TssInplaceCombo::DropDown()
{
    if (isVisible())
        showPopup();
}

void TssInplaceCombo::showPopup()
{
    m_listOpen = true;
    QComboBox::showPopup();
}

void TssInplaceCombo::hidePopup()
{
    m_listOpen = false;
    QComboBox::hidePopup();
}

bool TssInplaceCombo::event(QEvent* event)
{
    if (InplaceEditorTakesEvent(event))
        return true;
    if (event->type() == QEvent::KeyPress && IsTabKey(static_cast<QKeyEvent*>(event))) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QComboBox::event(event);
}

void TssInplaceCombo::SearchTyped(QChar typed, quint64 timestamp)
{
    // As list controls search: the keys typed within the keyboard's input
    // interval of one another spell the start of an item, and a key after a
    // pause starts over; a new search, or one letter typed again and again,
    // goes to the next item it starts. The pause is read off the keys' own
    // times, so the keys a slow program takes late still count as typed
    // together, in their order. A key that spells no item starts over.
    const bool paused = timestamp != 0 && m_typedAt != 0 &&
                        timestamp > m_typedAt + quint64(QApplication::keyboardInputInterval());
    if (timestamp != 0)
        m_typedAt = timestamp;
    const int current = m_listOpen ? view()->currentIndex().row() : currentIndex();
    const auto find = [this, current](const QString& start, bool skipCurrent) {
        const int items = count();
        const int from = current < 0 ? 0 : current + (skipCurrent ? 1 : 0);
        for (int i = 0; i < items; ++i) {
            const int index = (from + i) % items;
            if (itemText(index).startsWith(start, Qt::CaseInsensitive))
                return index;
        }
        return -1;
    };
    int index = -1;
    if (m_typed.isEmpty() || paused) {
        m_typed = QString(typed);
        index = find(m_typed, true);
    } else {
        m_typed += typed;
        const bool sameKey = m_typed.count(typed, Qt::CaseInsensitive) == m_typed.size();
        index = sameKey ? find(QString(typed), true) : find(m_typed, false);
        if (index < 0) {
            m_typed = QString(typed);
            index = find(m_typed, true);
        }
    }
    if (index < 0)
        return;
    if (m_listOpen)
        view()->setCurrentIndex(model()->index(index, modelColumn(), rootModelIndex()));
    else
        setCurrentIndex(index);
}

void TssInplaceCombo::TypeIntoLine(const QString& text)
{
    if (!isEditable())
        return;
    if (m_listOpen) {
        hidePopup();
        lineEdit()->setFocus(Qt::PopupFocusReason);
    }
    lineEdit()->insert(text);
}

bool TssInplaceCombo::eventFilter(QObject* watched, QEvent* event)
{
    // A character typed into the open list of a list the user may type into
    // closes it and goes to the line, where the list alone would look for an
    // item and drop the text; the arrows, Enter and Esc stay the list's.
    // A fixed list's open list goes to the item its keys spell.
    if (watched == view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        if (!typed.isEmpty() && typed.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (isEditable())
                TypeIntoLine(typed);
            else
                SearchTyped(typed.at(0), key->timestamp());
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void TssInplaceCombo::keyPressEvent(QKeyEvent* event)
{
    if (m_listOpen && isEditable())
        hidePopup(); // a list the user types into closes on every key
    const bool selected = isEditable() && lineEdit()->hasSelectedText();
    const bool atEnd = !isEditable() || Caret() >= GetText().size();
    if (!SingleLineKey(
            m_state, event, Caret() == 0 && !selected, atEnd && !selected,
            [this](QKeyEvent* key) { QComboBox::keyPressEvent(key); }, [this] { SetText(m_state.RestoreText); }))
        QComboBox::keyPressEvent(event);
}

void TssInplaceCombo::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && !m_listOpen)
        m_state.RequestCommit();
}

// ---- time editor ----

template <typename Base>
TssInplaceSpinEdit<Base>::TssInplaceSpinEdit(IssInplaceEditHost& host, QWidget* view)
    : Base(view), m_state(host)
{
    HideWithoutBorder(this);
    this->setFrame(false);
    this->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    this->setKeyboardTracking(true);
    GuardedConnect(this->lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) { m_null = false; });
}

template <typename Base>
QString TssInplaceSpinEdit<Base>::GetText() const
{
    if (m_null)
        return QString();
    QString text = this->text();
    text.remove(QLatin1Char('\r'));
    return text;
}

template <typename Base>
void TssInplaceSpinEdit<Base>::SetText(const QString& text)
{
    const QString format = this->displayFormat();
    bool valid = false;
    if constexpr (std::is_same_v<Base, QTimeEdit>) {
        const QTime time = QTime::fromString(text.trimmed(), format);
        valid = time.isValid();
        if (valid)
            this->setTime(time);
    } else {
        const QDate date = QDate::fromString(text.trimmed(), format);
        valid = date.isValid();
        if (valid)
            this->setDate(date);
    }
    if (valid) {
        m_null = false;
    } else {
        SetNull();
    }
}

template <typename Base>
void TssInplaceSpinEdit<Base>::SetNull()
{
    m_null = true;
    ClearLine(this->lineEdit());
}

template <typename Base>
void TssInplaceSpinEdit<Base>::CaretFromPoint(int x, int, int& character, int& line) const
{
    line = 0;
    character = CharacterAtX(QFontMetrics(this->font()), this->text(), x);
}

template <typename Base>
void TssInplaceSpinEdit<Base>::StartEdit(const QString& restoreText, const QString& text, bool)
{
    m_state.Starting = true;
    m_state.RestoreText = restoreText;
    SetText(text);
    this->show();
    // Showing formats the value again: an empty editor stays empty.
    if (m_null)
        ClearLine(this->lineEdit());
    this->lower();
    m_state.Starting = false;
}

template <typename Base>
void TssInplaceSpinEdit<Base>::SetSelLength(int length)
{
    QLineEdit* edit = this->lineEdit();
    edit->setSelection(edit->cursorPosition(), length);
}

template <typename Base>
void TssInplaceSpinEdit<Base>::SetCaret(int character, int)
{
    this->lineEdit()->setCursorPosition(character);
}

template <typename Base>
void TssInplaceSpinEdit<Base>::CaretHome()
{
    this->lineEdit()->home(false);
}

template <typename Base>
bool TssInplaceSpinEdit<Base>::event(QEvent* event)
{
    if (InplaceEditorTakesEvent(event))
        return true;
    if (event->type() == QEvent::KeyPress && IsTabKey(static_cast<QKeyEvent*>(event))) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return Base::event(event);
}

template <typename Base>
void TssInplaceSpinEdit<Base>::keyPressEvent(QKeyEvent* event)
{
    QLineEdit* edit = this->lineEdit();
    const bool selected = edit->hasSelectedText();
    if (SingleLineKey(
            m_state, event, edit->cursorPosition() == 0 && !selected,
            edit->cursorPosition() >= edit->text().size() && !selected,
            [this](QKeyEvent* key) { Base::keyPressEvent(key); }, [this] { SetText(m_state.RestoreText); }))
        return;
    if (m_null && !event->text().isEmpty() && event->text().at(0).isPrint()) {
        // The first character typed into an empty editor goes into the first
        // section of today's date or of midnight.
        m_null = false;
        if constexpr (std::is_same_v<Base, QTimeEdit>)
            this->setTime(QTime(0, 0));
        else
            this->setDate(QDate::currentDate());
        this->setSelectedSection(this->sectionAt(0));
    }
    Base::keyPressEvent(event);
}

// The control writes its value back into the line when shown or focused: an
// empty editor stays empty.
template <typename Base>
void TssInplaceSpinEdit<Base>::focusInEvent(QFocusEvent* event)
{
    Base::focusInEvent(event);
    if (m_null)
        ClearLine(this->lineEdit());
}

template <typename Base>
void TssInplaceSpinEdit<Base>::showEvent(QShowEvent* event)
{
    Base::showEvent(event);
    if (m_null)
        ClearLine(this->lineEdit());
}

template <typename Base>
void TssInplaceSpinEdit<Base>::stepBy(int steps)
{
    if (m_null) {
        m_null = false;
        if constexpr (std::is_same_v<Base, QTimeEdit>)
            this->setTime(QTime(0, 0));
        else
            this->setDate(QDate::currentDate());
        return;
    }
    Base::stepBy(steps);
}

template <typename Base>
void TssInplaceSpinEdit<Base>::focusOutEvent(QFocusEvent* event)
{
    Base::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        m_state.RequestCommit();
}

template class TssInplaceSpinEdit<QTimeEdit>;

// ---- date editor ----

TssInplaceDate::TssInplaceDate(IssInplaceEditHost& host, QWidget* view) : QLineEdit(view), m_state(host)
{
    HideWithoutBorder(this);
    setFrame(false);
    // The calendar's button: the arrow the list editor shows.
    QAction* open = addAction(DropDownArrow(*this), QLineEdit::TrailingPosition);
    GuardedConnect(open, &QAction::triggered, this, [this] { DropDown(); });
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    m_calendar = new QCalendarWidget(m_popup);
    // Typing goes to the line, never to the calendar's own year and month editor.
    m_calendar->setDateEditEnabled(false);
    layout->addWidget(m_calendar);
    // A day clicked, or reached with the arrows and taken with Enter.
    for (auto chosen : {&QCalendarWidget::clicked, &QCalendarWidget::activated})
        GuardedConnect(m_calendar, chosen, this, [this](QDate date) {
            setText(m_state.Host.DateText(date));
            CloseCalendar(false);
        });
    m_popup->installEventFilter(this);
    m_calendar->installEventFilter(this);
    // The calendar's grid takes the keys while it is open.
    for (QWidget* child : m_calendar->findChildren<QWidget*>())
        child->installEventFilter(this);
}

TssInplaceDate::~TssInplaceDate() = default;

QString TssInplaceDate::GetText() const
{
    QString typed = text();
    typed.remove(QLatin1Char('\r'));
    return typed.trimmed().isEmpty() ? QString() : typed;
}

void TssInplaceDate::SetText(const QString& value)
{
    QString line = value;
    line.remove(QLatin1Char('\r'));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    setText(line);
}

void TssInplaceDate::CaretFromPoint(int x, int, int& character, int& line) const
{
    line = 0;
    character = CharacterAtX(QFontMetrics(font()), text(), x);
}

void TssInplaceDate::StartEdit(const QString& restoreText, const QString& value, bool dropDown)
{
    m_state.Starting = true;
    m_state.RestoreText = restoreText;
    SetText(value);
    show();
    if (dropDown)
        DropDown();
    lower();
    m_state.Starting = false;
}

void TssInplaceDate::SetSelLength(int length) { setSelection(cursorPosition(), length); }

void TssInplaceDate::SetCaret(int character, int) { setCursorPosition(character); }

void TssInplaceDate::CaretHome() { home(false); }

void TssInplaceDate::DropDown()
{
    if (!isVisible() || m_popup->isVisible())
        return;
    QDate shown;
    if (!m_state.Host.ReadDate(text(), shown) || !shown.isValid())
        shown = QDate::currentDate();
    m_calendar->setSelectedDate(shown);
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

bool TssInplaceDate::IsCalendarOpen() const { return m_popup->isVisible(); }

bool TssInplaceDate::event(QEvent* event)
{
    if (InplaceEditorTakesEvent(event))
        return true;
    if (event->type() == QEvent::KeyPress && IsTabKey(static_cast<QKeyEvent*>(event))) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QLineEdit::event(event);
}

void TssInplaceDate::keyPressEvent(QKeyEvent* event)
{
    const bool selected = hasSelectedText();
    if (SingleLineKey(
            m_state, event, cursorPosition() == 0 && !selected, cursorPosition() >= text().size() && !selected,
            [this](QKeyEvent* key) { QLineEdit::keyPressEvent(key); }, [this] { SetText(m_state.RestoreText); }))
        return;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Down && mods == Qt::AltModifier) || (event->key() == Qt::Key_F4 && !mods)) {
        DropDown();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !mods) {
        StepDay(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TssInplaceDate::StepDay(int days)
{
    QDate day;
    if (GetText().isEmpty())
        day = QDate::currentDate();
    else if (m_state.Host.ReadDate(text(), day) && day.isValid())
        day = day.addDays(days);
    else
        return;
    setText(m_state.Host.DateText(day));
}

bool TssInplaceDate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_popup || watched == m_calendar || m_calendar->isAncestorOf(qobject_cast<QWidget*>(watched))) {
        // Keys typed quickly after the one that closed the calendar may still
        // come to it: they are the line's, in the order typed (a late Enter
        // commits the line, it never takes the calendar's day).
        if (event->type() == QEvent::KeyPress && !m_popup->isVisible() && isVisible()) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                CloseCalendar(true);
                return true;
            }
            const QString typed = key->text();
            if (!typed.isEmpty() && typed.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                TypeIntoLine(*key);
                return true;
            }
        }
        // A click outside closes the popup: the choice is cancelled.
        if (watched == m_popup && event->type() == QEvent::Hide && !m_closing)
            CloseCalendar(true);
    }
    return QLineEdit::eventFilter(watched, event);
}

void TssInplaceDate::TypeIntoLine(QKeyEvent& key)
{
    m_closing = true;
    m_popup->hide();
    m_closing = false;
    clear();
    setFocus(Qt::OtherFocusReason);
    QKeyEvent typed(QEvent::KeyPress, key.key(), key.modifiers(), key.text(), key.isAutoRepeat(), key.count());
    QLineEdit::keyPressEvent(&typed);
}

void TssInplaceDate::hideEvent(QHideEvent* event)
{
    // A hidden editor takes its calendar with it.
    if (m_popup->isVisible()) {
        m_closing = true;
        m_popup->hide();
        m_closing = false;
    }
    QLineEdit::hideEvent(event);
}

void TssInplaceDate::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The focus going into the open calendar (a click on a day takes it
    // there) is still the edit: the calendar ends it.
    if (m_popup->isVisible() || event->reason() == Qt::PopupFocusReason)
        return;
    m_state.RequestCommit();
}

void TssInplaceDate::CloseCalendar(bool cancelled)
{
    if (m_closing)
        return;
    m_closing = true;
    m_popup->hide();
    if (cancelled)
        SetText(m_state.RestoreText);
    hide();
    m_closing = false;
    m_state.RequestCommit();
}

TssInplaceTime::TssInplaceTime(IssInplaceEditHost& host, QWidget* view) : TssInplaceSpinEdit<QTimeEdit>(host, view)
{
    setDisplayFormat(QStringLiteral("HH:mm:ss"));
    setWrapping(true);
}
