#pragma once
// The model-view reply: a model with its file, which can be tens of
// megabytes of Base64. It is read without copying the whole text more than
// once: the file's Base64 is decoded while the XML is parsed.

#include <QString>
#include <QStringView>

#include <memory>

class THxModel;

// A new model with `id` read from the document element of `xml`, its file
// included. None, with the reason in `error`, on any failure.
std::unique_ptr<THxModel> DecodeModelReply(QStringView xml, qint64 id, QString& error);
