// Layers point one way: a source under a lower layer's folder never includes a
// header of a higher layer or of a sibling. The map is the one in ARCHITECTURE.md.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct TLayerRule {
    const char* Folder;
    QStringList Forbidden;
};

const TLayerRule kRules[] = {
    {"common", {"hxclient", "spreadsheet", "qst", "forms", "program"}},
    {"hxclient", {"spreadsheet", "qst", "forms", "program"}},
    {"spreadsheet", {"hxclient", "qst", "forms", "program"}},
    {"qst", {"forms", "program"}},
    {"forms", {"program"}},
};

// "file:line: include" for every include of `forbidden` folders below src/<folder>.
QStringList ForbiddenIncludes(const TLayerRule& rule)
{
    const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"](%1)/)")
                                         .arg(rule.Forbidden.join(QLatin1Char('|'))));
    const QString root = QStringLiteral(HX_SOURCE_DIR "/src/") + QLatin1String(rule.Folder);
    QStringList found;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            found << path + QStringLiteral(": unreadable");
            continue;
        }
        int lineNumber = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            ++lineNumber;
            if (include.match(line).hasMatch())
                found << QStringLiteral("%1:%2: %3").arg(path).arg(lineNumber).arg(line);
        }
    }
    return found;
}

TEST(Layers, NoLowerLayerIncludesAHigherOne)
{
    for (const TLayerRule& rule : kRules) {
        const QStringList found = ForbiddenIncludes(rule);
        EXPECT_TRUE(found.isEmpty()) << rule.Folder << ":\n" << found.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(Layers, TheCheckSeesAnInclude)
{
    // A check that finds nothing because it reads nothing would pass forever.
    const TLayerRule programIncludesCommon{"program", {"common"}};
    EXPECT_FALSE(ForbiddenIncludes(programIncludesCommon).isEmpty());
}

} // namespace
