#pragma once
// What the questionnaire asks of the desktop: opening a web or mail address,
// opening a document it wrote itself, choosing a file to attach or a place to
// save one, and telling the main window of a selection, an editor or an input.
// The program fills the slot with the desktop's services at start; until then
// (and in tests that leave it) nothing reaches the desktop and every request
// is refused.

#include "common/system/ShellOpen.h"

#include <QString>

#include <memory>

class QUrl;

class IQstDesktop {
public:
    virtual ~IQstDesktop() = default;
    // An address already checked to be http, https or mailto.
    virtual bool OpenAddress(const QUrl& url) = 0;
    // A local file the questionnaire has just written.
    virtual TShellOpenResult OpenDocument(const QString& path) = 0;
    // `filter` in the "Name (*.a *.b);;Other (*)" form; empty when the user gave up.
    virtual QString ChooseFileToOpen(const QString& filter) = 0;
    // The dialog asks before replacing a file; empty when the user gave up.
    virtual QString ChooseFileToSave(const QString& proposed, const QString& filter, const QString& suffix) = 0;
    // 0x401 selection changed (with its flag), 0x402 an editor shown, 0x403 an input stored.
    virtual void NotifyMainWindow(int message, int flag) = 0;
};

// Null: nothing reaches the desktop.
void SetQstDesktop(std::shared_ptr<IQstDesktop> desktop);
IQstDesktop& QstDesktop();
