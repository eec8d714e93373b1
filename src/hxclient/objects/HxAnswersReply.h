#pragma once
// The reply listing a campaign's answers: the answer table ("Columns",
// "Lines") and the entities ("Entities"), children of the document element.
//
// A reply of a million lines would need a tree many times its size: each line
// and each entity is read as soon as the parser has closed it, then cut out of
// the tree. The result, its errors and their order are those of reading the
// whole tree (THxAnswerList::LoadFromXml, then THxEntityList::LoadFromXml):
// when the reply's parts come in another order than columns, lines, entities,
// the tree is kept whole and read so; a parse error wins over a malformed
// item, as it would after the whole parse.

#include "hxclient/objects/HxAnswer.h"
#include "hxclient/objects/HxEntity.h"

#include <QStringView>

#include <memory>

struct THxAnswersReply {
    std::unique_ptr<THxAnswerList> Table;
    // Their answers are the table's.
    std::unique_ptr<THxEntityList> Entities;
};

// Raises EXmlException for a text the parser refuses or over a bound, and
// EConvertError or Exception for a malformed part; nothing is returned then.
THxAnswersReply DecodeAnswersReply(QStringView xml);
