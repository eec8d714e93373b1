/*
 * Reads the page setup, PDF options, transpositions and patterns of an older questionnaire file
 * from its keyword tokens into the document's objects. The loaders take a token, switch on its
 * numeric code, store the value and pass over codes they do not know. Entry readers stop at the
 * next keyword and give it back, so the loop around them sees it; section readers consume the
 * closing keyword themselves. The TQstV2Reader methods at the end choose the target object, and
 * patterns need their sheet and key components to be in the questionnaire already.
 */
#include "qst/v2/QstV2Objects.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/crypto/SettingScrambler.h"
#include "qst/core/document/QstComponent.h"
#include "qst/core/document/QstMultitab.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstPrintSettings.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/v2/QstV2Reader.h"
#include "qst/v2/QstV2Tokens.h"
#include "qst/v2/QstV2Values.h"

namespace {

// The next data token of an entry; false (the keyword given back) at the keyword that ends it.
bool NextData(TQstV2Tokens& tokens)
{
    tokens.Next();
    if (tokens.IsKeyword()) {
        tokens.Back();
        return false;
    }
    return true;
}

// A QRect built from two points counts both corners as inside, so right() and bottom() give back
// the stored numbers. Left 10 and Right 20 yield right() == 20 and width() == 11.
QRect StoredRect(const TRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)); }

// The print engine knows top, centre and bottom only.
uint8_t AlignY(int value) { return uint8_t(value >= 0 && value <= 2 ? value : 1); }

// Serves the footer as well as the header. Reset() comes first because codes 553 to 555 may repeat
// and each adds to its text in file order; without it, text already in the object would stay in
// front.
void ReadPageHeader(TQstPrinterPageHeader& header, TQstV2Tokens& tokens)
{
    header.Reset();
    while (NextData(tokens)) {
        switch (tokens.Code()) {
        case 23: {
            QFont font = header.Font;
            QColor color = header.FontColor;
            // A font text that cannot be read leaves the default font.
            if (QstFontFromText(tokens.Value(), font, color, false)) {
                header.Font = font;
                header.FontColor = color;
            }
            break;
        }
        // Values outside 0 to 2 fall back to 1: a stored 2 stays 2, while 3 or -1 becomes 1.
        case 550: header.CenterTextAlignY = AlignY(tokens.AsInteger()); break;
        case 551: header.RightTextAlignY = AlignY(tokens.AsInteger()); break;
        case 552: header.LeftTextAlignY = AlignY(tokens.AsInteger()); break;
        case 553: header.CenterText.append(tokens.Value()); break;
        case 554: header.RightText.append(tokens.Value()); break;
        case 555: header.LeftText.append(tokens.Value()); break;
        default: break;
        }
    }
}

void ReadPageGlobals(TQstPrinterPageSetup& setup, TQstV2Tokens& tokens)
{
    while (NextData(tokens)) {
        switch (tokens.Code()) {
        case 500: setup.CenterOnPageH = tokens.AsBoolean(); break;
        case 501: setup.CenterOnPageV = tokens.AsBoolean(); break;
        case 502: setup.DMPaper = tokens.AsInteger(); break;
        case 503: setup.PrintFooter = tokens.AsInteger(); break;
        case 504: setup.GrayShading = tokens.AsBoolean(); break;
        case 505: setup.PrintHeader = tokens.AsInteger(); break;
        case 506: setup.Margins = StoredRect(tokens.AsRect()); break;
        case 507: setup.MinMargins = StoredRect(tokens.AsRect()); break;
        case 508: setup.Orientation = uint8_t(tokens.AsInteger()); break;
        case 509: setup.PageOrder = uint8_t(tokens.AsInteger()); break;
        case 510: setup.ReverseTitlesOnEvenPages = tokens.AsBoolean(); break;
        case 511: setup.ScaleFactor = tokens.AsInteger(); break;
        case 512: setup.ScaleMode = uint8_t(tokens.AsInteger()); break;
        default: break;
        }
    }
}

} // namespace

