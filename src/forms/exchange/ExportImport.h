#pragma once
// Exporting models, actions and default messages to a ".hxexport" file and
// importing one: the main window's File menu calls these for a privileged
// user of the session.

class QWidget;
class THxSession;

// The export form, the export command and the file. False when cancelled or
// failed (the failure already shown).
bool ExportModels(QWidget* owner, THxSession* session);
// The file choice, the prepare step, the choice of the models to update and
// the import command. True when the server imported the file; the caller
// then refreshes its active list.
bool ImportModels(QWidget* owner, THxSession* session);
