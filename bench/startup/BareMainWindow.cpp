// A bare Qt main window, started the way the program starts its own: shown from
// the message loop, the monotonic clock written to stderr at the first showing,
// then closed, which ends the loop.

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare main window"));
    window.resize(1024, 700);
    QTimer::singleShot(0, &window, [&window] {
        window.show();
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(stderr, "first-show-ns %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        window.close();
    });
    return app.exec();
}
