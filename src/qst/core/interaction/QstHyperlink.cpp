/*
 * Turns the hyperlink of a cell into a jump inside the questionnaire or into an address for the
 * desktop. FollowHyperlink drives it: ResolveHyperlink evaluates the cell's link, TQstHLink::Parse
 * splits the internal forms, and the sheets and cell infos of the workbook are searched for the
 * place named. A text that Parse turns down counts as an outside address and has to pass
 * CheckExternalLink, which rebuilds mail links from checked pieces through KeptMailAddress. Only
 * the QUrl that check yields reaches the desktop, not the document's text.
 */
#include "qst/core/interaction/QstHyperlink.h"

#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/text/TextUtils.h"
#include "qst/core/document/QstCellInfo.h"
#include "qst/core/document/QstComponent.h"
#include "qst/core/interaction/QstDesktop.h"
#include "qst/core/document/QstMultitab.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssBasedObject.h"
#include "spreadsheet/model/references/RefText.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>

namespace {

constexpr TLanguageStrings LinkRefused{u"Ce lien n'est pas une adresse web ou de messagerie ; il n'est pas ouvert :\r%s",
                                       u"This link is no web or mail address; it is not opened:\r%s"};
constexpr TLanguageStrings LinkNotOpened{u"Le lien n'a pas pu être ouvert :\r%s", u"The link could not be opened:\r%s"};
// Links are shown and logged at most this long.
constexpr int ShownLinkLength = 200;

// "scheme:" as RFC 3986 writes it: a letter, then letters, digits, "+", "-", ".".
bool HasScheme(const QString& text, QString* scheme = nullptr)
{
    // A colon anywhere after such a run counts, so "host:8080/x" has the scheme "host" and is not
    // taken for an address without one.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):"));
    const auto match = re.match(text);
    if (match.hasMatch() && scheme)
        *scheme = match.captured(1).toLower();
    return match.hasMatch();
}

// A link as a box or the log may show it: printable, bounded.
QString ShownLink(const QString& text)
{
    // A line break in a link becomes "?", so one link cannot spread over several lines of the log.
    // A text of 250 characters shows its first 200 and "...".
    QString shown;
    for (const QChar c : QStringView(text).left(ShownLinkLength))
        shown += c.unicode() < 0x20 || c.unicode() == 0x7F ? QChar(u'?') : c;
    if (text.size() > ShownLinkLength)
        shown += QStringLiteral("...");
    return shown;
}

// Used for sheet and pattern names; item texts and component names are compared exactly, case
// included.
bool SameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Letters and digits of any script (RFC 6531 addresses).
bool IsAddressLetter(QChar c) { return c.isLetterOrNumber(); }

// A name of dot-separated runs of `allowed` characters, none empty.
bool IsDottedName(QStringView text, const std::function<bool(QChar)>& allowed)
{
    if (text.isEmpty())
        return false;
    // "a..b" splits into "a", "" and "b", and the empty run refuses it; a dot at either end fails
    // the same way.
    for (const QStringView run : text.split(u'.'))
        if (run.isEmpty() || !std::all_of(run.begin(), run.end(), allowed))
            return false;
    return true;
}

// One plain address as RFC 5322 writes it without quotes or comments: a
// local part of dot-separated words, "@", and a domain of dot-separated
// labels. Nothing of a query, a path or a second address.
bool IsMailAddress(QStringView text)
{
    const qsizetype at = text.indexOf(u'@');
    if (at < 1 || at != text.lastIndexOf(u'@') || at > 64 || text.size() - at - 1 > 253)
        return false;
    // "%", "?", "/", the comma and the double quote are left out, so an address holding one of
    // them is refused rather than encoded.
    static const QString localMarks = QStringLiteral("!#$&'*+-=^_`{|}~");
    const auto local = [](QChar c) { return IsAddressLetter(c) || localMarks.contains(c); };
    const auto label = [](QChar c) { return IsAddressLetter(c) || c == u'-'; };
    const QStringView domain = text.mid(at + 1);
    if (!IsDottedName(text.left(at), local) || !IsDottedName(domain, label))
        return false;
    for (const QStringView part : domain.split(u'.'))
        if (part.startsWith(u'-') || part.endsWith(u'-'))
            return false;
    return true;
}

// A plain address as a mail link's recipient: the marks a link reads as its
// own ("#", "?", "%"...) and every character beyond ASCII percent-encoded.
QString EncodedAddress(const QString& address)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(address, "@!$&'*+=,"));
}

