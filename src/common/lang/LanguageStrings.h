#pragma once
// A text record: the two members of one user-visible text, French first, then
// English. Records are static data of the code that shows them; either member
// may be empty (or null).

struct TLanguageStrings {
    const char16_t* French = nullptr;
    const char16_t* English = nullptr;
};

using PLanguageStrings = const TLanguageStrings*;

// The interface languages (the language manager's index).
enum : unsigned char { lgFrench = 0, lgEnglish = 1 };
