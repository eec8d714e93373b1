// The slot of the paste question, apart from the clipboard so that the
// program that fills it pulls in nothing of the document.

#include "qst/core/interaction/QstClipboard.h"

#include "common/base/ServiceSlot.h"

namespace {

constinit TServiceSlot<IQstPastePatternQuestion> gQuestion;

} // namespace

void SetQstPastePatternQuestion(std::shared_ptr<IQstPastePatternQuestion> question) { gQuestion.Set(std::move(question)); }

std::shared_ptr<IQstPastePatternQuestion> QstPastePatternQuestion() { return gQuestion.Get(); }