// A sub-entry reader returns with the next keyword given back, so the Next() at the top of this
// loop reads that same keyword and either starts another sub-entry or ends the section. Other
// tokens are passed over.
void QstPageSetupLoadFromV2(TQstPrinterPageSetup& setup, TQstV2Tokens& tokens)
{
    setup.Reset();
    for (;;) {
        tokens.Next();
        if (tokens.IsKeyword(kEndSection))
            return;
        if (tokens.IsKeyword(QStringLiteral("GLOBALS")))
            ReadPageGlobals(setup, tokens);
        else if (tokens.IsKeyword(QStringLiteral("PAGEHEADER")))
            ReadPageHeader(setup.PageHeader, tokens);
        else if (tokens.IsKeyword(QStringLiteral("PAGEFOOTER")))
            ReadPageHeader(setup.PageFooter, tokens);
    }
}

void QstPDFOptionsLoadFromV2(TQstPDFExportOptions& options, TQstV2Tokens& tokens)
{
    options.Reset();
    // This comes after Reset(), which would put the defaults back, and before the codes are read.
    // A permission the file does not mention therefore stays refused.
    options.Security.SetPermissions(0);
    TQstPDFExportOptionsSecurity& security = options.Security;
    for (;;) {
        tokens.Next();
        if (tokens.IsKeyword(kEndSection))
            return;
        switch (tokens.Code()) {
        case 601: options.Author = tokens.Value(); break;
        case 602: options.Subject = tokens.Value(); break;
        case 603: options.Keywords = tokens.Value(); break;
        case 604: options.Creator = tokens.Value(); break;
        case 610: security.Enabled = tokens.AsBoolean(); break;
        // Stored enciphered as the settings are; one that cannot be deciphered is none.
        case 611: security.UserPassword = tokens.Value().isEmpty() ? QString() : UnscrambleSettingValue(tokens.Value()); break;
        case 612: security.OwnerPassword = tokens.Value().isEmpty() ? QString() : UnscrambleSettingValue(tokens.Value()); break;
        case 613: security.KeyLength = tokens.AsInteger(); break;
        case 614: security.AllowPrint = tokens.AsBoolean(); break;
        case 615: security.AllowContentEdit = tokens.AsBoolean(); break;
        case 616: security.AllowContentCopy = tokens.AsBoolean(); break;
        case 617: security.AllowComment = tokens.AsBoolean(); break;
        case 618: security.AllowDocumentAssemble = tokens.AsBoolean(); break;
        case 619: security.AllowPrintHighResolution = tokens.AsBoolean(); break;
        case 630: options.OpenDocumentAfterExport = tokens.AsBoolean(); break;
        default: break;
        }
    }
}

// Adds to the object without resetting it, so the caller passes a new one. Code 11 may repeat, one
// item each time, and the items keep the order of the file.
void QstTranspositionLoadFromV2(TQstTransposition& transposition, TQstV2Tokens& tokens)
{
    while (NextData(tokens)) {
        switch (tokens.Code()) {
        case 10: transposition.Name = tokens.Value(); break;
        case 11: transposition.Items.append(tokens.Value()); break;
        // The id (2) names the definition in the old file only.
        default: break;
        }
    }
}

namespace {

// Resolves the whole list or throws, so the caller gets no partial result. The order of the text
// is kept and a repeated id yields its component twice. With "1A,2B" the ids looked up are 26 and
// 43.
std::vector<TQstComponentDefinition*> KeyComponents(const QString& text, const TQuestionnaire& questionnaire)
{
    const QString who = TQstPatternKey::StaticClassName();
    std::vector<TQstComponentDefinition*> components;
    // split() keeps empty parts, so a doubled or trailing comma also hands an empty string to
    // HexToId.
    for (const QString& part : text.split(u',')) {
        int64_t id = 0;
        try {
            id = TQstV2Tokens::HexToId(part);
        } catch (const Exception&) {
            throw Exception(Format(QStringLiteral("%s.FromQstV2: invalid ID = %s"), who, part));
        }
        TQstComponentDefinition* component = questionnaire.FindComponent(id);
        if (!component)
            throw Exception(Format(QStringLiteral("%s.FromQstV2: internal error Id=%d not found in qst"), who, id));
        // Components whose type character is 'h' or 'a' cannot take part in a key; one of them
        // rejects the whole list.
        const QChar kind = component->TypeChar();
        if (kind == u'h' || kind == u'a')
            throw Exception(Format(QStringLiteral("Invalid component %s in pattern key"), component->GetKindName()));
        components.push_back(component);
    }
    return components;
}

} // namespace

