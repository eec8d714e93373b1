#pragma once
// Fixtures of the configuration tests of the launch, restitution,
// integration and report actions: "Action" elements from text, the metadata
// fixture, written documents compared with the expected ones as libxml2
// writes them (so that the order of the elements is checked, not the
// indentation), and the two interface languages.

#include "hxclient/actions/HxAction.h"
#include "hxclient/objects/HxClientMetadata.h"
#include "hxclient/objects/ObjectsXmlCheck.h"
#include "common/text/FormatDateTime.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace configtest {

inline std::unique_ptr<THxClientMetadata> LoadMetadata(const char* name = "report_metadata.xml")
{
    QFile file(QStringLiteral(HX_TEST_DATA_DIR "/data/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("missing fixture ") + file.fileName());
    const THxXmlDocumentPtr doc = LoadXmlDocument(QString::fromUtf8(file.readAll()));
    auto metadata = std::make_unique<THxClientMetadata>();
    metadata->LoadFromXml(doc->DocumentElement());
    return metadata;
}

// Reads `xml` (an "Action" element) into `action`.
inline void ReadAction(THxAction& action, const char* xml, std::unique_ptr<THxClientMetadata> metadata = nullptr)
{
    const THxXmlDocumentPtr doc = LoadXmlDocument(QString::fromUtf8(xml));
    action.ReadXml(doc->DocumentElement(), std::move(metadata));
}

// The expected document, written without blanks between elements, as
// libxml2 writes it.
inline QString Expected(const char* compactXml)
{
    return SaveXmlDocument(*LoadXmlDocument(QString::fromUtf8(compactXml)));
}

// The "Action" element the insert and edit commands would send, checked by
// xmllint.
inline QString WrittenActionElement(const THxAction& action)
{
    const THxXmlDocumentPtr doc = NewXmlDocument();
    action.WriteXml(doc->CreateDocumentElement(u"Action"));
    const QString text = SaveXmlDocument(*doc);
    EXPECT_EQ(XmlLintComplaint(text), QString());
    return text;
}

// The action read back from what it writes, against the same metadata.
template <typename Action>
std::unique_ptr<Action> ReadBack(const Action& action, std::unique_ptr<THxClientMetadata> metadata = nullptr)
{
    auto copy = std::make_unique<Action>(action.Id);
    const THxXmlDocumentPtr doc = LoadXmlDocument(WrittenActionElement(action));
    copy->ReadXml(doc->DocumentElement(), std::move(metadata));
    return copy;
}

// The one parameter of a run document, checked by xmllint.
inline QString OnlyXmlParameter(const THxParameters& params)
{
    EXPECT_EQ(params.Count(), 1);
    if (params.Count() != 1)
        return QString();
    EXPECT_TRUE(params.IsXml(0));
    EXPECT_EQ(XmlLintComplaint(params.Text(0)), QString());
    return SaveXmlDocument(*LoadXmlDocument(params.Text(0)));
}

class InLanguage : public ::testing::Test {
protected:
    void SetUp() override { SetLanguages(std::make_shared<TLanguageManager>()); }
    void TearDown() override { SetLanguages(nullptr); }
    static void Use(unsigned char language) { Languages()->SetLanguage(language); }
};

} // namespace configtest