// Percent-encoded, every character but the unreserved ones: a line break stays text.
QString EncodedField(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// A mail address as the desktop may be given it: the recipients the link
// names and, when it has them, the first subject and the first body (RFC
// 6068). Every other field (copies, blind copies, attachments, headers) is
// dropped and named in `dropped`. A subject is one line: its breaks become
// blanks. False when a recipient is no plain address.
bool KeptMailAddress(const QUrl& parsed, QUrl& kept, QStringList& dropped)
{
    // Decoded before the split, so "%2C" separates recipients just as a comma does, and each piece
    // is checked in the form it really has. An empty path gives one empty recipient, which refuses
    // "mailto:?subject=x".
    const QString recipients = parsed.path(QUrl::FullyDecoded);
    QStringList encoded;
    for (const QString& address : recipients.split(u','))
        if (!IsMailAddress(address))
            return false;
        else
            encoded << EncodedAddress(address);
    QString subject, body;
    bool hasSubject = false, hasBody = false;
    // Split while still encoded, decoded afterwards: in "subject=a%26b&body=c" the encoded "&"
    // belongs to the subject, which becomes "a&b". Decoding first would make a separate field of
    // "b".
    for (const QString& field : parsed.query(QUrl::FullyEncoded).split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = field.indexOf(u'=');
        const QString name = QUrl::fromPercentEncoding(field.left(equals).toUtf8()).toLower();
        // Without "=", `equals` is -1: left(-1) above gives the whole field as the name, and the
        // value is empty.
        const QString value = equals < 0 ? QString() : QUrl::fromPercentEncoding(field.mid(equals + 1).toUtf8());
        // A second subject or body fails its test here and ends in the last branch, so it is
        // dropped and named like any foreign field.
        if (name == QLatin1String("subject") && !hasSubject) {
            hasSubject = true;
            subject = value;
            // "a%0D%0Ab" has been decoded to two control characters by now and becomes "a", two
            // blanks, "b".
            for (QChar& c : subject)
                if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                    c = u' ';
        } else if (name == QLatin1String("body") && !hasBody) {
            hasBody = true;
            body = value;
        } else {
            dropped << ShownLink(name);
        }
    }
    if (parsed.hasFragment())
        dropped << QStringLiteral("#") + ShownLink(parsed.fragment());
    QStringList fields;
    if (hasSubject)
        fields << QStringLiteral("subject=") + EncodedField(subject);
    if (hasBody)
        fields << QStringLiteral("body=") + EncodedField(body);
    // Built anew from the encoded pieces; nothing of the link's own text is copied over, so what
    // was not recognised above cannot slip through.
    QString text = QStringLiteral("mailto:") + encoded.join(u',');
    if (!fields.isEmpty())
        text += u'?' + fields.join(u'&');
    kept = QUrl(text, QUrl::StrictMode);
    return kept.isValid();
}

// One cell that could answer a component link. The pointers are borrowed from the workbook, and
// Pattern is null for a cell outside any pattern.
struct TCandidate {
    TQstSheet* Sheet;
    TssPoint Cell;
    TQstComponentDefinition* Component;
    TQstPatternBuilder* Pattern;
};

// Sheets of `group` (none: sheets outside any group) whose item is `item`.
std::vector<TQstSheet*> SheetsOf(TssWorkbook& workbook, TQstMultitabGroup* group, const QString& item)
{
    // The result keeps the workbook's sheet order, on which the first match of a page link
    // depends.
    std::vector<TQstSheet*> sheets;
    for (int i = 0; i < workbook.GetSheetCount(); ++i)
        if (auto* sheet = QstSheetOf(workbook.GetSheet(i));
            sheet && sheet->Group() == group && sheet->GetItemText() == item)
            sheets.push_back(sheet);
    return sheets;
}

std::vector<TCandidate> ComponentCells(const std::vector<TQstSheet*>& sheets, const QString& name)
{
    // A component inside a pattern can own a cell on each line, hence several candidates for one
    // name. They come in the order of the store; ResolveHyperlink sorts them.
    std::vector<TCandidate> found;
    for (TQstSheet* sheet : sheets) {
        TssCustomCellInfoStorage& store = sheet->Cells().CellInfos();
        store.BeginIterate();
        TssPoint p;
        TssCustomCellInfo* info = nullptr;
        while (store.HasNext(p, info))
            if (auto* qst = QstCellInfoOf(info); qst && qst->Component() && qst->Component()->Name() == name)
                found.push_back({sheet, p, qst->Component(), qst->Pattern()});
        store.EndIterate();
    }
    return found;
}

// No pattern gives an empty name, the same as a link that names none; the ambiguity filter in
// ResolveHyperlink relies on that.
QString PatternName(const TCandidate& c) { return c.Pattern ? c.Pattern->Name : QString(); }

} // namespace

