#pragma once
// Shared by the server-object tests: what an outside XML checker says of a
// written document, and the English texts for the labels.

#include "common/lang/LanguageManager.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <gtest/gtest.h>

// Empty when xmllint accepts the text (or is not installed: then the check is
// skipped, the read-back checks still run); otherwise xmllint's complaint.
inline QString XmlLintComplaint(const QString& xml)
{
    const QString lint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (lint.isEmpty())
        return QString();
    QTemporaryFile file;
    if (!file.open())
        return QStringLiteral("cannot make a temporary file");
    file.write(xml.toUtf8());
    file.close();
    QProcess process;
    process.start(lint, {QStringLiteral("--noout"), file.fileName()});
    if (!process.waitForFinished(30000))
        return QStringLiteral("xmllint did not finish");
    if (process.exitCode() != 0)
        return QString::fromUtf8(process.readAllStandardError()) + QStringLiteral("\n") + xml;
    return QString();
}

// Writes the document, checks it with xmllint, and parses it back.
inline THxXmlDocumentPtr WrittenAndReadBack(const THxXmlDocument& doc, QString* text = nullptr)
{
    const QString xml = SaveXmlDocument(doc);
    EXPECT_EQ(XmlLintComplaint(xml), QString());
    if (text)
        *text = xml;
    return LoadXmlDocument(xml);
}

class EnglishTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguages(std::make_shared<TLanguageManager>());
        Languages()->SetLanguage(lgEnglish);
    }
    void TearDown() override { SetLanguages(nullptr); }
};
