/*
 * Each call makes its own TQstV2Reader, which reads the block file under the inherited Limits.
 */
#include "qst/v2/QstV2DocumentReaders.h"

#include "qst/v2/QstV2Reader.h"

bool TQstV2DocumentReaders::LoadBlockFile(TQuestionnaire& questionnaire, QIODevice& stream, QString& message)
{
    TQstV2Reader reader(questionnaire, Limits);
    return reader.LoadFromStream(stream, message);
}
