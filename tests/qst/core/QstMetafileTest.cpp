// Metafile pictures: the demo's EMF and WMF drawn as LibreOffice draws them,
// and hostile ones refused by the record walk before a converter sees them.

#include "support/qst/MetafileShots.h"

#include "qst/core/document/QstCellInfo.h"
#include "qst/core/document/QstMetafile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace {

using TKind = TQstMetafile::TKind;

// The non-const data() detaches b from any array it shares its bytes with, so patching a copy of a
// demo metafile leaves the demo's own bytes alone. The caller picks an offset with four bytes
// still in the array.
void Put32(QByteArray& b, qsizetype at, quint32 v) { qToLittleEndian(v, b.data() + at); }
void Put16(QByteArray& b, qsizetype at, quint16 v) { qToLittleEndian(v, b.data() + at); }

// Where the first record of `type` starts (EMF record types, WMF functions); -1 for none.
qsizetype EmfRecord(const QByteArray& b, quint32 type)
{
    // An EMF record opens with its type and then its size in bytes, so eight bytes must remain
    // before either is read.
    for (qsizetype at = 0; at + 8 <= b.size();) {
        if (qFromLittleEndian<quint32>(b.constData() + at) == type)
            return at;
        const quint32 size = qFromLittleEndian<quint32>(b.constData() + at + 4);
        // A size below the eight bytes already read would stall the walk, and 0 would repeat the
        // same record forever.
        if (size < 8)
            return -1;
        at += size;
    }
    return -1;
}
qsizetype WmfRecord(const QByteArray& b, quint16 function)
{
    // WMF records follow a 22-byte placeable header and the 18-byte standard header, so the first
    // one starts at 40. Each opens with its size in 16-bit words, then the function at offset 4.
    for (qsizetype at = 22 + 18; at + 6 <= b.size();) {
        if (qFromLittleEndian<quint16>(b.constData() + at + 4) == function)
            return at;
        const quint32 words = qFromLittleEndian<quint32>(b.constData() + at);
        // Three words are the size and the function alone. Anything less cannot be a record and
        // could keep the walk in place.
        if (words < 3)
            return -1;
        at += 2 * words;
    }
    return -1;
}

// An EMF of the demo's frame: its header, `records` and the end record.
QByteArray Emf(const QByteArray& records, int count)
{
    QByteArray header = DemoMetafileBytes(kDemoEmf).left(88);
    // The explicit length of 20 is needed because the bytes contain zeros, at which a plain C
    // string would end. They read as type 14, size 20.
    const QByteArray end("\x0e\0\0\0\x14\0\0\0\0\0\0\0\x10\0\0\0\x14\0\0\0", 20);
    // The header must agree with the bytes that follow it: total size at 48, record count at 52.
    // The count adds 2 for the header and the end record, so one record gives 3.
    Put32(header, 48, quint32(88 + records.size() + end.size()));
    Put32(header, 52, quint32(count + 2));
    return header + records + end;
}

