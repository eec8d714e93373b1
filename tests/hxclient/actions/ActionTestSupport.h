#pragma once
// Fixtures of the action tests: replies and "Action" elements from text, the
// documents an action writes (checked by xmllint), messages and metadata.

#include "hxclient/actions/HxAction.h"
#include "hxclient/objects/HxClientMetadata.h"
#include "hxclient/objects/ObjectsXmlCheck.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace actiontest {

inline THxXmlDocumentPtr Parse(const QString& text) { return LoadXmlDocument(text); }

// The document without its declaration and without the indentation between
// elements, so that expected documents can be written on one line.
inline QString Compact(const QString& xml)
{
    QString text = xml;
    if (text.startsWith(QStringLiteral("<?xml")))
        text = text.mid(text.indexOf(QStringLiteral("?>")) + 2);
    static const QRegularExpression between(QStringLiteral(">\\s+<"));
    return text.replace(between, QStringLiteral("><")).trimmed();
}

// The one XML parameter the operation appended, checked by xmllint.
template <typename Operation>
QString OneXmlParameter(Operation operation)
{
    THxParameters params;
    operation(params);
    EXPECT_EQ(params.Count(), 1);
    if (params.Count() != 1)
        return QString();
    EXPECT_TRUE(params.IsXml(0));
    EXPECT_EQ(XmlLintComplaint(params.Text(0)), QString());
    return params.Text(0);
}

inline QString ExecuteDocument(THxAction& action)
{
    return OneXmlParameter([&](THxParameters& p) { action.AddExecuteParams(p); });
}

inline QString PrepareDocument(THxAction& action)
{
    return OneXmlParameter([&](THxParameters& p) { action.AddPrepareParams(p); });
}

// The "Action" element as the save commands send it: root, then Action.
inline QString WrittenAction(const THxAction& action)
{
    const THxXmlDocumentPtr doc = NewXmlDocument();
    action.WriteXml(doc->CreateDocumentElement(u"root").AddChild(u"Action"));
    const QString text = SaveXmlDocument(*doc);
    EXPECT_EQ(XmlLintComplaint(text), QString());
    return text;
}

// Reads the written "Action" element into `target`.
inline void ReadWritten(const QString& written, THxAction& target,
                        std::unique_ptr<THxClientMetadata> metadata = nullptr)
{
    const THxXmlDocumentPtr doc = Parse(written);
    target.ReadXml(doc->DocumentElement().FindChild(u"Action"), std::move(metadata));
}

// A message of the model, put in the action's Messages and chosen.
inline THxMessage& ChooseMessage(THxAction& action, const QString& subject = QStringLiteral("Hello"),
                                 const QString& body = QStringLiteral("Body"))
{
    auto message = std::make_unique<THxMessage>(7);
    message->Name = QStringLiteral("Launch");
    message->Subject = subject;
    message->BodyText = body;
    THxMessage* chosen = message.get();
    action.Messages.Add(std::move(message));
    action.Message = chosen;
    return *chosen;
}

// ChooseMessage's message in its full form.
inline const char* kMessageXml =
    "<Message Id=\"7\" Type=\"0\" Name=\"Launch\"><Subject>Hello</Subject><BodyText>Body</BodyText>"
    "<CC/><BCC/><ReplyTo/><ToOverride/><Auto To=\"0\" CC=\"0\" BCC=\"0\"/></Message>";

// A client database of two tables: Contacts (Mail, Who) and Rules (Who, Region).
inline std::unique_ptr<THxClientMetadata> Metadata(const char* databaseXml = nullptr)
{
    auto metadata = std::make_unique<THxClientMetadata>();
    const QString xml = databaseXml ? QString::fromUtf8(databaseXml)
                                    : QStringLiteral(
                                          "<ClientDatabase>"
                                          "<Table Type=\"1\"><Name>Contacts</Name><Column Name=\"Mail\" Type=\"varchar\"/>"
                                          "<Column Name=\"Who\" Type=\"varchar\"/></Table>"
                                          "<Table Type=\"1\"><Name>Rules</Name><Column Name=\"Who\" Type=\"varchar\"/>"
                                          "<Column Name=\"Region\" Type=\"varchar\"/></Table>"
                                          "</ClientDatabase>");
    metadata->Database.LoadFromXml(Parse(xml)->DocumentElement());
    return metadata;
}

// One value set: <VS><V C=code T="System.String" U=flags>value</V>...</VS>.
inline QString Set(std::initializer_list<std::tuple<const char*, int, const char*>> values, const char* eMail = nullptr)
{
    QString xml = eMail ? QStringLiteral("<VS E=\"%1\">").arg(QLatin1String(eMail)) : QStringLiteral("<VS>");
    for (const auto& [code, flags, value] : values)
        xml += QStringLiteral("<V C=\"%1\" T=\"System.String\" U=\"%2\">%3</V>")
                   .arg(QLatin1String(code))
                   .arg(flags)
                   .arg(QLatin1String(value));
    return xml + QStringLiteral("</VS>");
}

} // namespace actiontest