bool TQstHLink::Parse(const QString& text)
{
    *this = TQstHLink();
    // The lowered copy serves only the prefix test. The parts are cut from the original text,
    // after the 7 characters of either prefix, so names keep their case.
    const QString lowered = text.trimmed().toLower();
    if (lowered.startsWith(QStringLiteral("qstp://")))
        PageLink = true;
    else if (!lowered.startsWith(QStringLiteral("qsth://")))
        return false;
    QStringList parts;
    SplitQuotedLine(text.trimmed().mid(7), parts, QLatin1Char('.'), QLatin1Char('"'));
    if (parts.isEmpty() || (parts.size() == 1 && parts.front().isEmpty()))
        return false;
    if (!PageLink && parts.size() > 1) {
        bool isNumber = false;
        const int index = parts.back().toInt(&isNumber);
        if (isNumber) {
            Index = index;
            Flags |= HasIndex;
            parts.removeLast();
        }
    }
    Target = parts.takeLast();
    if (PageLink) {
        // The length test keeps a lone apostrophe, which both starts and ends the text, from being
        // cut.
        if (Target.size() >= 2 && Target.startsWith(QLatin1Char('\'')) && Target.endsWith(QLatin1Char('\'')))
            Target = Target.mid(1, Target.size() - 2);
    } else {
        QString pattern, name;
        if (QstSplitAtQuestionMark(Target, pattern, name)) {
            Pattern = pattern;
            Target = name;
        }
    }
    if (!parts.isEmpty()) {
        Item = parts.takeLast();
        Flags |= HasItem;
    }
    if (!parts.isEmpty()) {
        Group = parts.takeLast();
        Flags |= HasGroup;
    }
    // Anything left over means more than three names, which is no internal link.
    Valid = parts.isEmpty();
    if (!Valid) {
        const bool page = PageLink;
        *this = TQstHLink();
        PageLink = page;
    }
    return Valid;
}