// An EMF whose only record writes `text` (UTF-16) at the top left.
QByteArray EmfText(const QString& text)
{
    QByteArray chars(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // Pads the text to a multiple of four bytes. "Bonjour" takes 14 bytes and gets 2 more; the
    // outer % 4 adds nothing when the length already fits.
    chars.append(QByteArray((4 - chars.size() % 4) % 4, '\0'));
    QByteArray record(76, '\0');
    Put32(record, 0, 84);
    // The size covers the 76 fixed bytes and the padded text, 76 + 16 = 92 for "Bonjour", while
    // the count at 44 leaves the padding out. The 76 at offset 48 says where the text starts,
    // counted from the record's start.
    Put32(record, 4, quint32(76 + chars.size()));
    Put32(record, 24, 1);
    Put32(record, 44, quint32(text.size()));
    Put32(record, 48, 76);
    return Emf(record + chars, 1);
}

TEST(QstMetafile, TheDemoMetafilesDrawAsLibreOfficeDrawsThem)
{
    TMetafileGuiApplication application;
    const QString shots = qEnvironmentVariable("HX_SHOTS_DIR");
    for (const TDemoMetafile& m : {kDemoEmf, kDemoWmf, kDemoAttachedEmf}) {
        SCOPED_TRACE(m.File);
        const auto kind = TQstMetafile::KindOf(QString::fromLatin1(m.File).section(u'.', -1));
        // The kind comes from the file's extension and is dereferenced below, so an unknown
        // extension has to stop the test here.
        ASSERT_TRUE(kind);
        TQstMetafile metafile(DemoMetafileBytes(m), *kind);
        const QImage drawn = metafile.Render();
        ASSERT_FALSE(drawn.isNull()) << metafile.Refusal().toStdString();
        // 2.5 x 1.25 inches at 96 pixels an inch.
        EXPECT_EQ(drawn.size(), QSize(240, 120));
        EXPECT_EQ(FindGround(drawn, m.Ground), QRect(0, 0, 240, 120));
        // Font and edge rendering may differ slightly, so the share of differing pixels is held
        // under a tolerance instead of asking for equal images.
        EXPECT_LT(DifferingShare(drawn, DemoMetafileReference(m)), kMetafileTolerance);
        if (!shots.isEmpty())
            drawn.save(QDir(shots).filePath(QStringLiteral("metafile-%1.png").arg(QLatin1String(m.File))));
    }
}

// Each hostile metafile is refused by the walk (Check) with what is wrong,
// at once: the converter never sees it.
TEST(QstMetafile, HostileMetafilesAreRefusedBeforeAConverterSeesThem)
{
    TMetafileGuiApplication application;
    const QByteArray emf = DemoMetafileBytes(kDemoEmf);
    const QByteArray wmf = DemoMetafileBytes(kDemoWmf);
    ASSERT_FALSE(emf.isEmpty());
    ASSERT_FALSE(wmf.isEmpty());
    const auto emfAt = [&](quint32 type) { return EmfRecord(emf, type); };
    const auto wmfAt = [&](quint16 function) { return WmfRecord(wmf, function); };
    QByteArray endless;
    // 250000 records are well over the 200000 the walk allows. Each is valid in itself, so only
    // their number can cause the refusal.
    for (int i = 0; i < 250000; ++i)
        endless.append("\x12\0\0\0\x0c\0\0\0\x01\0\0\0", 12);  // EMR_SETBKMODE
    struct Case {
        const char* what;
        TKind kind;
        std::function<QByteArray()> bytes;
        const char* says;
    };
    // Each row damages one thing in a fresh copy. In the EMF, 92 is the size field of the first
    // record after the 88-byte header, hence "record 17 at 88". In the WMF, 22 + 10 and 22 + 12
    // are the declared object count and largest record, and 40 is the first record's size. Cutting
    // 6 bytes off the WMF removes its three-word end record.
    const Case cases[] = {
        {"emf huge frame", TKind::Emf, [&] { QByteArray b = emf; Put32(b, 32, 0x7FFFFFFF); return b; }, "frame of"},
        {"emf empty frame", TKind::Emf, [&] { QByteArray b = emf; Put32(b, 32, 0); return b; }, "empty frame"},
        {"emf no reference device", TKind::Emf, [&] { QByteArray b = emf; Put32(b, 72, 0); return b; }, "reference device"},
        {"emf endless records", TKind::Emf, [&] { return Emf(endless, 250000); }, "more than 200000 records"},
        {"emf record of no size", TKind::Emf, [&] { QByteArray b = emf; Put32(b, 92, 0); return b; }, "record 17 at 88"},
        {"emf record past the end", TKind::Emf, [&] { QByteArray b = emf; Put32(b, 92, 0x10000); return b; }, "record 17 at 88"},
        {"emf no end record", TKind::Emf, [&] { return emf.left(emfAt(14)); }, "no end record"},
        {"emf cut short", TKind::Emf, [&] { return emf.left(60); }, "no EMF header"},
        {"emf text outside its record", TKind::Emf,
         [&] { QByteArray b = emf; Put32(b, emfAt(84) + 48, 0xFFFF0000); return b; }, "a text of 10 characters"},
        {"emf points outside their record", TKind::Emf,
         [&] { QByteArray b = emf; Put32(b, emfAt(86) + 24, 1000000); return b; }, "1000000 points"},
        {"emf object past the table", TKind::Emf,
         [&] { QByteArray b = emf; Put32(b, emfAt(37) + 8, 9999); return b; }, "object 9999"},
        {"wmf huge frame", TKind::Wmf, [&] { QByteArray b = wmf; Put16(b, 10, 32767); Put16(b, 14, 1); return b; }, "frame of"},
        {"wmf record of no size", TKind::Wmf, [&] { QByteArray b = wmf; Put32(b, 40, 0); return b; }, "of 0 words"},
        {"wmf record past the largest declared", TKind::Wmf, [&] { QByteArray b = wmf; Put32(b, 22 + 12, 4); return b; },
         "of 5 words"},
        {"wmf no end record", TKind::Wmf, [&] { return wmf.left(wmf.size() - 6); }, "no end record"},
        {"wmf object past the table", TKind::Wmf,
         [&] { QByteArray b = wmf; Put16(b, wmfAt(0x012D) + 6, 50); return b; }, "object 50"},
        {"wmf more objects than declared", TKind::Wmf, [&] { QByteArray b = wmf; Put16(b, 22 + 10, 1); return b; },
         "more objects than the 1 declared"},
        {"wmf text past its record", TKind::Wmf,
         [&] { QByteArray b = wmf; Put16(b, wmfAt(0x0521) + 6, 3000); return b; }, "a text of 3000 characters"},
        {"wmf points past their record", TKind::Wmf,
         [&] { QByteArray b = wmf; Put16(b, wmfAt(0x0324) + 6, 30000); return b; }, "points outside"},
        {"wmf cut short", TKind::Wmf, [&] { return wmf.left(30); }, "no WMF header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer clock;
        clock.start();
        TQstMetafile metafile(c.bytes(), c.kind);
        EXPECT_FALSE(metafile.Check());
        EXPECT_TRUE(metafile.Refusal().contains(QLatin1String(c.says))) << metafile.Refusal().toStdString();
        // Render must give nothing after a failed Check, and the time limit covers building the
        // bytes, Check and Render together.
        EXPECT_TRUE(metafile.Render().isNull());
        EXPECT_LT(clock.elapsed(), 5000);
    }
}

// A text is the metafile's own: written into the converter's SVG it may not
// make the SVG read a file or declare entities.
TEST(QstMetafile, TheSvgOfAMetafileNamesNothingOutsideItself)
{
    TMetafileGuiApplication application;
    // A harmless text must render first. It shows that EmfText builds a usable metafile, so the
    // refusals below come from the texts themselves.
    TQstMetafile plain(EmfText(QStringLiteral("Bonjour")), TKind::Emf);
    EXPECT_FALSE(plain.Render().isNull()) << plain.Refusal().toStdString();
    // Each text closes a CDATA section, adds its own markup and opens a new section, so that the
    // SVG around it could still parse.
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"]]><image xlink:href=\"file:///etc/hostname\" width=\"9\" height=\"9\"/><![CDATA[", "links outside itself"},
        {"]]></text><use href=\"/etc/passwd#x\"/><text><![CDATA[", "links outside itself"},
        {"]]></text><!ENTITY x \"y\"><text><![CDATA[", "an SVG with declarations"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TQstMetafile hostile(EmfText(QString::fromLatin1(c.text)), TKind::Emf);
        // The records are well formed, so Check accepts them. The refusal arises only in Render,
        // which is why Refusal is read after it.
        EXPECT_TRUE(hostile.Check());
        EXPECT_TRUE(hostile.Render().isNull());
        EXPECT_TRUE(hostile.Refusal().contains(QLatin1String(c.says))) << hostile.Refusal().toStdString();
    }
}

} // namespace
