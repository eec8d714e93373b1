#pragma once
// What the login and forgotten-password forms share: the drop-down list of
// the user's server instances, with the one chosen last selected.

#include "hxclient/profiles/HxInstanceList.h"

#include <initializer_list>

class QComboBox;
class QWidget;

// An instance the forms can reach: HTTP, or a server name and a port above 0.
bool IsUsableInstance(const THxInstanceParams& params);

// Reloads the profiles; without any, says so in the error box and answers false.
bool LoadInstancesForChoice(THxInstanceList& list);

// Refills `combo` with the names of `list` in list order; item data is the
// index in the list. Selects the instance named in "LastInstance", or the
// only one whatever its name.
void FillInstanceCombo(QComboBox* combo, const THxInstanceList& list);

// The instance of the selected item; null when none is selected.
THxInstance* SelectedInstance(const QComboBox* combo, const THxInstanceList& list);

// Widens the form's `fields` (the instance combo among them) and `form` by
// what the longest instance name in `combo` needs beyond the combo's width,
// so that no name is cut; the form stays within nine tenths of its screen.
void FitInstanceNames(QWidget* form, QComboBox* combo, std::initializer_list<QWidget*> fields);
