/*
 * Tests how a cell's content is decoded as a picture and how it is saved to disk. The helpers
 * build image bytes in memory, so the tests need no image files; one of them rewrites a PNG header
 * to claim another size. A picture case goes through SetContent and then GetPicture, where the
 * file name's extension decides how the bytes are read. The saving test writes into a temporary
 * directory.
 */
#include "qst/core/document/QstCellInfo.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Bitwise CRC-32 as PNG uses it, low bit first. The term 0u - (crc & 1u) is all ones when the low
// bit is set and zero otherwise, so it masks the polynomial without a branch.
uint32_t Crc32(const QByteArray& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A valid small PNG whose header claims `width` x `height` pixels.
QByteArray PngClaiming(uint32_t width, uint32_t height)
{
    QImage small(2, 2, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray png = Encoded(small, "PNG");
    // Signature (8), length (4), "IHDR" (4), then width and height; the chunk's CRC follows its 13 bytes of data.
    const auto put = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    put(16, width);
    put(20, height);
    // Must follow both size writes: the checksum covers the type and the data, 4 + 13 = 17 bytes
    // from offset 12, and is stored right after them at 12 + 17 = 29. With a stale checksum the
    // picture could be refused for that and not for its size.
    put(29, Crc32(png.mid(12, 17)));
    return png;
}

TEST(QstCellContent, PicturesDecodedByExtensionAndRefusedWhenBad)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* file;
        bool picture;
        bool says;   // an error text is given
    };
    // Missing content and a name without a picture extension are silent: no picture, no error
    // text. Bytes that fail to decode under a picture name must also give a reason. The huge case
    // would take 60000 x 60000 x 4 bytes, about 14.4 GB, at four bytes a pixel.
    const Case cases[] = {
        {"png", Encoded(image, "PNG"), "photo.PNG", true, false},
        {"bmp", Encoded(image, "BMP"), "photo.bmp", true, false},
        {"jpeg", Encoded(image, "JPEG"), "photo.jpeg", true, false},
        {"no content", QByteArray(), "photo.png", false, false},
        {"no picture extension", Encoded(image, "PNG"), "notes.txt", false, false},
        {"not a picture", QByteArray("MZ this is an executable, not a picture"), "photo.png", false, true},
        {"png read as jpeg", Encoded(image, "PNG"), "photo.jpg", false, true},
        {"metafile", QByteArray("\x01\x00\x00\x00", 4), "drawing.emf", false, true},
        {"huge", PngClaiming(60000, 60000), "huge.png", false, true},
    };
    for (const Case& c : cases) {
        TssQstCellInfo info;
        info.SetContent(c.bytes);
        QString error;
        const QImage* picture = info.GetPicture(QString::fromUtf8(c.file), &error);
        EXPECT_EQ(picture != nullptr, c.picture) << c.what;
        EXPECT_EQ(!error.isEmpty(), c.says) << c.what << ": " << error.toStdString();
        if (picture) {
            EXPECT_EQ(picture->size(), QSize(3, 2)) << c.what;
            // Decoded once, dropped with the content.
            EXPECT_EQ(info.GetPicture(QString::fromUtf8(c.file)), picture);
            info.SetContent(QByteArray("garbage"));
            EXPECT_EQ(info.GetPicture(QString::fromUtf8(c.file)), nullptr) << c.what;
        }
    }
}

TEST(QstCellContent, ContentSavedWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("attachment.bin"));
    TssQstCellInfo info;
    EXPECT_TRUE(info.HasNoContent());
    QString error;
    EXPECT_TRUE(info.SaveContentToFile(path, error));
    EXPECT_FALSE(QFile::exists(path));   // nothing without content
    info.SetContent(QByteArray("file bytes"));
    EXPECT_FALSE(info.HasNoContent());
    ASSERT_TRUE(info.SaveContentToFile(path, error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "file bytes");
    // The parent folder does not exist, so the save fails and has to say why.
    EXPECT_FALSE(info.SaveContentToFile(dir.filePath(QStringLiteral("missing/folder/file.bin")), error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
