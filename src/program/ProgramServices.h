#pragma once
// The one record of the program's services for a run. RunProgram builds it
// and hands its parts down to the windows the way the dialogs record is
// handed: the dialogs, the sources of the sessions, the maker of the main
// lists. What the deep layers cannot be given (the questionnaire's desktop,
// its paste question, its printing host) they reach through their locked
// slots, which the record fills while it is installed and empties as it goes.
//
// A test builds the record, replaces the members it stands in for, then
// installs it: the record is the test seam, not the production forms.

#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/mainwindow/FrmMain.h"
#include "hxclient/commands/HxSession.h"

#include <memory>

class IQstDesktop;
class IQstPastePatternQuestion;
class IQstPrintingHost;
class TQstAttachmentFileIcons;
class QWidget;

class TProgramServices {
public:
    // The services of a normal run; those that serve a window are made by
    // InstallFor.
    TProgramServices();
    ~TProgramServices();
    TProgramServices(const TProgramServices&) = delete;
    TProgramServices& operator=(const TProgramServices&) = delete;

    TCampaignDialogsPtr Dialogs;
    THxSessionSources Sessions;
    TfrmMain::TListFactory MakeList;
    std::shared_ptr<IQstPrintingHost> QstPrinting;
    // Made by InstallFor with the window they answer for, unless set before.
    std::shared_ptr<IQstDesktop> QstDesktop;
    std::shared_ptr<IQstPastePatternQuestion> QstPasteQuestion;
    // The attachment cells' icons, made once for the run.
    std::shared_ptr<TQstAttachmentFileIcons> QstFileIcons;

    // Fills the questionnaire's slots with this record's services, those of
    // `window` made first.
    void InstallFor(QWidget* window);
    // Empties them (the destructor does too): before `window` goes, so that
    // nothing its closing asks reaches a desktop half gone.
    void Uninstall();

private:
    bool m_installed = false;
};
