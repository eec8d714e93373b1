#pragma once
// A test's look at a window that the code under test makes and runs itself
// (a modal box, a log viewer): while the watch lives, `seen` is called with
// each window of class W just after its own show handler has run, inside the
// window's event loop, so that it may read, grab, press or close the window.

#include <QApplication>
#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

template <class W>
class TShownWindowWatch : public QObject {
public:
    explicit TShownWindowWatch(std::function<void(W&)> seen) : m_seen(std::move(seen))
    {
        qApp->installEventFilter(this);
    }
    ~TShownWindowWatch() override { qApp->removeEventFilter(this); }
    TShownWindowWatch(const TShownWindowWatch&) = delete;
    TShownWindowWatch& operator=(const TShownWindowWatch&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || event->spontaneous())
            return false;
        W* window = dynamic_cast<W*>(watched);
        if (!window)
            return false;
        // The window's own handler first (it places and sizes what the test
        // reads), then the test; the event is then spent.
        static_cast<QObject*>(window)->event(event);
        m_seen(*window);
        return true;
    }

private:
    std::function<void(W&)> m_seen;
};
