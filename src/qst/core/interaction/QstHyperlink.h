#pragma once
// Hyperlink cells of a questionnaire. A link's value either names a place of
// the questionnaire ("qstp://" a page, "qsth://" a component's cell, each with
// an optional multi-tab group and item) or is an outside address. Outside
// addresses leave the program only as web or mail addresses: the value comes
// from the document, and the desktop would run or open anything else.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>

class TQstComponentDefinition;
class TQstSheet;
class TQuestionnaire;

// One parse of an internal link's text.
struct TQstHLink {
    enum : uint8_t { HasGroup = 1, HasItem = 2, HasIndex = 4 };

    // False, with every field cleared, for a text that is no internal link.
    bool Parse(const QString& text);

    QString Group;
    QString Item;
    QString Pattern;
    QString Target;
    int Index = -1;
    uint8_t Flags = 0;
    bool PageLink = false;
    bool Valid = false;
};

// A cell of the questionnaire a link leads to.
struct TQstLinkTarget {
    TQstSheet* Sheet = nullptr;
    int Col = 0;
    int Row = 0;
};

enum TQstLinkKind : int { qlkNone = 0, qlkPage = 1, qlkComponent = 2, qlkExternal = 3 };

// What the hyperlink of a cell (1-based) leads to. A page gives cell A1 of its
// sheet; a component cell gives the cell, and `component` only when one cell
// answers the link and its component takes input; an outside address gives
// `external` (a mail address without scheme gets "mailto:"). Unresolvable
// links are logged and give qlkNone.
int ResolveHyperlink(TQstSheet& sheet, int col, int row, QString& external, TQstComponentDefinition*& component,
                     TQstLinkTarget& target);

// Follows the hyperlink of a cell in answer mode: shows the page or the
// cell, or opens the outside address through the desktop when it is a web
// or mail address (a refusal is shown and logged). Nothing in design mode.
void FollowHyperlink(TQstSheet& sheet, int col, int row);

// The outside address as the desktop may be given it: http or https with a
// host, or mailto with plain addresses, parsed strictly, without control
// characters or blanks. A mail address keeps only its recipients, subject
// and body (percent-encoded, so that a line break stays text); the names of
// the other fields it had (copies, attachments, headers) go to `dropped`.
// False with `reason` (in the interface language) otherwise.
bool CheckExternalLink(const QString& text, QUrl& url, QString& reason, QStringList* dropped = nullptr);
