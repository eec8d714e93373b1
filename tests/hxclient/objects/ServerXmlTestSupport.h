#pragma once
// Fixtures of the server-object tests: documents from data/ or from text,
// writing through a fresh document, and the xmllint check of what is written.

#include "ObjectsXmlCheck.h"

#include <QFile>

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
    return XmlLintComplaint(text).isEmpty();
}

// English texts for the tests that check messages.
using ::EnglishTexts;

} // namespace hxtest
