#pragma once
// Fixtures of the server-object tests: documents from data/ or from text,
// writing through a fresh document, and the xmllint check of what is written.

#include "common/lang/LanguageManager.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace hxtest {

inline THxXmlDocumentPtr LoadData(const char* name)
{
    QFile file(QStringLiteral(HX_TEST_DATA_DIR "/data/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("missing fixture ") + file.fileName());
    return LoadXmlDocument(QString::fromUtf8(file.readAll()));
}

inline THxXmlDocumentPtr Parse(const char* text)
{
    return LoadXmlDocument(QString::fromUtf8(text));
}

// Runs `write` on the root of a new document and returns the saved text.
template <typename Write>
QString WriteDocument(Write write, const char* rootName = "Root")
{
    THxXmlDocumentPtr doc = NewXmlDocument();
    write(doc->CreateDocumentElement(QString::fromLatin1(rootName)));
    return SaveXmlDocument(*doc);
}

// xmllint's verdict on the text, or true when xmllint is not installed.
inline bool XmllintAccepts(const QString& text)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        return true;
    QTemporaryFile file;
    if (!file.open())
        return false;
    file.write(text.toUtf8());
    file.close();
    QProcess process;
    process.start(xmllint, {QStringLiteral("--noout"), file.fileName()});
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// English texts for the tests that check messages.
class EnglishTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        TLanguageManager::CreateInstance();
        TLanguageManager::Instance()->SetLanguage(lgEnglish);
    }
    void TearDown() override { TLanguageManager::FreeInstance(); }
};

} // namespace hxtest