// KeyComponents finishes before the loop starts, so a bad id anywhere in the text throws while the
// key is still unchanged.
void QstPatternKeyLoadFromV2Ids(TQstPatternKey& key, const QString& text, const TQuestionnaire& questionnaire)
{
    for (TQstComponentDefinition* component : KeyComponents(text, questionnaire))
        key.AddComponent(component);
}

// ---------------------------------------------------------------------------
// The reader's sections and late tables that these objects fill

void TQstV2Reader::ReadPrintingPageSetup()
{
    QstPageSetupLoadFromV2(m_questionnaire.Printing().PageSetup, m_tokens);
}

void TQstV2Reader::ReadPDFExportSetup()
{
    QstPDFOptionsLoadFromV2(m_questionnaire.Printing().PDFExportOptions, m_tokens);
}

void TQstV2Reader::ReadTranspositions()
{
    std::vector<TQstTransposition>& table = m_questionnaire.Transpositions();
    while (NextEntry(QStringLiteral("TRANSPDEF"))) {
        CountEntry(table.size(), MaxTableEntries, "transpositions");
        TQstTransposition transposition;
        QstTranspositionLoadFromV2(transposition, m_tokens);
        table.push_back(std::move(transposition));
    }
    m_tokens.Next();
}

void TQstV2Reader::ReadPatterns()
{
    size_t count = 0;
    while (NextEntry(QStringLiteral("PATTERNBUILDER"))) {
        CountEntry(count++, MaxTableEntries, "patterns");
        ReadPattern();
    }
    m_tokens.Next();
}

