#pragma once
// Writing the user's server-instance profiles from a form.

class THxInstanceList;

// Saves every profile; when a folder or a file cannot be written, an error box
// names the profiles' folder so the user can look at its rights. The profiles
// already on disk are left as they were. False on failure.
bool SaveProfilesOrTell(THxInstanceList& list);
