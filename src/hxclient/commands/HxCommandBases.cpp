/*
 * Supplies the leading parameters that whole families of commands share; a derived command calls
 * its base's PrepareParams and appends its own after them. Required pointers are checked here, at
 * the start of each request, because callers fill them in as plain fields. The import does the
 * most: it checks the size, encodes the file and wraps it in XML.
 */
#include "hxclient/commands/HxCommandBases.h"

#include "common/base/HxFormat.h"
#include "common/crypto/Base64.h"
#include "hxclient/commands/HxReplyDecoders.h"
#include "hxclient/commands/HxXmlParameters.h"
#include "hxclient/objects/HxCampagne.h"
#include "hxclient/xml/HxXmlUtils.h"

void THxCommandListOf::PrepareParams()
{
    THxCommand::PrepareParams();
    Parameters.Add(QStringLiteral("0"));
    Parameters.Add(QStringLiteral("0"));
}

void THxCommandAction::PrepareParams()
{
    THxCommand::PrepareParams();
    HX_CHECK(Action != nullptr);
}

qint64 THxCommandInsert::GetNewId() const
{
    return ReadNewId(GetResponseText());
}

void THxCommandValidation::PrepareParams()
{
    THxCommandWithId::PrepareParams();
    Parameters.AddXml(RootDocument([&](const THxXmlNode& root) { root.AddChildText(u"Comment", Comment); }));
}

void THxCommandImportBase::PrepareParams()
{
    THxCommand::PrepareParams();
    HX_CHECK(Data != nullptr);
    // Refused before the file is read: its Base64 text alone would not go through.
    const qint64 size = Data->size();
    // Base64 makes 4 characters of every 3 bytes or part of them: for 4 bytes, (4 + 2) / 3 * 4 = 8
    // in whole-number division. A device that reports a negative size is refused as well.
    if (size < 0 || (size + 2) / 3 * 4 > MaxRequestBytes)
        throw EHxRequestError(Format(QStringLiteral("The import file (%d bytes) is too large to be sent"), size));
    const THxXmlDocumentPtr document = NewXmlDocument();
    const THxXmlNode root = document->CreateDocumentElement(u"root");
    // The caller may have left the device at another position, and encoding from there would send
    // only the end of the file.
    if (!Data->seek(0))
        throw EHxRequestError(QStringLiteral("The import file cannot be read from its start"));
    const QByteArray base64 = Base64EncodeStream(*Data);
    AddImportXml(root);
    root.AddChild(u"Data").AddCDataSection(QString::fromLatin1(base64));
    QString xml = SaveXmlDocument(*document);
    // The second check is needed because the XML around the data, with what a derived import adds,
    // can pass the limit although the Base64 text alone did not.
    if (xml.size() > MaxRequestBytes)
        throw EHxRequestError(Format(QStringLiteral("The import request (%d characters) is too large to be sent"),
                                     qint64(xml.size())));
    Parameters.AddXml(xml);
}

// Empty rather than pure virtual, so an import with nothing to add needs no override.
void THxCommandImportBase::AddImportXml(const THxXmlNode&)
{
}

void THxCommandCampaign::PrepareParams()
{
    THxCommand::PrepareParams();
    HX_CHECK(Campaign != nullptr);
    Parameters.Add(QString::number(Campaign->ModelId));
    Parameters.Add(DateToXmlText(Campaign->DateArrete));
}