// Gathers the entry's values in locals, checks them together and only then builds the pattern. The
// ranges and flags may thus come in any order, and a failed check leaves no half-built pattern in
// the sheet.
void TQstV2Reader::ReadPattern()
{
    const QString who = TQstPatternBuilder::StaticClassName();
    int64_t id = 0;
    QString name;
    TQstSheet* sheet = nullptr;
    bool addLine = true;
    bool delLine = true;
    bool adjustHeights = false;
    bool sortAllowed = false;
    bool filterAllowed = false;
    bool allowEmpty = false;
    TssRect model{};
    TssRect initial{};
    QString message;
    QString second;
    bool messageRead = false;
    // The key's components, checked as their ids come, kept until the pattern exists.
    std::vector<TQstComponentDefinition*> keyComponents;
    // Checks each corner before ssRect sees it. A range reaching outside columns 1 to ssMaxCol or
    // rows 1 to ssMaxRow yields the same default value as a range the entry never gave, so the
    // tests after the loop treat both alike.
    const auto range = [&] {
        const TRect r = m_tokens.AsRect();
        const bool inside = r.Left >= 1 && r.Left <= ssMaxCol && r.Right >= 1 && r.Right <= ssMaxCol && r.Top >= 1 &&
                            r.Top <= ssMaxRow && r.Bottom >= 1 && r.Bottom <= ssMaxRow;
        return inside ? ssRect(r.Left, r.Top, r.Right, r.Bottom) : TssRect{};
    };
    const auto operand = [&] { return ReadOperand([](int code) { return !TQstV2ValueText::IsValueCode(code); }); };
    while (NextData()) {
        const int code = m_tokens.Code();
        switch (code) {
        case 2: id = m_tokens.AsId(); break;
        case 10: name = m_tokens.Value(); break;
        case 13: {
            const int64_t sheetId = m_tokens.AsId();
            sheet = FindSheet(sheetId);
            if (!sheet)
                throw Exception(Format(QStringLiteral("%s.FromQstV2: unknown sheet ID=%d"), ClassName(), sheetId));
            break;
        }
        case 14: addLine = m_tokens.AsBoolean(); break;
        case 17: delLine = m_tokens.AsBoolean(); break;
        case 19: adjustHeights = m_tokens.AsBoolean(); break;
        case 41: model = range(); break;
        case 42: initial = range(); break;
        case 407: message = operand(); messageRead = true; break;
        case 408: second = operand(); messageRead = true; break;
        case 700: sortAllowed = m_tokens.AsBoolean(); break;
        case 701: filterAllowed = m_tokens.AsBoolean(); break;
        case 702: allowEmpty = m_tokens.AsBoolean(); break;
        // The sheet's code 13 has to come before the key. Components are resolved at once, so an
        // invalid id stops the load here, and several 900 codes add up to one key.
        case 900:
            if (!sheet)
                throw Exception(Format(QStringLiteral("%s.FromQstV2: unknown sheet when reading code %d"), who,
                                       int64_t(code)));
            for (TQstComponentDefinition* component : KeyComponents(m_tokens.Value(), m_questionnaire))
                keyComponents.push_back(component);
            break;
        default: break;
        }
    }
    // An entry without a usable initial range starts with a single copy of the model block.
    if (initial.IsEmpty())
        initial = model;
    // The initial range must hold a whole number of model blocks. A model of 2 rows accepts 6
    // initial rows (6 % 2 = 0) and refuses 5 (5 % 2 = 1). Testing height for 0 first keeps the
    // remainder from dividing by zero.
    const int height = model.IsEmpty() ? 0 : model.RowCount();
    if (height == 0 || initial.IsEmpty() || initial.RowCount() % height != 0)
        throw Exception(Format(QStringLiteral("%s.FromQstV2: invalid FDesignBaseRange, Height=%d, PatternHeight=%d"), who,
                               int64_t(initial.IsEmpty() ? 0 : initial.RowCount()), int64_t(height)));
    if (initial.TopLeft != model.TopLeft)
        throw Exception(Format(QStringLiteral("%s.FromQstV2: invalid FDesignBaseRange, TopLeft <> Pattern.TopLeft"), who));
    // Reached without a sheet when the entry had neither code 13 nor code 900; the pointer is
    // dereferenced below.
    if (!sheet)
        throw Exception(Format(QStringLiteral("%s.FromQstV2: unknown sheet"), who));
    // Attaching the pattern visits every cell of its model block.
    if (model.CellCount() > MaxPatternModelCells)
        throw Exception(Format(QStringLiteral("%s.FromQstV2: model block of %d cells (at most %d)"), who,
                               model.CellCount(), int64_t(MaxPatternModelCells)));
    auto pattern = std::make_unique<TQstPatternBuilder>(&m_questionnaire, sheet);
    pattern->SetId(id);
    pattern->Name = name;
    pattern->Model = model;
    pattern->Initial = initial;
    pattern->Area = initial;
    pattern->AddLine = addLine;
    pattern->DelLine = delLine;
    // Allowing a filter switches height adjustment on: code 19 false with code 701 true still
    // gives true.
    pattern->AdjustHeights = adjustHeights || filterAllowed;
    pattern->SortAllowed = sortAllowed;
    pattern->FilterAllowed = filterAllowed;
    pattern->AllowEmpty = allowEmpty;
    // The checks every pattern passes, whichever file it comes from.
    pattern->CheckRanges();
    for (TQstComponentDefinition* component : keyComponents)
        pattern->Key().AddComponent(component);
    if (!pattern->Key().IsEmpty() && messageRead) {
        QString error;
        // A message that does not read leaves the pattern without key; the load goes on.
        pattern->Key().SetMessages(message, second, error);
    }
    // This must precede the move on the next line, which hands the pattern to the sheet and leaves
    // the local pointer null.
    pattern->ComputePrintTail();
    sheet->AddPattern(std::move(pattern));
}
