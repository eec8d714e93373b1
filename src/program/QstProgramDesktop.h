#pragma once
// The questionnaire's desktop as the program fills it: the desktop services
// of the forms (web and mail addresses only, documents the program wrote,
// the file dialogs) and the main window, which hears of selections, editors
// and inputs through posted events.

#include "qst/core/interaction/QstDesktop.h"

#include <QEvent>
#include <QPointer>

class QWidget;

// Posted to the main window: the type is QEvent::User plus the message (0x401, 0x402, 0x403).
class TQstNotifyEvent : public QEvent {
public:
    TQstNotifyEvent(int message, int flag) : QEvent(Type(message)), Message(message), Flag(flag) {}
    static QEvent::Type Type(int message) { return QEvent::Type(QEvent::User + message); }
    const int Message;
    const int Flag;
};

class TQstProgramDesktop final : public IQstDesktop {
public:
    explicit TQstProgramDesktop(QWidget* mainWindow) : m_mainWindow(mainWindow) {}
    bool OpenAddress(const QUrl& url) override;
    TShellOpenResult OpenDocument(const QString& path) override;
    QString ChooseFileToOpen(const QString& filter) override;
    QString ChooseFileToSave(const QString& proposed, const QString& filter, const QString& suffix) override;
    void NotifyMainWindow(int message, int flag) override;

private:
    QPointer<QWidget> m_mainWindow;
};
