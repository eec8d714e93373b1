/*
 * Turns every helper's text into one call on the presenter in force. The record variants first
 * resolve the current language, the named variants add icon and button flags, MsgBox supplies the
 * caption, and ShowMessageBox passes it all on and returns the presenter's answer.
 */
#include "common/messages/MessageBoxes.h"

#include "common/settings/ApplicationModule.h"

QString GetMessageBoxCaption()
{
    // Null until the settings module exists, so a box shown early gets the bare prefix.
    const TOmbModule* module = ApplicationModule();
    const QString prefix = QStringLiteral("Hexwell ");
    return module ? prefix + module->GetModuleName() : prefix;
}

int ShowMessageBox(const QString& text, const QString& caption, unsigned flags)
{
    return MessageBoxPresenter()->Show(text, caption, flags);
}

int MsgBox(const QString& text, unsigned flags)
{
    return ShowMessageBox(text, GetMessageBoxCaption(), flags);
}

int OkCancelBox(const QString& text, unsigned icon)
{
    // Flags are added, not or-ed, so the icon must bring no button bits: 48 + 1 gives 49, whereas
    // an argument already holding 1 would give a different button set.
    return MsgBox(text, icon + MB_OKCANCEL);
}

int YesNoBox(const QString& text, unsigned icon)
{
    return MsgBox(text, icon + MB_YESNO);
}

int YesNoCancelBox(const QString& text, unsigned icon)
{
    return MsgBox(text, icon + MB_YESNOCANCEL);
}

void ErrorBox(const QString& text)
{
    MsgBox(text, MB_ICONERROR + MB_OK);
}

void ErrorBoxLang(const TLanguageStrings& record)
{
    ErrorBox(LangText(record));
}

void WarningBox(const QString& text)
{
    MsgBox(text, MB_ICONWARNING + MB_OK);
}

void WarningBoxLang(const TLanguageStrings& record)
{
    WarningBox(LangText(record));
}

int WarningOkCancel(const QString& text)
{
    return MsgBox(text, MB_ICONWARNING + MB_OKCANCEL);
}

int WarningYesNo(const QString& text)
{
    return MsgBox(text, MB_ICONWARNING + MB_YESNO);
}

int WarningYesNoLang(const TLanguageStrings& record)
{
    return WarningYesNo(LangText(record));
}

int WarningYesNoCancel(const QString& text, unsigned defaultButton)
{
    // The mask keeps a stray icon or button bit out of the sum: 48 + 3 + 0x100 gives 0x133, a
    // warning with three buttons and the second as default.
    return MsgBox(text, MB_ICONWARNING + MB_YESNOCANCEL + (defaultButton & MB_DEFMASK));
}

int WarningYesNoCancelLang(const TLanguageStrings& record, unsigned defaultButton)
{
    return WarningYesNoCancel(LangText(record), defaultButton);
}

void InfoBox(const QString& text)
{
    MsgBox(text, MB_ICONINFORMATION + MB_OK);
}

void InfoBoxLang(const TLanguageStrings& record)
{
    InfoBox(LangText(record));
}

int InfoYesNo(const QString& text)
{
    return MsgBox(text, MB_ICONINFORMATION + MB_YESNO);
}

int InfoYesNoLang(const TLanguageStrings& record)
{
    return InfoYesNo(LangText(record));
}

int InfoYesNoCancel(const QString& text)
{
    return MsgBox(text, MB_ICONINFORMATION + MB_YESNOCANCEL);
}

int InfoYesNoCancelLang(const TLanguageStrings& record)
{
    return InfoYesNoCancel(LangText(record));
}
