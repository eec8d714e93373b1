// File names cut in the bytes a file system counts, between graphemes and
// never inside a surrogate pair or an emoji sequence, whatever the grapheme
// finder says; and the names a save dialog is offered for a document: its
// name alone, never a folder.

#include "common/system/FileNames.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QString Smileys(int count) { return QString::fromUcs4(U"\U0001F600").repeated(count); }

bool HasLoneSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && (i + 1 == text.size() || !text.at(i + 1).isLowSurrogate()))
            return true;
        if (text.at(i).isLowSurrogate() && (i == 0 || !text.at(i - 1).isHighSurrogate()))
            return true;
    }
    return false;
}

qsizetype Bytes(const QString& text) { return QFile::encodeName(text).size(); }

// Thai or Devanagari before emoji: the finder of the Qt built with places
// boundaries between the halves of each pair there.
TEST(FileNames, CutsNeverSplitAPairOrASequenceWhateverTheFinderSays)
{
    const QString thai = QStringLiteral("\u0E01\u0E33"); // กำ
    const QString devanagari = QStringLiteral("\u0928\u092E\u0938\u094D\u0924\u0947"); // नमस्ते
    const QString family = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467"); // 18 bytes
    const QString wave = QString::fromUcs4(U"\U0001F44B\U0001F3FD"); // a hand and its skin tone, 8 bytes
    struct Case {
        const char* what;
        QString text;
        qsizetype room;
        QString kept;
    };
    const Case cases[] = {
        // 6 + 400 bytes: 62 smileys after the Thai fill 254 of 255.
        {"Thai and smileys", thai + Smileys(100), 255, thai + Smileys(62)},
        {"Devanagari and smileys", devanagari + Smileys(100), 255, devanagari + Smileys(59)},
        {"Thai and smileys, odd room", thai + Smileys(100), 9, thai},
        {"Thai and smileys, one fits", thai + Smileys(100), 10, thai + Smileys(1)},
        // 52 bytes that fit are kept as they are.
        {"fits", thai + Smileys(11) + QStringLiteral("a.b"), 255, thai + Smileys(11) + QStringLiteral("a.b")},
        {"fits exactly", thai + Smileys(11) + QStringLiteral("a.b"), 53, thai + Smileys(11) + QStringLiteral("a.b")},
        {"family sequences", thai + family.repeated(20), 6 + 18 * 3 + 17, thai + family.repeated(3)},
        {"skin tones", thai + wave.repeated(20), 6 + 8 * 2 + 7, thai + wave.repeated(2)},
        {"Persian with its non-joiner", QStringLiteral("\u0646\u0627\u0645\u0647\u200C\u0647\u0627").repeated(30), 15,
         QStringLiteral("\u0646\u0627\u0645\u0647\u200C\u0647\u0627")},
        {"a letter under marks, no grapheme fits", QStringLiteral("a") + QStringLiteral("\u0301").repeated(200), 7,
         QStringLiteral("a\u0301\u0301\u0301")},
        {"a smiley that does not fit", Smileys(2), 3, QString()},
        // A sign written before the letters it belongs to goes with them.
        {"a prepended sign before Thai", QStringLiteral("x\u0600") + thai.repeated(3), 5, QStringLiteral("x")},
        {"a prepended sign before Devanagari", QStringLiteral("x\u0600") + devanagari, 5, QStringLiteral("x")},
        {"a prepended sign and its letter fit", QStringLiteral("x\u0600") + thai.repeated(3), 9,
         QStringLiteral("x\u0600") + thai},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString kept = EncodedFileNameStart(c.text, c.room);
        EXPECT_EQ(kept, c.kept) << Bytes(kept) << " bytes";
        EXPECT_FALSE(HasLoneSurrogate(kept));
        EXPECT_LE(Bytes(kept), c.room);
    }
}

TEST(FileNames, FittedNamesKeepTheirTypeAndWholeCharacters)
{
    const QString thai = QStringLiteral("\u0E01\u0E33");
    struct Case {
        const char* what;
        QString name;
        QString fitted;
    };
    const Case cases[] = {
        // 406 bytes and the type: 61 smileys and the Thai take 250 of the 251 left.
        {"Thai and smileys", thai + Smileys(100) + QStringLiteral(".txt"), thai + Smileys(61) + QStringLiteral(".txt")},
        {"fits", thai + Smileys(11) + QStringLiteral(".txt"), thai + Smileys(11) + QStringLiteral(".txt")},
        {"accented", QStringLiteral("\u00E9").repeated(130) + QStringLiteral(".pdf"),
         QStringLiteral("\u00E9").repeated(125) + QStringLiteral(".pdf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString fitted = FittedFileName(c.name, 255);
        EXPECT_EQ(fitted, c.fitted) << Bytes(fitted) << " bytes";
        EXPECT_FALSE(HasLoneSurrogate(fitted));
        EXPECT_LE(Bytes(fitted), 255);
    }
}

// A document's name proposes a file name alone, whatever folders it names.
TEST(FileNames, AProposalIsTheDocumentsNameAloneWithItsNewType)
{
    struct Case {
        const char* documentName;
        const char* proposed;
    };
    const Case cases[] = {
        {"Orders-2026.qstx", "Orders-2026.pdf"},
        {"../../../x.qstx", "x.pdf"},
        {"/etc/cron.d/x.qstx", "x.pdf"},
        {"..\\..\\win.qstx", "win.pdf"},
        {"C:\\Users\\me\\budget.qstx", "budget.pdf"},
        {"a.b.qstx", "a.b.pdf"},
        {"Budget 2027", "Budget 2027.pdf"},
        {".bashrc", "bashrc.pdf"},
        {"../.profile.qstx", "profile.pdf"},
        {"dir/", ""},
        {"..", ""},
        {"", ""},
        {"a\nb\t.qstx", "ab.pdf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProposedFileName(QString::fromUtf8(c.documentName), QStringLiteral(".pdf")).toStdString(),
                  c.proposed)
            << c.documentName;
    // Fitted to what a name takes, its type kept.
    const QString accented = QStringLiteral("\u00E9").repeated(130);
    EXPECT_EQ(ProposedFileName("dir/" + accented + ".qstx", QStringLiteral(".xlsx")),
              QStringLiteral("\u00E9").repeated(125) + QStringLiteral(".xlsx"));
    EXPECT_EQ(ProposedFileName(accented, QStringLiteral(".pdf"), 143), QStringLiteral("\u00E9").repeated(69) + ".pdf");
}

} // namespace
