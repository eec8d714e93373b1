#pragma once
// Small fixtures for the XLSX writer's tests: packages written in memory, their
// entries read back with libzip, and the external checks (unzip, xmllint, the
// package checker with openpyxl and, on request, the office suites).

#include "common/xml/SAXElement.h"
#include "common/xml/SimpleXmlReader.h"
#include "support/spreadsheet/TestWorkbook.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/xlsx/ssXLSXWriter.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/model/objects/ssComment.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

struct TPackage {
    QStringList order;
    QMap<QString, QByteArray> parts;
    // The part's text without the byte-order mark.
    QString Text(const QString& name) const
    {
        QByteArray b = parts.value(name);
        if (b.startsWith("\xEF\xBB\xBF"))
            b.remove(0, 3);
        return QString::fromUtf8(b);
    }
};

inline TPackage ReadPackage(const QByteArray& bytes)
{
    TPackage out;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        zip_source_free(source);
        ADD_FAILURE() << "not a ZIP archive";
        return out;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        out.order << QString::fromUtf8(st.name);
        out.parts.insert(QString::fromUtf8(st.name), data);
    }
    zip_close(archive);
    return out;
}

inline QByteArray WritePackageBytes(TssWorkbook& workbook, TssXSLXQstExportInfos* infos = nullptr,
                                    QStringList* warnings = nullptr)
{
    TssXLSXWriter writer(&workbook, false);
    QByteArray bytes;
    QString error;
    EXPECT_TRUE(writer.WritePackage(bytes, infos, error)) << error.toStdString();
    if (warnings)
        *warnings = writer.Warnings();
    return bytes;
}

// The package of sheets "A" (a number in A1), "B" and "C".
inline QByteArray ThreeSheetPackageBytes()
{
    TestWorkbook t;
    SetNumber(t.AddSheet(QStringLiteral("A")), 1, 1, 1);
    t.AddSheet(QStringLiteral("B"));
    t.AddSheet(QStringLiteral("C"));
    return WritePackageBytes(t.workbook);
}

inline QString RunTool(const QString& program, const QStringList& args, int& exitCode, QString* errors = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(300000);
    exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

enum class TOfficeCheck { None, Both, LibreOfficeOnly };

// Every check a package must pass; the reader's view of it as JSON.
inline QJsonObject CheckPackage(const QByteArray& bytes, TOfficeCheck office)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    int rc = 0;
    QString errors;
    const QString listing = RunTool(QStringLiteral("unzip"), {QStringLiteral("-t"), path}, rc, &errors);
    EXPECT_EQ(rc, 0) << listing.toStdString() << errors.toStdString();
    const QString out = dir.filePath(QStringLiteral("parts"));
    RunTool(QStringLiteral("unzip"), {QStringLiteral("-q"), path, QStringLiteral("-d"), out}, rc);
    // Every XML part in one run of xmllint: it checks each file it is given,
    // names the one it objects to, and fails if any is wrong.
    QStringList parts{QStringLiteral("--noout")};
    for (const QString& name : ReadPackage(bytes).order)
        if (name.endsWith(QLatin1String(".xml")) || name.endsWith(QLatin1String(".rels")) ||
            name.endsWith(QLatin1String(".vml")))
            parts << out + QLatin1Char('/') + name;
    RunTool(QStringLiteral("xmllint"), parts, rc, &errors);
    EXPECT_EQ(rc, 0) << errors.toStdString();
    QStringList args{QStringLiteral(HX_TEST_DATA_DIR "/package_check.py"), path};
    if (office == TOfficeCheck::Both)
        args << QStringLiteral("--office");
    else if (office == TOfficeCheck::LibreOfficeOnly)
        args << QStringLiteral("--libreoffice");
    const QString json = RunTool(QStringLiteral("/usr/bin/python3"), args, rc, &errors);
    EXPECT_EQ(rc, 0) << errors.toStdString();
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

inline QJsonObject CheckPackage(const QByteArray& bytes, bool office = false)
{
    return CheckPackage(bytes, office ? TOfficeCheck::Both : TOfficeCheck::None);
}

// Sheet `index` of a read-back; an empty object (and a failure) when missing.
inline QJsonObject SheetRead(const QJsonObject& read, int index)
{
    const QJsonArray sheets = read.value(QStringLiteral("sheets")).toArray();
    if (index >= sheets.size()) {
        ADD_FAILURE() << "no sheet " << index << " in the read-back";
        return {};
    }
    return sheets.at(index).toObject();
}

// Cell `ref` of sheet `sheet` of a read-back.
inline QJsonObject CellRead(const QJsonObject& read, const char* ref, int sheet = 0)
{
    return SheetRead(read, sheet)["cells"].toObject()[QLatin1String(ref)].toObject();
}

// An input cell left unlocked in the exported sheet protection.
class UnlockedInfo : public PlainCellInfo {
public:
    TssCustomCellInfo* Clone(bool) const override { return new UnlockedInfo; }
};

inline void SetText(TssSheet* sheet, int col, int row, const QString& text)
{
    sheet->Cells().Values().SetValue(col, row, TssValue::CreateString(text));
}

inline void SetInput(TssSheet* sheet, int col, int row, const QString& text)
{
    bool circular = false;
    sheet->SetInput(col, row, text, circular);
}

// One conditionalFormatting element (base or extension form) read into the sheet.
inline void AddConditionalFormat(TssSheet* sheet, const char* xml, const std::vector<TssMFCStyle>& dxfs, bool ext = false)
{
    auto format = std::make_unique<TssMFC>(sheet);
    QByteArray data(xml);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    bool ok = false;
    QString error;
    TSimpleXmlReader reader([&](TSAXElement* root) { ok = format->LoadFromXml(*root, ext, error, dxfs); });
    reader.Parse(&buffer);
    ASSERT_TRUE(ok) << error.toStdString() << " in " << xml;
    if (!ext)
        sheet->MFCTable().Add(std::move(format));
}

// A small picture of one colour.
inline QImage Swatch(QColor color)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A one-cell anchor at (col, row), the size in screen pixels.
inline TssDrawingAnchor OneCell(int col, int row, int widthPixels, int heightPixels)
{
    TssDrawingAnchor anchor;
    anchor.Kind = TssAnchorKind::OneCell;
    anchor.From = ssPoint(col, row);
    anchor.Width = std::int32_t(PixelsToEmu(widthPixels, ScreenPixelsPerInch()));
    anchor.Height = std::int32_t(PixelsToEmu(heightPixels, ScreenPixelsPerInch()));
    return anchor;
}

// A comment of RTF content in a box of its own at (col, row).
inline void AddComment(TssWorkbook& workbook, TssSheet* sheet, int col, int row, const QByteArray& rtf)
{
    TssComment comment;
    comment.Box = TRect{10, 20, 130, 80};
    comment.Content = rtf;
    sheet->Cells().Comments().SetComment(col, row, workbook.CommentTable().Intern(comment));
}
