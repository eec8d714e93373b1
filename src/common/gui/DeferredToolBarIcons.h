#pragma once
// Every tool bar asks the style for its extension button's icon when it is
// made. The style reads it from image files, and the first image read from a
// file loads every image-format plug-in (with their libraries) to ask each
// whether it reads PNG: a large part of the start-up before the first window
// shows, for a button seen only when a tool bar is too narrow. Installed on the
// application, the style below hands out those two icons as handles that ask
// the real style the first time the icon is drawn or measured; everything
// else is the application's own style.

class QApplication;

// Before the first widget is made.
void DeferToolBarExtensionIcons(QApplication& app);
