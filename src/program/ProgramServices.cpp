/*
 * Builds the services of one run and lends them to the questionnaire layers through global
 * setters. Construction only fills the record; InstallFor makes what needs a window, then fills
 * the four slots. Uninstall sets those slots back to null, while the record keeps its own
 * references.
 */
#include "program/ProgramServices.h"

#include "program/ProgramRun.h"
#include "program/QstPrintingHost.h"
#include "program/QstProgramDesktop.h"
#include "qst/core/interaction/QstAttachment.h"
#include "qst/core/interaction/QstClipboard.h"
#include "qst/gui/TfrmQstClipboardAskPastePattern.h"
#include "qst/print/QstPrintingHost.h"

TProgramServices::TProgramServices()
    : Dialogs(ProgramDialogs()), Sessions(ProgramSessionSources()), MakeList(MakeMainList),
      QstPrinting(MakeQstPrintingHost()), QstFileIcons(std::make_shared<TQstAttachmentFileIcons>())
{
}

TProgramServices::~TProgramServices() { Uninstall(); }

void TProgramServices::Uninstall()
{
    // RunProgram uninstalls explicitly and the destructor calls again: the flag makes the second
    // call do nothing.
    if (!m_installed)
        return;
    m_installed = false;
    SetQstPastePatternQuestion(nullptr);
    SetQstDesktop(nullptr);
    SetQstPrintingHost(nullptr);
    SetAttachmentFileIcons(nullptr);
}

void TProgramServices::InstallFor(QWidget* window)
{
    if (!QstDesktop)
        QstDesktop = std::make_shared<TQstProgramDesktop>(window);
    // A question set beforehand skips the form as well.
    if (!QstPasteQuestion) {
        // The question's form is made once with the window; each question
        // makes a fresh one of its own.
        new TfrmQstClipboardAskPastePattern(window);
        QstPasteQuestion = std::make_shared<TQstPastePatternQuestion>(window);
    }
    SetQstPrintingHost(QstPrinting);
    SetQstDesktop(QstDesktop);
    SetQstPastePatternQuestion(QstPasteQuestion);
    SetAttachmentFileIcons(QstFileIcons);
    m_installed = true;
}
