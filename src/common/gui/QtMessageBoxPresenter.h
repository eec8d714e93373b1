#pragma once
// Message boxes shown with Qt: modal, owned by the application's active window
// (or the main window), the text shown as plain text.

#include "common/messages/MessageBoxPresenter.h"

class QMessageBox;
class QString;

class TQtMessageBoxPresenter : public IMessageBoxPresenter {
public:
    int Show(const QString& text, const QString& caption, unsigned flags) override;

    // The box for `flags`, not shown yet (the caller owns it).
    static QMessageBox* CreateBox(const QString& text, const QString& caption, unsigned flags);
    // The program's answer for a button of the box.
    static int AnswerOf(int standardButton);

private:
    // Sets `text`, cut to what the screen holds; the whole text then shows
    // behind the box's details button.
    static void ShowWithinTheScreen(QMessageBox& box, const QString& text);
};
