#include "common/gui/QtMessageBoxPresenter.h"

#include "common/gui/ApplicationMainForm.h"

#include <QApplication>
#include <QMessageBox>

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

} // namespace

QMessageBox* TQtMessageBoxPresenter::CreateBox(const QString& text, const QString& caption, unsigned flags)
{
    const std::vector<QMessageBox::StandardButton> buttons = ButtonsOf(flags);
    QMessageBox::StandardButtons set;
    for (const QMessageBox::StandardButton button : buttons)
        set |= button;
    auto* box = new QMessageBox(IconOf(flags), caption, QString(), set, BoxOwner());
    // Without a default of its own Qt would pick the accepting button (Yes
    // or OK), whatever the question: the default is always said here.
    const std::size_t defaultButton = (flags & MB_DEFMASK) >> 8;
    box->setDefaultButton(buttons.at(defaultButton < buttons.size() ? defaultButton : 0));
    box->setTextFormat(Qt::PlainText);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    box->setText(shown);
    return box;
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
