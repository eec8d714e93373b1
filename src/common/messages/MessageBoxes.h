#pragma once
// Every simple message and question of the program: one base function that
// shows a box with the program's caption, and thin variants that fix the icon,
// the buttons and where the text comes from (a text, a format with arguments,
// a text record, or a text record used as a format). Texts are shown as they
// are given. Boxes are shown from the GUI thread only.

#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxPresenter.h"

#include <QString>

// "Hexwell " followed by the module name once the settings module exists;
// "Hexwell " (with its trailing blank) before.
QString GetMessageBoxCaption();
// Shows a box through the presenter in force and returns the button pressed.
int ShowMessageBox(const QString& text, const QString& caption, unsigned flags);
// ShowMessageBox with the program's caption.
int MsgBox(const QString& text, unsigned flags);

int OkCancelBox(const QString& text, unsigned icon);
int YesNoBox(const QString& text, unsigned icon);
int YesNoCancelBox(const QString& text, unsigned icon);
template <typename... Args>
int OkCancelBoxFmt(const QString& format, unsigned icon, const Args&... args)
{
    return OkCancelBox(Format(format, args...), icon);
}
template <typename... Args>
int YesNoBoxFmt(const QString& format, unsigned icon, const Args&... args)
{
    return YesNoBox(Format(format, args...), icon);
}

void ErrorBox(const QString& text);
void ErrorBoxLang(const TLanguageStrings& record);
template <typename... Args>
void ErrorBoxFmt(const QString& format, const Args&... args)
{
    ErrorBox(Format(format, args...));
}
template <typename... Args>
void ErrorBoxLangFmt(const TLanguageStrings& record, const Args&... args)
{
    ErrorBox(LangTextFmt(record, args...));
}

void WarningBox(const QString& text);
void WarningBoxLang(const TLanguageStrings& record);
template <typename... Args>
void WarningBoxFmt(const QString& format, const Args&... args)
{
    WarningBox(Format(format, args...));
}
template <typename... Args>
void WarningBoxLangFmt(const TLanguageStrings& record, const Args&... args)
{
    WarningBox(LangTextFmt(record, args...));
}

int WarningOkCancel(const QString& text);
template <typename... Args>
int WarningOkCancelFmt(const QString& format, const Args&... args)
{
    return WarningOkCancel(Format(format, args...));
}
template <typename... Args>
int WarningOkCancelLangFmt(const TLanguageStrings& record, const Args&... args)
{
    return WarningOkCancel(LangTextFmt(record, args...));
}

int WarningYesNo(const QString& text);
int WarningYesNoLang(const TLanguageStrings& record);
template <typename... Args>
int WarningYesNoFmt(const QString& format, const Args&... args)
{
    return WarningYesNo(Format(format, args...));
}
template <typename... Args>
int WarningYesNoLangFmt(const TLanguageStrings& record, const Args&... args)
{
    return WarningYesNo(LangTextFmt(record, args...));
}
// `defaultButton`: MB_DEFBUTTON1 (Yes), MB_DEFBUTTON2 (No) or MB_DEFBUTTON3 (Cancel).
int WarningYesNoCancel(const QString& text, unsigned defaultButton = MB_DEFBUTTON1);
int WarningYesNoCancelLang(const TLanguageStrings& record, unsigned defaultButton = MB_DEFBUTTON1);

void InfoBox(const QString& text);
void InfoBoxLang(const TLanguageStrings& record);
int InfoYesNo(const QString& text);
int InfoYesNoLang(const TLanguageStrings& record);
int InfoYesNoCancel(const QString& text);
int InfoYesNoCancelLang(const TLanguageStrings& record);
