#pragma once
// The program's application object: every event handler runs under the one GUI
// error guard, so an exception that leaves one (an event filter, a widget's
// event function, a queued slot call) ends in HandleGuiException instead of
// unwinding into the event loop.

#include <QApplication>

class THxApplication : public QApplication {
public:
    THxApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
