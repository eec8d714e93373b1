#pragma once
// Small fixtures of the questionnaire tests: a component kind of their own,
// the interface language switched for a test, an XML element read from a text.

#include "common/lang/LanguageManager.h"
#include "common/settings/ApplicationModule.h"
#include "common/settings/MemorySettingsStore.h"
#include "common/system/PlatformFolders.h"
#include "common/xml/SAXElement.h"
#include "common/xml/SimpleXmlReader.h"
#include "qst/core/document/QstComponent.h"
#include "qst/core/document/Questionnaire.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A text component; a test may make it a control or refuse input.
class TTestComponent : public TQstComponentDefinition {
public:
    using TQstComponentDefinition::TQstComponentDefinition;
    QString GetKindName() const override { return QStringLiteral("Test"); }
    QChar TypeChar() const override { return QLatin1Char('T'); }
    TssEditorKind GetCellKind() const override { return Kind; }
    bool IsControl() const override { return Control; }
    bool AcceptsInput() const override { return Input; }
    TssValuePtr CreateInitialValue() const override { return TssValue::CreateString(QStringLiteral("init")); }
    TssEditorKind Kind = TssEditorKind::Text;
    bool Control = false;
    bool Input = true;
};

inline TTestComponent* NewComponent(TQuestionnaire& q, const QString& name)
{
    auto* c = new TTestComponent(&q);
    c->SetName(name);
    return c;
}

// The process-wide language manager, in French unless a test switches it.
class QstLanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Languages())
            SetLanguages(std::make_shared<TLanguageManager>());
        Languages()->SetLanguage(lgFrench);
    }
    void TearDown() override { Languages()->SetLanguage(lgFrench); }
    static void Language(unsigned char language) { Languages()->SetLanguage(language); }
    // `check` runs once per interface language, French first, with the language's index.
    static void InBoth(const std::function<void(int)>& check)
    {
        for (int language : {int(lgFrench), int(lgEnglish)}) {
            SCOPED_TRACE(language == lgFrench ? "French" : "English");
            Language(static_cast<unsigned char>(language));
            check(language);
        }
        Language(lgFrench);
    }
};

// The document element of `xml`, given to `use` while it lives.
// An image as the bytes of a PNG file (an attached picture).
inline QByteArray PngBytes(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

inline void WithElement(const char* xml, const std::function<void(TSAXElement&)>& use)
{
    QByteArray data(xml);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    bool seen = false;
    TSimpleXmlReader reader([&](TSAXElement* root) {
        seen = true;
        use(*root);
    });
    reader.Parse(&buffer);
    ASSERT_TRUE(seen) << xml;
}

// The program's module as the log sees it, its lines kept in memory as
// "level text"; it is the application module while it lives.
class TQstLogCapture : public TOmbModule {
public:
    explicit TQstLogCapture(const QString& folder)
        : TOmbModule(QStringLiteral("HXClient"), Folders(folder), std::make_shared<TMemorySettingsStore>())
    {
        SetApplicationModule(this);
    }
    ~TQstLogCapture() override { SetApplicationModule(nullptr); }
    void Log(unsigned char level, const QString& text) override { lines << QStringLiteral("%1 %2").arg(level).arg(text); }
    QStringList lines;

private:
    static TPlatformFolders Folders(const QString& folder)
    {
        TPlatformFolders folders;
        folders.ConfigHome = folder + QStringLiteral("/config");
        folders.DataHome = folder + QStringLiteral("/data");
        folders.MachineConfigDir = folder + QStringLiteral("/etc");
        folders.CommonDataDir = folder + QStringLiteral("/var");
        return folders;
    }
};

#ifdef HX_PACKAGE_CHECK
// The XLSX package at `path` through the writer's own checker: read back by
// openpyxl, and opened by the office suites `office` names ("--libreoffice",
// "--office" for LibreOffice and Gnumeric, none when empty).
inline QJsonObject CheckedXlsx(const QString& path, const QString& office = QString())
{
    QStringList args{QStringLiteral(HX_PACKAGE_CHECK), path};
    if (!office.isEmpty())
        args << office;
    QProcess check;
    check.start(QStringLiteral("/usr/bin/python3"), args);
    EXPECT_TRUE(check.waitForFinished(600000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(check.readAllStandardOutput()).object();
}
#endif