int ResolveHyperlink(TQstSheet& sheet, int col, int row, QString& external, TQstComponentDefinition*& component,
                     TQstLinkTarget& target)
{
    // `component` and `target` are reset on every call, but `external` is written only along with
    // qlkExternal.
    component = nullptr;
    target = {};
    const TssCell cell(&sheet, col, row);
    const TssHyperlink* hyperlink = cell.GetHyperlink();
    if (!hyperlink || !hyperlink->Formula())
        return qlkNone;
    const TssValuePtr value = hyperlink->Evaluate(cell);
    // A link that evaluates to anything but a non-empty string, such as a number, leads nowhere.
    const QString text = value && value->Kind() == TssValueKind::String ? value->GetText() : QString();
    if (text.isEmpty())
        return qlkNone;

    TQstHLink link;
    if (!link.Parse(text)) {
        const QString trimmed = TrimBlanks(text);
        // Only an address without a scheme is taken for a mail address:
        // "https://host/@user" stays a web address. Its marks are encoded as
        // in any mail address the check lets through: "a#b@x.example" is that
        // address, not "a" with a fragment.
        external = !HasScheme(trimmed) && IsMailAddress(trimmed) ? QStringLiteral("mailto:") + EncodedAddress(trimmed)
                                                                 : text;
        return qlkExternal;
    }

    TQuestionnaire& questionnaire = sheet.Questionnaire();
    TssWorkbook& workbook = questionnaire.Workbook();
    TQstMultitabGroup* group = nullptr;
    if (link.Flags & TQstHLink::HasGroup) {
        group = questionnaire.FindMultitabGroup(link.Group);
        if (!group)
            return qlkNone;
    }
    std::vector<TQstSheet*> candidates;
    if (link.Flags & TQstHLink::HasItem) {
        if (!group) {
            // An item without a group is clear only while the questionnaire has exactly one group.
            if (questionnaire.GetMultitabGroupCount() != 1)
                return qlkNone;
            group = questionnaire.GetMultitabGroup(0);
        }
        candidates = SheetsOf(workbook, group, link.Item);
        if (candidates.empty())
            return qlkNone;
    }

    if (link.PageLink) {
        TssSheet* found = nullptr;
        if (!candidates.empty()) {
            for (TQstSheet* s : candidates)
                if (SameText(s->MasterName(), link.Target)) {
                    found = s;
                    break;
                }
        } else {
            for (int i = 0; i < workbook.GetSheetCount() && !found; ++i)
                if (SameText(workbook.GetSheet(i)->Name(), link.Target))
                    found = workbook.GetSheet(i);
        }
        auto* page = QstSheetOf(found);
        if (!page)
            return qlkNone;
        target = {page, 1, 1};
        return qlkPage;
    }

    // Without an item in the link, `group` is null and Item empty, so only sheets outside any
    // group are searched.
    std::vector<TCandidate> cells = ComponentCells(SheetsOf(workbook, group, link.Item), link.Target);
    if (cells.empty()) {
        workbook.Log(4, QStringLiteral("Invalid hyperlink: %s"), ShownLink(text));
        return qlkNone;
    }
    // A single cell answers the link whatever index or pattern it names.
    if (cells.size() == 1) {
        target = {cells.front().Sheet, cells.front().Cell.GetCol(), cells.front().Cell.GetRow()};
        if (cells.front().Component->AcceptsInput())
            component = cells.front().Component;
        return qlkComponent;
    }
    // Counted from 0: index 3 gives 2, and a missing index or one below 1 gives the first cell.
    const size_t wanted = (link.Flags & TQstHLink::HasIndex) && link.Index >= 1 ? size_t(link.Index - 1) : 0;
    // Brings the cells of each pattern together, so that comparing the first with the last is
    // enough to see whether there is more than one. The pointer breaks the tie between patterns of
    // the same name.
    std::stable_sort(cells.begin(), cells.end(), [](const TCandidate& a, const TCandidate& b) {
        const int byName = PatternName(a).compare(PatternName(b), Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : std::less<const void*>()(a.Pattern, b.Pattern);
    });
    if (!cells.front().Pattern || cells.front().Pattern != cells.back().Pattern) {
        std::erase_if(cells, [&](const TCandidate& c) { return !SameText(PatternName(c), link.Pattern); });
        if (cells.empty()) {
            workbook.Log(1, QStringLiteral("Invalid hyperlink: %s, ambiguous target. Use pattern name."), ShownLink(text));
            return qlkNone;
        }
    }
    // The row comes before the sheet: with cells in rows 5 and 8 of one sheet and row 6 of the
    // next, index 2 is the cell in row 6.
    std::stable_sort(cells.begin(), cells.end(), [&](const TCandidate& a, const TCandidate& b) {
        if (a.Cell.GetRow() != b.Cell.GetRow())
            return a.Cell.GetRow() < b.Cell.GetRow();
        if (a.Sheet != b.Sheet)
            return workbook.IndexOfSheet(a.Sheet) < workbook.IndexOfSheet(b.Sheet);
        return a.Cell.GetCol() < b.Cell.GetCol();
    });
    // An index past the end takes the last cell; `cells` cannot be empty here.
    const TCandidate& chosen = cells.at(std::min(wanted, cells.size() - 1));
    target = {chosen.Sheet, chosen.Cell.GetCol(), chosen.Cell.GetRow()};
    return qlkComponent;
}

bool CheckExternalLink(const QString& text, QUrl& url, QString& reason, QStringList* dropped)
{
    url = QUrl();
    QStringList droppedFields;
    // Set before the checks so that every early return carries it; success clears it at the end.
    reason = LangTextFmt(LinkRefused, ShownLink(text));
    const QString trimmed = TrimBlanks(text);
    if (trimmed.isEmpty() || trimmed.size() > 4096)
        return false;
    // Blanks around the address are gone by now, so one found here is inside it. Format
    // characters, such as those that reverse the text direction, would make the address read
    // differently from what it is.
    for (const QChar c : trimmed)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph || c.category() == QChar::Other_Format)
            return false;
    // Looks at the untrimmed text, so a control character at its ends refuses the link even where
    // trimming removed it.
    for (const QChar c : text)
        if (c.unicode() < 0x20 && c != QLatin1Char(' '))
            return false;
    QString scheme;
    if (!HasScheme(trimmed, &scheme))
        return false;
    const QUrl parsed(trimmed, QUrl::StrictMode);
    // The pattern and QUrl must agree on the scheme, because the branches below choose by the one
    // and the desktop gets the other.
    if (!parsed.isValid() || parsed.scheme().toLower() != scheme)
        return false;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (parsed.host().isEmpty())
            return false;
        url = parsed;
    } else if (scheme == QLatin1String("mailto")) {
        if (!parsed.host().isEmpty() || !KeptMailAddress(parsed, url, droppedFields)) {
            url = QUrl();
            return false;
        }
    } else {
        return false;
    }
    // Written only on success; after a refusal the caller's list is as it was.
    if (dropped)
        *dropped = droppedFields;
    reason.clear();
    return true;
}

