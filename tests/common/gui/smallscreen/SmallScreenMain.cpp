#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// The offscreen platform's screen is 800 x 600 unless it is told otherwise
// before the application starts: these tests look at dialogs on a laptop's
// 1366 x 768.
int main(int argc, char** argv)
{
    const QString config = QDir::temp().filePath(QStringLiteral("hx-smallscreen-%1.json").arg(QCoreApplication::applicationPid()));
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        QFile file(config);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(R"({"screens": [{"name": "Laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                           "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            file.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
        }
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    QFile::remove(config);
    return result;
}
