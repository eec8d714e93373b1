// libFuzzer target of picture decoding through the questionnaire reader: the
// first byte picks the media's extension (PNG, JPEG, BMP, TIFF, GIF, the
// metafiles EMF and WMF, or a body of one format under another's name), the
// rest is the picture, stored
// in an archive whose sheet shows it three times. Whatever the bytes, the
// load ends with a picture or the reader's message, under the program's own
// limits, never a crash, a hang or more memory than the pixel caps allow.
// With HX_QST_FUZZ_SEEDS naming a folder, the start writes seed pictures of
// each format there, the demo's metafiles among them.

#include "support/qst/QstxBuilder.h"
#include "support/qst/QstxHostile.h"
#include "QstFuzzSeeds.h"

#include "common/lang/LanguageManager.h"
#include "qst/core/io/QstReader.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

constexpr const char* kExtensions[] = {"png", "jpg", "jpeg", "bmp", "tif", "tiff", "gif", "PNG", "emf", "wmf", "EMF"};
constexpr int kExtensionCount = int(sizeof kExtensions / sizeof *kExtensions);

QByteArray Archive(const char* extension, const QByteArray& picture)
{
    QstxBuilder archive;
    const QByteArray name = QByteArray("medias/p.") + extension;
    QstxEntry media{name, picture};
    // Stored, so that mutations reach the picture's own bytes.
    media.Deflate = false;
    archive.Extra.push_back(media);
    const QByteArray p = QstxHostile::PictureElement("../" + name);
    archive.Parts["sheets/sheet0.xml"] = "<sheet><pictures>" + p + p + p + "</pictures></sheet>";
    return archive.Pack();
}

QByteArray Encoded(const char* format, QImage::Format pixels)
{
    QImage image(23, 17, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(3, 2, 11, 9, QColor(128, 0, 0, 200));
    painter.end();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    image.convertToFormat(pixels).save(&out, format);
    return out.data();
}

void WriteSeeds(const QString& folder)
{
    std::vector<std::pair<QString, QByteArray>> seeds;
    const struct {
        const char* name;
        char extension;
        const char* format;
        QImage::Format pixels;
    } kinds[] = {
        {"png_rgb", 0, "png", QImage::Format_RGB32},     {"png_argb", 0, "png", QImage::Format_ARGB32},
        {"png_gray", 0, "png", QImage::Format_Grayscale8}, {"png_index", 0, "png", QImage::Format_Indexed8},
        {"jpeg", 1, "jpeg", QImage::Format_RGB32},       {"bmp", 3, "bmp", QImage::Format_RGB32},
        {"bmp_mono", 3, "bmp", QImage::Format_Mono},     {"tiff", 4, "tiff", QImage::Format_ARGB32},
        {"gif", 6, "gif", QImage::Format_Indexed8},
    };
    for (const auto& kind : kinds) {
        const QByteArray bytes = Encoded(kind.format, kind.pixels);
        if (!bytes.isEmpty())
            seeds.push_back({QLatin1String(kind.name), QByteArray(1, kind.extension) + bytes});
    }
    // The demo's metafiles (shapes, a text), and an EMF with a frame of many pixels.
    for (const auto& [name, extension] : {std::pair{"schema.emf", 8}, std::pair{"schema.wmf", 9}}) {
        QFile file(QStringLiteral(HX_SOURCE_DIR "/tools/fakeserver/demo/questionnaires/complete/medias/") +
                   QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray bytes = file.readAll();
        seeds.push_back({QString::fromLatin1(name).replace(u'.', u'_'), QByteArray(1, char(extension)) + bytes});
        if (extension == 8 && bytes.size() > 40) {
            qToLittleEndian<quint32>(2000000, bytes.data() + 32);
            seeds.push_back({QStringLiteral("emf_large"), QByteArray(1, char(extension)) + bytes});
        }
    }
    // A large blank picture, whose few bytes ask for many pixels.
    seeds.push_back({QStringLiteral("png_large"), QByteArray(1, '\0') + QstxHostile::BlankPng(3000, 2000)});
    WriteQstFuzzSeeds(folder, seeds, QStringLiteral(".pic"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QGuiApplication app(*argc, *argv);
    TOperatorCharTable::Initialize();
    StartQstFuzzTarget(WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const char* extension = kExtensions[data[0] % kExtensionCount];
    const QByteArray picture(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    TQuestionnaire q(TQuestionnaire::Design);
    TQstReader reader(q, false);
    QString message;
    reader.LoadFromStream(Archive(extension, picture), message);
    return 0;
}