void FollowHyperlink(TQstSheet& sheet, int col, int row)
{
    TQuestionnaire& questionnaire = sheet.Questionnaire();
    if (questionnaire.Mode() != TQuestionnaire::Answer)
        return;
    QString external;
    TQstComponentDefinition* component = nullptr;
    TQstLinkTarget target;
    TssWorkbook& workbook = questionnaire.Workbook();
    switch (ResolveHyperlink(sheet, col, row, external, component, target)) {
    case qlkPage: workbook.ActivateSheet(target.Sheet); break;
    // The view selects 0-based cells.
    case qlkComponent: workbook.SelectCell(target.Sheet, target.Col - 1, target.Row - 1, false); break;
    case qlkExternal: {
        QUrl url;
        QString reason;
        QStringList dropped;
        if (!CheckExternalLink(external, url, reason, &dropped)) {
            workbook.Log(1, QStringLiteral("Hyperlink refused: %s"), ShownLink(external));
            ErrorBox(reason);
            return;
        }
        // Dropped fields do not stop the link: it opens with what was kept, and the log names the
        // rest.
        if (!dropped.isEmpty())
            workbook.Log(1, QStringLiteral("Mail link fields dropped: %s"), dropped.join(QStringLiteral(", ")));
        workbook.Log(0, QStringLiteral("Hyperlink opened: %s"), url.toString(QUrl::FullyEncoded));
        if (!QstDesktop().OpenAddress(url))
            ErrorBox(LangTextFmt(LinkNotOpened, ShownLink(external)));
        break;
    }
    default: break;
    }
}
