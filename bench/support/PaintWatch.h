#pragma once
// Counts the paints of the widget it watches (installed as its event
// filter): a benchmark that opens a window waits for the first.

#include <QEvent>
#include <QObject>

class TPaintWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return QObject::eventFilter(watched, event);
    }
    int Paints = 0;
};
