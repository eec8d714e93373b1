#include "common/gui/QtMessageBoxPresenter.h"

#include "common/gui/ApplicationMainForm.h"
#include "common/gui/ErrorWithLogDetails.h"
#include "common/gui/FittedMessage.h"
#include "common/gui/GuiErrorGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QMessageBox::Icon IconOf(unsigned flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The buttons of the set in `flags`, in the order the box shows them.
std::vector<QMessageBox::StandardButton> ButtonsOf(unsigned flags)
{
    switch (flags & MB_BUTTONMASK) {
    case MB_OKCANCEL:
        return {QMessageBox::Ok, QMessageBox::Cancel};
    case MB_YESNOCANCEL:
        return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case MB_YESNO:
        return {QMessageBox::Yes, QMessageBox::No};
    default:
        return {QMessageBox::Ok};
    }
}

QWidget* BoxOwner()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return ApplicationMainForm();
}

// How wide the box lays out its text. The box opens as wide as its text
// needs up to half the screen (500 pixels at most) and wraps the text at
// what that width leaves beside its icon: a message wrapped at that width
// beforehand keeps its lines in the box.
int TextWidth(QMessageBox& box, const QRect& area)
{
    const int boxWidth = std::min(area.width() / 2, 500);
    QLabel* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QLayout* layout = box.layout();
    if (!label || !layout)
        return boxWidth - 100;
    // Laid out without a text of its own, which would widen it.
    label->setText(QString());
    layout->setGeometry(QRect(0, 0, boxWidth, area.height()));
    const int indent = std::max(0, label->indent());
    return std::max(1, label->contentsRect().width() - 2 * label->margin() - indent);
}

// A box whose Ctrl+C copies its message as written: its label shows the
// lines the message was wrapped in to fit, a word wider than the box broken
// at its edge. What is selected in the label is copied as the message has
// it; with nothing selected, the whole message.
class TWrittenMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    void SetMessage(const TFittedMessage& fitted, const QString& written)
    {
        m_fitted = fitted;
        m_written = written;
        if (QLabel* label = Label())
            label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != Label() || !IsCopy(event))
            return QMessageBox::eventFilter(watched, event);
        // Claimed before the label's own copy of its wrapped lines.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        CopyWritten();
        return true;
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!IsCopy(event)) {
            QMessageBox::keyPressEvent(event);
            return;
        }
        CopyWritten();
        event->accept();
    }

private:
    QLabel* Label() const { return findChild<QLabel*>(QStringLiteral("qt_msgbox_label")); }
    static bool IsCopy(QEvent* event)
    {
        return (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
               static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy);
    }
    void CopyWritten()
    {
        RunGuarded(this, [this] { CopyWrittenNow(); });
    }
    void CopyWrittenNow() const
    {
        const QLabel* label = Label();
        QString copied = m_written;
        if (label && label->hasSelectedText()) {
            const qsizetype from = label->selectionStart();
            copied = WrittenPart(m_fitted, m_written, from, from + label->selectedText().size());
        }
        QGuiApplication::clipboard()->setText(copied);
    }

    TFittedMessage m_fitted;
    QString m_written;
};

} // namespace

QMessageBox* TQtMessageBoxPresenter::CreateBox(const QString& text, const QString& caption, unsigned flags)
{
    const std::vector<QMessageBox::StandardButton> buttons = ButtonsOf(flags);
    QMessageBox::StandardButtons set;
    for (const QMessageBox::StandardButton button : buttons)
        set |= button;
    auto* box = new TWrittenMessageBox(IconOf(flags), caption, QString(), set, BoxOwner());
    // Without a default of its own Qt would pick the accepting button (Yes
    // or OK), whatever the question: the default is always said here.
    const std::size_t defaultButton = (flags & MB_DEFMASK) >> 8;
    box->setDefaultButton(buttons.at(defaultButton < buttons.size() ? defaultButton : 0));
    box->setTextFormat(Qt::PlainText);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    ShowWithinTheScreen(*box, shown);
    return box;
}

void TQtMessageBoxPresenter::ShowWithinTheScreen(QMessageBox& box, const QString& text)
{
    // The box's height must leave room for its buttons and its details.
    const QRect area = DialogScreenArea(box.parentWidget());
    const QLabel* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QSize room(TextWidth(box, area), area.height() * 9 / 10 - 40 - 80 - 200);
    // The details hold some pages at most, whatever the message quotes.
    const QString bounded = BoundedDetails(text);
    const TFittedMessage fitted = FitMessage(bounded, label ? label->font() : box.font(), room);
    box.setText(fitted.Text);
    if (auto* written = dynamic_cast<TWrittenMessageBox*>(&box))
        written->SetMessage(fitted, bounded);
    if (!fitted.Cut)
        return;
    box.setDetailedText(bounded);
    // The details button speaks as the error dialog's does.
    for (QAbstractButton* button : box.buttons()) {
        if (box.buttonRole(button) != QMessageBox::ActionRole)
            continue;
        button->setText(DetailsButtonText(false));
        // The box names the button anew when it is pressed, in a handler
        // that may run after this one: named once the press is over.
        GuardedConnect(button, &QAbstractButton::clicked, &box, [button, shown = false]() mutable {
            shown = !shown;
            const QString text = DetailsButtonText(shown);
            QMetaObject::invokeMethod(button, [button, text] { button->setText(text); }, Qt::QueuedConnection);
        });
    }
}

int TQtMessageBoxPresenter::AnswerOf(int standardButton)
{
    switch (standardButton) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return IDCANCEL;
    }
}

int TQtMessageBoxPresenter::Show(const QString& text, const QString& caption, unsigned flags)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    std::unique_ptr<QMessageBox> box(CreateBox(text, caption, flags));
    return AnswerOf(box->exec());
}
