#pragma once
// Turning reply payloads into server objects. Payloads are untrusted: every
// decoder either returns a whole result or none (false, empty text) with the
// reason in `error`; nothing is left half made. Only the id readers raise.
//
// These functions know nothing of the command that fetched the payload, so
// that tests and the fuzz target can feed them any text.

#include "common/base/HxException.h"
#include "common/xml/XmlTreeParse.h"
#include "hxclient/commands/HxAcsResult.h"
#include "hxclient/xml/HxXmlDocument.h"

#include <QBuffer>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <exception>
#include <memory>

class THxClientMetadata;
class THxMessage;
class THxMessageList;
class THxMessageWithModelList;
class THxModel;
class THxModelList;

// The payload after its first TAB; the whole payload when it has none.
QString AfterFirstTab(const QString& payload);
// The payload after its first two TABs, each cut made only when there is one.
// Not copied: a list reply may be hundreds of megabytes.
QStringView AfterTwoTabs(QStringView payload);

// Runs `decode`; an exception becomes the empty result and its message `error`.
template <typename Decode>
auto DecodeOrNone(Decode decode, QString& error) -> decltype(decode())
{
    error.clear();
    try {
        return decode();
    } catch (const Exception& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    return decltype(decode()){};
}

// The document of a reply, parsed the one way every reply is (ParseXmlTree:
// bounded work, no DTD loaded, no entity substituted). Raises EXmlException.
THxXmlDocumentPtr ParseReplyDocument(QStringView xml, const TXmlTreeOptions& options = {});
// The same; a document without root element raises too.
THxXmlDocumentPtr ParseReplyXml(const QString& xml, const TXmlTreeOptions& options = {});

// The document element of a list reply, whose name is `name`. A root of
// another name raises EConvertError, whatever it holds: it is a reply of
// another kind, whose children would read as items of this list.
THxXmlNode ListRoot(const THxXmlDocument& document, QStringView name);

// A new T read by its LoadFromXml from the document element of `xml`.
template <typename T>
std::unique_ptr<T> DecodeRootAs(const QString& xml, QString& error)
{
    return DecodeOrNone(
        [&] {
            auto result = std::make_unique<T>();
            result->LoadFromXml(ParseReplyXml(xml)->DocumentElement());
            return result;
        },
        error);
}

// The same for a list, whose document element is named `root` (ListRoot).
template <typename T>
std::unique_ptr<T> DecodeListAs(const QString& xml, QStringView root, QString& error)
{
    return DecodeOrNone(
        [&] {
            auto result = std::make_unique<T>();
            result->LoadFromXml(ListRoot(*ParseReplyXml(xml), root));
            return result;
        },
        error);
}

// The id of a new object: the payload, or its part after the first TAB when
// that TAB stands after the first character. Raises EConvertError when the
// text is not a signed 64-bit decimal number.
qint64 ReadNewId(const QString& payload);

// State TAB error code TAB warning flag TAB text; each of the first three is
// read only when a TAB follows it, the text only after all three. A field
// that is not an integer gives false and a result reset to its start values.
bool DecodeRunStatus(const QString& payload, TAcsResult& result, QString& error);

// The "Data" child of the document element, Base64, into a new memory
// stream opened for reading; with `blobName`, the "BlobName" child's text too.
// The file is decoded while the XML is parsed, as the model view's is
// (HxModelReply.h).
std::unique_ptr<QBuffer> DecodeDataStream(const QString& xml, QString* blobName, QString& error);
// The text of the document element's child "Text", however long.
QString DecodeChildText(const QString& xml, QString& error);

std::unique_ptr<THxModelList> DecodeModelList(const QString& xml, int typeFilter, QString& error);
std::unique_ptr<THxMessageList> DecodeMessageList(const QString& xml, QString& error);
std::unique_ptr<THxMessageWithModelList> DecodeMessageWithModelList(const QString& xml, QString& error);
// A new model with `id` read from the document element.
std::unique_ptr<THxModel> DecodeModel(const QString& xml, qint64 id, bool withData, QString& error);
// The child "Message" into a new message (id 0); `model` gets a new model
// (id 0) read from the child "Model" without its data. On failure both none.
std::unique_ptr<THxMessage> DecodeMessageWithItsModel(const QString& xml, std::unique_ptr<THxModel>& model,
                                                      QString& error);
std::unique_ptr<THxClientMetadata> DecodeClientMetadata(const QString& xml, QString& error);
// One model per child of `parent`: its "MId" and "Type" attributes (both
// required), its "Project" attribute and its text as name.
void ReadModelItems(const THxXmlNode& parent, THxModelList& list);
// The models an export file would create or update: each child of the
// document element, with its "MId" and "Type" attributes and its text.
std::unique_ptr<THxModelList> DecodeImportModels(const QString& xml, QString& error);
// The document element's text, Base64 of UTF-8 text, split into lines.
std::unique_ptr<QStringList> DecodeTextLines(const QString& xml, QString& error);
