#include "QstTestSupport.h"

#include "qst/core/document/QstTexts.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace {

class QstTexts : public QstLanguageTest {};

TEST_F(QstTexts, EnumerationNamesFollowTheLanguage)
{
    struct Case {
        std::function<QString(int)> toText;
        std::function<int(const QString&)> toValue;
        int first;
        QStringList french, english;
    };
    const auto numberType = [](int v) {
        QString t;
        QstNumberTypeToText(v, t);
        return t;
    };
    const Case cases[] = {
        {numberType, QstTextToNumberType, 0, {"Aucun", "Numérique entier", "Numérique réel"}, {"None", "Integer", "Float"}},
        {QstScrollPositionToText, QstTextToScrollPosition, 0, {"Minimum", "Maximum", "Moyenne", "Personalisée"},
         {"Minimum", "Maximum", "Average", "Custom"}},
        {QstSortOrderToText, QstTextToSortOrder, 0, {"Aucun", "Ascendant", "Descendant"}, {"None", "Ascending", "Descending"}},
        {QstDataSourceKindToText, nullptr, 1, {"Entête d'un motif", "Range", "Formule", "Fixe"},
         {"Header from a Pattern", "Range", "Formula", "Fixed"}},
    };
    InBoth([&](int language) {
        for (const Case& c : cases) {
            const QStringList& names = language == lgFrench ? c.french : c.english;
            for (int i = 0; i < names.size(); ++i) {
                EXPECT_EQ(c.toText(c.first + i), names[i]);
                if (c.toValue) {
                    EXPECT_EQ(c.toValue(names[i]), c.first + i) << names[i].toStdString();
                }
            }
            EXPECT_EQ(c.toText(c.first + int(names.size())), QString());
            EXPECT_EQ(c.toText(c.first - 1), QString());
            if (c.toValue) {
                EXPECT_EQ(c.toValue(QStringLiteral("nothing")), 0);
            }
        }
        EXPECT_EQ(QstBoolToText(true), language == lgFrench ? "Oui" : "Yes");
        EXPECT_EQ(QstBoolToText(false), language == lgFrench ? "Non" : "No");
    });
}

TEST_F(QstTexts, BooleanTextsReadOnlyInTheirOwnLanguage)
{
    EXPECT_TRUE(QstTextToBool(QStringLiteral("Oui")));
    EXPECT_FALSE(QstTextToBool(QStringLiteral("Yes")));
    EXPECT_FALSE(QstTextToBool(QStringLiteral("oui")));
    Language(lgEnglish);
    EXPECT_FALSE(QstTextToBool(QStringLiteral("Oui")));
    EXPECT_TRUE(QstTextToBool(QStringLiteral("Yes")));
}

TEST_F(QstTexts, NumberTypeOutsideItsTableLeavesTheText)
{
    QString text = QStringLiteral("kept");
    QstNumberTypeToText(3, text);
    EXPECT_EQ(text, "kept");
    QstNumberTypeToText(-1, text);
    EXPECT_EQ(text, "kept");
}

TEST_F(QstTexts, UndoCaptionsCutLongInputs)
{
    const QString twenty = QStringLiteral("abcdefghijklmnopqrst");
    InBoth([&](int language) {
        const bool fr = language == lgFrench;
        EXPECT_EQ(QstInputUndoCaption(2, 12, twenty),
                  fr ? "Saisie de \"abcdefghijklmnopqrst\" dans B12" : "Input \"abcdefghijklmnopqrst\" at B12");
        EXPECT_EQ(QstInputUndoCaption(2, 12, twenty + QLatin1Char('u')),
                  fr ? "Saisie de \"abcdefghijklmnopq...\" dans B12" : "Input \"abcdefghijklmnopq...\" at B12");
        EXPECT_EQ(QstInputUndoCaption(28, 1, QString()), fr ? "Effacer la valeur en AB1" : "Delete value at AB1");
    });
}

TEST_F(QstTexts, SplitAtQuestionMark)
{
    struct Case {
        const char* text;
        bool split;
        const char* head;
        const char* tail;
    };
    const Case cases[] = {
        {"Pattern?Name", true, "Pattern", "Name"},
        {"?Name", false, "", "?Name"},
        {"Name", false, "", "Name"},
        {"a?b?c", true, "a", "b?c"},
        {"a?", true, "a", ""},
    };
    for (const Case& c : cases) {
        QString head = QStringLiteral("old"), tail;
        EXPECT_EQ(QstSplitAtQuestionMark(QString::fromUtf8(c.text), head, tail), c.split) << c.text;
        EXPECT_EQ(head, QString::fromUtf8(c.head)) << c.text;
        EXPECT_EQ(tail, QString::fromUtf8(c.tail)) << c.text;
    }
}

TEST_F(QstTexts, AppendLine)
{
    QString text;
    QstAppendLine(QStringLiteral("one"), text);
    EXPECT_EQ(text, "one");
    QstAppendLine(QStringLiteral("two"), text);
    EXPECT_EQ(text, "one\rtwo");
}

TEST_F(QstTexts, FontFromOneLine)
{
    QFont font;
    QColor color;
    ASSERT_TRUE(QstFontFromText(QStringLiteral("Arial,0,12,5,FF"), font, color, false));
    EXPECT_EQ(font.family(), "Arial");
    EXPECT_EQ(font.pointSize(), 12);
    EXPECT_TRUE(font.bold());
    EXPECT_FALSE(font.italic());
    EXPECT_TRUE(font.underline());
    EXPECT_EQ(color, QColor(255, 0, 0));
    // Texts that do not parse change nothing.
    for (const char* bad : {"Arial,0,12,5", "Arial,0,big,0,0", "Arial,0,12,0,zz", "Arial,0,-3,0,0", ""}) {
        QFont untouched(QStringLiteral("Courier"), 9);
        QColor c(1, 2, 3);
        EXPECT_FALSE(QstFontFromText(QString::fromUtf8(bad), untouched, c, false)) << bad;
        EXPECT_EQ(untouched.family(), "Courier");
        EXPECT_EQ(c, QColor(1, 2, 3));
    }
}

TEST_F(QstTexts, FontFacesCheckedAgainstTheInstalledOnes)
{
    QFont font;
    QColor color;
    // Without a GUI application there is nothing to check against.
    ASSERT_TRUE(QstFontFromText(QStringLiteral("No Such Face Anywhere,0,10,0,0"), font, color, true));
    EXPECT_EQ(font.family(), "No Such Face Anywhere");
    static int argc = 1;
    static char name[] = "qst_core_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ASSERT_TRUE(QstFontFromText(QStringLiteral("No Such Face Anywhere,0,10,0,0"), font, color, true));
    EXPECT_EQ(font.family(), "Microsoft Sans Serif");
    const QStringList installed = QFontDatabase::families();
    ASSERT_FALSE(installed.isEmpty());
    ASSERT_TRUE(QstFontFromText(installed.first() + QStringLiteral(",0,10,0,0"), font, color, true));
    EXPECT_EQ(font.family(), installed.first());
    ASSERT_TRUE(QstFontFromText(QStringLiteral("No Such Face Anywhere,0,10,0,0"), font, color, false));
    EXPECT_EQ(font.family(), "No Such Face Anywhere");
}

} // namespace
