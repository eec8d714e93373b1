// The slot of the paste question, apart from the clipboard so that the
// program that fills it pulls in nothing of the document.

#include "qst/core/interaction/QstClipboard.h"

namespace {

std::shared_ptr<IQstPastePatternQuestion>& Slot()
{
    static std::shared_ptr<IQstPastePatternQuestion> question;
    return question;
}

} // namespace

void SetQstPastePatternQuestion(std::shared_ptr<IQstPastePatternQuestion> question) { Slot() = std::move(question); }

IQstPastePatternQuestion* QstPastePatternQuestion() { return Slot().get(); }
