#pragma once
// The one place where a message box is actually shown. The GUI installs the
// presenter that opens a modal box; tests install one that records the box
// and answers at once, so that nothing ever blocks.

#include <QString>

#include <memory>

// Message-box flags: one icon, one button set and the default button (the one
// Enter presses; the first when none is named), added together.
constexpr unsigned MB_OK = 0;
constexpr unsigned MB_OKCANCEL = 1;
constexpr unsigned MB_YESNOCANCEL = 3;
constexpr unsigned MB_YESNO = 4;
constexpr unsigned MB_ICONERROR = 16;
constexpr unsigned MB_ICONWARNING = 48;
constexpr unsigned MB_ICONINFORMATION = 64;
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_BUTTONMASK = 0x0F;
constexpr unsigned MB_ICONMASK = 0xF0;
constexpr unsigned MB_DEFMASK = 0xF00;

// The buttons a box returns; 0 when no box could be shown.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class IMessageBoxPresenter {
public:
    virtual ~IMessageBoxPresenter() = default;
    // Shows a modal box (GUI thread) and returns the button pressed.
    virtual int Show(const QString& text, const QString& caption, unsigned flags) = 0;
};

// The presenter in force (never null). Without an installed one, boxes are
// written to the standard error stream and answer 0.
std::shared_ptr<IMessageBoxPresenter> MessageBoxPresenter();
// Null restores the default.
void SetMessageBoxPresenter(std::shared_ptr<IMessageBoxPresenter> presenter);
