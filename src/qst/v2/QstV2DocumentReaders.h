#pragma once
// The document readers of a program that opens older files too: the archive
// reader of the core, and the older reader for block files (which a
// questionnaire hands over in design mode only).

#include "qst/core/io/QstReader.h"

class TQstV2DocumentReaders : public TQstDocumentReaders {
public:
    bool LoadBlockFile(TQuestionnaire& questionnaire, QIODevice& stream, QString& message) override;
};
