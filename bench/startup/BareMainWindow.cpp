// A bare Qt main window, started the way the program starts its own: shown from
// the message loop, the monotonic clock written to stderr at the first showing,
// then closed, which ends the loop.
//
// It shows the same kind of text the program's first window shows: a list
// under tabs, its rows named in text, each with a small image that carries a
// letter drawn in the window's font. Both sides thus pay for the fonts before
// their first showing, and what is compared is the rest of the program's
// start.

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <ctime>

namespace {

QIcon Sheet(QColor fill, QChar mark)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(fill.darker(160));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(mark));
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare main window"));
    window.resize(1024, 700);
    auto* tabs = new QTabWidget(&window);
    const QIcon icons[] = {Sheet(QColor(40, 160, 60), u'C'), Sheet(QColor(40, 90, 190), u'Q'),
                           Sheet(QColor(230, 140, 20), u'F')};
    for (const QString& page : {QStringLiteral("Models"), QStringLiteral("Campaigns"), QStringLiteral("Messages")}) {
        auto* list = new QTreeWidget(tabs);
        list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Owner"), QStringLiteral("Modified")});
        for (int row = 0; row < 20; ++row) {
            auto* item = new QTreeWidgetItem(list, {QStringLiteral("%1 %2").arg(page).arg(row + 1),
                                                    QStringLiteral("user%1").arg(row % 4),
                                                    QStringLiteral("2026-12-%1").arg(row + 1, 2, 10, QChar(u'0'))});
            item->setIcon(0, icons[row % 3]);
        }
        tabs->addTab(list, page);
    }
    window.setCentralWidget(tabs);
    window.statusBar()->showMessage(QStringLiteral("Not connected"));
    QTimer::singleShot(0, &window, [&window] {
        window.show();
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(stderr, "first-show-ns %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        window.close();
    });
    return app.exec();
}
