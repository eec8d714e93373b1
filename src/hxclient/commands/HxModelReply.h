#pragma once
// The replies that carry a file: the model view (a model with its file) and
// the documents of the answer, export and preview-blob views. A file can be a
// hundred megabytes of Base64: it is decoded while the XML is parsed, so its
// text is never held whole, and the parser's limit on one text is lifted for
// it (a DTD is refused then, as it could make entities expand without end).

#include "hxclient/xml/HxXmlDocument.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

class THxModel;

struct THxReplyWithData {
    // The reply's document, its file's element left without text.
    THxXmlDocumentPtr Document;
    // The file: the decoded text of the root's first "Data" child; none
    // without such a child.
    std::optional<QByteArray> Data;
};

// Parses `xml`, decoding its file on the way. Raises on any failure; a file
// that is not Base64 raises EConvertError(`notBase64`).
THxReplyWithData ParseReplyWithData(QStringView xml, const QString& notBase64);

// A new model with `id` read from the document element of `xml`, its file
// included. None, with the reason in `error`, on any failure.
std::unique_ptr<THxModel> DecodeModelReply(QStringView xml, qint64 id, QString& error);
