#pragma once
// Implemented by every window and list that follows a change of interface
// language. An implementer registers with the language manager when it is
// created and unregisters when it is destroyed.

class ILocalizedComponent {
public:
    // Sets every text of the object from the current language.
    virtual void RefreshLanguage() = 0;

protected:
    ~ILocalizedComponent() = default;
};
