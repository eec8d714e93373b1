#pragma once
// The SQL script the server generates for a compartment, shown read-only as
// plain text: the client never runs it.

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

class TfrmHXCompSQL : public QDialog {
public:
    explicit TfrmHXCompSQL(QWidget* owner);

    // Shows the lines and returns when the window closes.
    static void Execute(QWidget* parent, const QStringList& script);
    void Prepare(const QStringList& script);

    QPlainTextEdit* memo = nullptr;
    QPushButton* btnOK = nullptr;
};
