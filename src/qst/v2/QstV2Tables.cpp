// The tables of the keyword text's first "TABLES" section that fill the
// workbook (number formats, fonts, cell styles, legacy conditional formats,
// conditional locks, validation rules, comments) and what a grid's cell
// entry takes from them.

#include "qst/v2/QstV2Reader.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/v2/QstV2Values.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/calc/numfmt/NumberFormat.h"
#include "spreadsheet/calc/numfmt/NumberFormatScanner.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/objects/ssComment.h"
#include "spreadsheet/model/objects/ssConditionalLock.h"
#include "spreadsheet/model/objects/ssValidation.h"
#include "spreadsheet/model/styles/ssStyleCache.h"

#include <algorithm>

namespace {

// A number of the file that must lie in [low, high].
int Bounded(int value, int low, int high, const char* what)
{
    // Both ends are allowed. Callers check before casting to a narrower type, where an oversized
    // number would wrap into a valid-looking one: a character set of 300 cast to uint8_t would
    // become 44.
    if (value < low || value > high)
        throw Exception(Format(QStringLiteral("Invalid %s: %d"), QString::fromLatin1(what), int64_t(value)));
    return value;
}

} // namespace

// ---------------------------------------------------------------------------
// Walking the entries

bool TQstV2Reader::NextEntry(const QString& keyword)
{
    // Walks by keywords alone, so leftover data tokens and entries with another keyword are passed
    // over. On true the current token is the entry's keyword and NextData can read its data. On
    // false the "ENDTAB" has been given back, and the calling table reader must take it with one
    // more Next.
    for (;;) {
        m_tokens.NextKeyword();
        if (m_tokens.IsKeyword(kEndTable)) {
            m_tokens.Back();
            return false;
        }
        if (m_tokens.IsKeyword(keyword))
            return true;
    }
}

// `count` is the number of entries already held, so the check comes before the new one is added.
// With a maximum of 4096, the 4096th entry passes with a count of 4095 and the next one raises.
void TQstV2Reader::CountEntry(size_t count, int max, const char* what) const
{
    // Each entry costs memory beyond its tokens: the file's text alone must not decide how much.
    if (count >= size_t(max))
        throw Exception(Format(QStringLiteral("Too many %s (at most %d)"), QString::fromLatin1(what), int64_t(max)));
}

// Called while the operand's marker is the current token; the first NextData moves past it. A code
// that is neither a value nor a stop is consumed and dropped.
QString TQstV2Reader::ReadOperand(const std::function<bool(int)>& stop)
{
    TQstV2ValueText text(m_questionnaire.Workbook().FormatSettings());
    while (NextData()) {
        const int code = m_tokens.Code();
        if (stop(code)) {
            // The stop code is given back so that the caller's own NextData loop meets it again
            // and handles it as a normal code.
            m_tokens.Back();
            break;
        }
        if (TQstV2ValueText::IsValueCode(code))
            text.Add(m_tokens);
    }
    return text.Text();
}

// ---------------------------------------------------------------------------
// Number formats

void TQstV2Reader::ReadNumberFormats()
{
    // Cells name formats by their index in the workbook's table: the eight
    // built-in ones first, then the file's in its order.
    TNumberFormatter& formatter = m_questionnaire.Workbook().NumberFormatter();
    // The reset comes before the index is rebuilt, because the index is keyed by format pointers
    // and must hold only those now in the table.
    formatter.ResetFormats();
    QHash<const TNumberFormat*, int>& index = m_questionnaire.NumberFormatIndex();
    index.clear();
    for (int i = 0; i < formatter.Formats().Count(); ++i)
        index.insert(formatter.Formats().GetItem(i), i);
    m_tokens.Next();
    // Code 12 has to be the table's first token, but its value is not used: the loop below goes by
    // the keywords it finds.
    m_tokens.ExpectCode(12);
    while (NextEntry(QStringLiteral("NUMBERFORMAT"))) {
        // The count includes the built-in formats, so the file can add eight fewer than MaxStyles.
        CountEntry(size_t(formatter.Formats().Count()), MaxStyles, "number formats");
        ReadNumberFormat();
    }
    // Takes the "ENDTAB" that NextEntry gave back, which leaves the reader on the table's last
    // token.
    m_tokens.Next();
}

// Reads the format's own codes, then exactly SectionCount sub-formats, into the same structure the
// XML form uses, and lets LoadFromXml build the format from it.
void TQstV2Reader::ReadNumberFormat()
{
    TNumberFormatXml xml;
    while (NextData()) {
        switch (m_tokens.Code()) {
        case 300: xml.FirstLimit = m_tokens.AsDouble(); break;
        case 301: xml.SecondLimit = m_tokens.AsDouble(); break;
        // The operator is what switches a condition on. A limit from code 300 or 301 without its
        // operator is stored, but the condition flag stays false.
        case 302:
            xml.FirstOperator = Bounded(m_tokens.AsInteger(), NF_OP_NONE, NF_OP_GE, "format operator");
            xml.HasFirstCondition = true;
            break;
        case 303:
            xml.SecondOperator = Bounded(m_tokens.AsInteger(), NF_OP_NONE, NF_OP_GE, "format operator");
            xml.HasSecondCondition = true;
            break;
        case 304: xml.Type = uint32_t(m_tokens.AsInteger()); break;
        default: break;
        }
    }
    for (int s = 0; s < TNumberFormat::SectionCount; ++s) {
        // A format with fewer sub-formats than SectionCount is refused here; they are not filled
        // in with defaults.
        m_tokens.ExpectKeyword(QStringLiteral("NUMBERSUBFORMAT"));
        TNumberFormatXmlSection section;
        // The colour is held as hexadecimal text. It starts as the "no colour" value, so a section
        // without code 22 still carries a well-defined colour.
        section.HasColor = true;
        section.Color = QString::number(NF_NO_COLOR, 16);
        int symbol = -1;
        // Codes 305 and 306 apply to the symbol last chosen by code 313, so the file must give the
        // count (12), then an index (313), then type or text. With a count of 3, indexes 0 to 2
        // work. An index of 3 raises only when a type or text follows it, and so does a type or
        // text before any index.
        auto current = [&]() -> TNumberFormatXmlSection::Symbol& {
            if (symbol < 0 || symbol >= int(section.Symbols.size()))
                throw Exception(Format(QStringLiteral("Invalid number format token index %d"), int64_t(symbol)));
            return section.Symbols[size_t(symbol)];
        };
        while (NextData()) {
            switch (m_tokens.Code()) {
            case 12:
                // The bound is checked before the resize, so a negative count never reaches the
                // size_t cast and a huge one cannot demand memory.
                section.Symbols.resize(
                    size_t(Bounded(m_tokens.AsInteger(), 0, TNumberFormatScanner::MaxSymbols, "number format token count")));
                break;
            case 22: section.Color = QString::number(m_tokens.AsHex(), 16); break;
            case 307: section.ThousandsCount = m_tokens.AsInteger(); break;
            case 308: section.DigitsBefore = m_tokens.AsInteger(); break;
            case 309: section.DigitsAfter = m_tokens.AsInteger(); break;
            case 310: section.ExponentDigits = m_tokens.AsInteger(); break;
            case 311: section.SectionType = uint32_t(m_tokens.AsInteger()); break;
            case 312: section.Grouping = m_tokens.AsBoolean(); break;
            case 313: symbol = m_tokens.AsInteger(); break;
            case 305: current().Type = m_tokens.AsInteger(); break;
            case 306: current().Text = m_tokens.Value(); break;
            default: break;
            }
        }
        xml.Sections.push_back(std::move(section));
    }
    TNumberFormatter& formatter = m_questionnaire.Workbook().NumberFormatter();
    // The unique_ptr owns the format until the table takes it, so a LoadFromXml that raises leaks
    // nothing and leaves the table as it was.
    auto format = std::make_unique<TNumberFormat>(formatter);
    format->LoadFromXml(xml);
    // Count is read before Add, so it is the position the new format is about to take: with eight
    // built-in formats, the file's first one is number 8. Swapping this line with the next would
    // shift every index by one and use a released pointer.
    m_questionnaire.NumberFormatIndex().insert(format.get(), formatter.Formats().Count());
    formatter.Formats().Add(format.release());
}

TNumberFormat* TQstV2Reader::GetNumberFormat(int index) const
{
    // A null from the table becomes an exception, so callers can use the result without testing
    // it.
    TNumberFormat* format = m_questionnaire.Workbook().NumberFormatter().Formats().GetItem(index);
    if (!format)
        throw Exception(Format(QStringLiteral("Number format index out of bounds: %d"), int64_t(index)));
    return format;
}

// ---------------------------------------------------------------------------
// Fonts and cell styles

void TQstV2Reader::ReadFonts()
{
    // Styles point at the fonts: clearing them under loaded styles would leave those dangling.
    if (m_stylesLoaded)
        throw Exception(QStringLiteral("Invalid table order: CELLFONTS after CELLSTYLES"));
    TssStyleCache& cache = m_questionnaire.Workbook().StyleCache();
    cache.ClearFonts();
    m_fonts.clear();
    while (NextEntry(QStringLiteral("CELLFONT"))) {
        CountEntry(m_fonts.size(), MaxFonts, "fonts");
        QString face;
        TssColor color = 0;
        int style = 0;
        int charset = 0;
        int size = 0;
        int rotation = 0;
        while (NextData()) {
            switch (m_tokens.Code()) {
            case 159: face = m_tokens.Value(); break;
            case 161: color = TssColor(m_tokens.AsInteger()); break;
            case 162: style = Bounded(m_tokens.AsInteger(), 0, 15, "font style"); break;
            case 163: charset = Bounded(m_tokens.AsInteger(), 0, 255, "font character set"); break;
            // The limit of 127 is the largest value of the int8_t the cache takes. The other
            // limits here likewise fit the types they are cast to below.
            case 164: size = Bounded(m_tokens.AsInteger(), 0, 127, "font size"); break;
            case 166: rotation = Bounded(m_tokens.AsInteger(), -360, 360, "font rotation"); break;
            default: break;
            }
        }
        // One element is pushed for each entry, whatever the cache returns for equal fonts,
        // because styles name a font by its entry's position in the file.
        m_fonts.push_back(cache.FindOrAddFont(QstCheckedFontFace(face), uint8_t(style), color, int16_t(rotation),
                                              int8_t(size), uint8_t(charset)));
    }
    m_tokens.Next();
}

void TQstV2Reader::ReadStyles()
{
    m_styles.clear();
    while (NextEntry(QStringLiteral("CELLSTYLE"))) {
        CountEntry(m_styles.size(), MaxStyles, "cell styles");
        // Every field the entry does not give is 0, colours included.
        TssCellStyleRec rec;
        rec.HorzAlign = 0;
        rec.VertAlign = 0;
        rec.FillPattern = 0;
        rec.PatternColor = 0;
        rec.BackgroundColor = 0;
        while (NextData()) {
            const int code = m_tokens.Code();
            switch (code) {
            case 151: rec.HorzAlign = uint8_t(Bounded(m_tokens.AsInteger(), 0, haJustify, "alignment")); break;
            case 152: rec.VertAlign = uint8_t(Bounded(m_tokens.AsInteger(), 0, vaJustify, "alignment")); break;
            case 153: rec.WrapText = m_tokens.AsBoolean() ? 1 : 0; break;
            case 156: rec.FillPattern = uint8_t(Bounded(m_tokens.AsInteger(), 0, fsLightTrellis, "fill pattern")); break;
            case 157: rec.PatternColor = TssColor(m_tokens.AsInteger()); break;
            case 158: rec.BackgroundColor = TssColor(m_tokens.AsInteger()); break;
            case 165: {
                // Positions count from 0 in the file's font order. The font table must therefore
                // have been read already: with m_fonts empty, any position raises.
                const int position = m_tokens.AsInteger();
                if (position < 0 || position >= int(m_fonts.size()))
                    throw Exception(LangTextFmt(QstText::FontIndexMissing, int64_t(position)));
                rec.Font = m_fonts[size_t(position)];
                break;
            }
            case 167: rec.Indent = uint8_t(Bounded(m_tokens.AsInteger(), 0, 250, "indent")); break;
            case 170:
            case 171:
            case 172:
            case 173: {
                // The four codes map to Edges[0] to Edges[3]. The pair holds the line style, then
                // the colour: code 172 with (1, 255) gives Edges[2] line style 1 and colour 255.
                const TPoint edge = m_tokens.AsPair();
                rec.Borders.Edges[size_t(code - 170)] = {uint8_t(Bounded(edge.X, 0, lsNone, "edge")), TssColor(edge.Y)};
                break;
            }
            default: break;
            }
        }
        m_styles.push_back(rec);
    }
    m_tokens.Next();
    // The records go to the cache in one batch after the whole table has been read, so an entry
    // that raises leaves the cache without a partial table. From here on the fonts may no longer
    // be cleared.
    if (!m_styles.empty()) {
        m_questionnaire.Workbook().StyleCache().LoadStyleRecords(m_styles);
        m_stylesLoaded = true;
    }
}

const TssCellStyleRec& TQstV2Reader::GetStyleRecord(int index) const
{
    if (index < 0 || index >= int(m_styles.size()))
        throw Exception(ClassName() + QStringLiteral(".GetStyle: Index out of bounds"));
    return m_styles[size_t(index)];
}

// ---------------------------------------------------------------------------
// Conditions: legacy conditional formats and conditional locks

void TQstV2Reader::ReadCondition(TssConditionalFormula& condition, const QString& what, int index,
                                 const std::function<void()>& otherCode)
{
    // Shared by conditional formats and locks. `what` and `index` serve only the error message,
    // where `index` is the entry's position from 0. Without `otherCode`, unknown codes are
    // ignored.
    int kind = 0;
    int op = 0;
    QString first;
    QString second;
    // The first operand ends at 408, which is given back and then starts the second: 407, values,
    // 408, values fills both texts. A keyword ends the operand and this loop alike. Once an
    // operand has begun, ReadOperand consumes every other code, so kind, operator and style codes
    // take effect only ahead of the operands.
    const auto untilSecond = [](int code) { return code == 408; };
    while (NextData()) {
        switch (m_tokens.Code()) {
        case 400: kind = m_tokens.AsInteger(); break;
        case 401: op = m_tokens.AsInteger(); break;
        case 407: first = ReadOperand(untilSecond); break;
        case 408: second = ReadOperand(untilSecond); break;
        default:
            if (otherCode)
                otherCode();
            break;
        }
    }
    static const TLanguageStrings kInvalid{u"Invalid invalid %s n°%d", u"Invalid invalid %s n°%d"};
    QString error;
    // Both ranges are checked before the casts to uint8_t below, since an operator of 256 would
    // otherwise arrive as 0. When either is out of range, the short-circuit keeps
    // SetupFromWorkbookText from being called.
    const bool known = kind >= 0 && kind <= ckExpression && op >= 0 && op <= coLessOrEqual;
    if (!known || !condition.SetupFromWorkbookText(error, first, second, uint8_t(op), uint8_t(kind)))
        throw Exception(Format(LangText(kInvalid), what, int64_t(index)));
}

void TQstV2Reader::ReadConditionalFormats()
{
    m_oldMFCs.clear();
    TssQstWorkbook& workbook = m_questionnaire.Workbook();
    size_t items = 0;
    // Two keywords matter here, a format and its items, so NextEntry with its single keyword does
    // not fit. The loop takes "ENDTAB" itself, so no closing Next is needed.
    for (;;) {
        m_tokens.Next();
        if (m_tokens.IsKeyword(kEndTable))
            return;
        if (m_tokens.IsKeyword(QStringLiteral("CONDITIONALFORMAT"))) {
            CountEntry(m_oldMFCs.size(), MaxTableEntries, "legacy conditional formats");
            m_oldMFCs.push_back(std::make_unique<TssOldMFC>());
            continue;
        }
        if (!m_tokens.IsKeyword(QStringLiteral("CONDITIONALFORMATITEM")))
            continue;
        // An item belongs to the format before it.
        HX_CHECK(!m_oldMFCs.empty());
        // Items are counted over the whole table and not per format, so many formats with many
        // items each still share one limit.
        CountEntry(items++, MaxTableEntries, "legacy conditional format items");
        auto item = std::make_unique<TssOldMFCItem>(&workbook);
        item->StopIfTrue = false;
        TssMFCStyle& style = item->Style;
        // The format was pushed when its keyword was met, so its position is the size less one.
        // The lambda receives the codes ReadCondition does not know, with the token still current.
        ReadCondition(*item->Condition, QStringLiteral("CONDITIONALFORMAT"), int(m_oldMFCs.size()) - 1, [&] {
            switch (m_tokens.Code()) {
            case 402: style.SetFontColor(m_tokens.AsHex()); break;
            case 403: {
                const int bits = Bounded(m_tokens.AsInteger(), 0, 255, "font style");
                // The low two bits and the next two are set separately, so a pair with no bit set
                // leaves its part of the style untouched. A value of 5 makes both calls, 4 only
                // the second, and 0 neither.
                if (bits & 0x3)
                    style.SetBoldItalic(uint8_t(bits));
                if (bits & 0xC)
                    style.SetUnderlineStrike(uint8_t(bits));
                break;
            }
            case 404: style.SetPatternType(uint8_t(Bounded(m_tokens.AsInteger(), 0, fsLightTrellis, "fill pattern"))); break;
            case 405: style.SetPatternColor(m_tokens.AsHex()); break;
            case 406: style.SetBackColor(m_tokens.AsHex()); break;
            default: break;
            }
        });
        m_oldMFCs.back()->Items.push_back(std::move(item));
    }
}

// The reference points to an object held by unique_ptr, so it stays valid while the vector grows,
// until the table is read again.
const TssOldMFC& TQstV2Reader::GetOldMFC(int index) const
{
    if (index < 0 || index >= int(m_oldMFCs.size()))
        throw Exception(Format(QStringLiteral("Cannot find MFC index = %d"), int64_t(index)));
    return *m_oldMFCs[size_t(index)];
}

void TQstV2Reader::ReadConditionalLocks()
{
    m_locks.clear();
    TssQstWorkbook& workbook = m_questionnaire.Workbook();
    while (NextEntry(QStringLiteral("CONDITIONALLOCK"))) {
        CountEntry(m_locks.size(), MaxTableEntries, "conditional locks");
        // The lock filled here is a working object that dies with the iteration. Cells must use
        // the pointer Intern returns, which m_locks keeps without owning it, one per entry so that
        // the file's numbering holds.
        std::unique_ptr<TssConditionalLock> lock = workbook.LockTable().CreateLock();
        ReadCondition(*lock, QStringLiteral("CONDITIONALLOCK"), int(m_locks.size()));
        m_locks.push_back(workbook.LockTable().Intern(*lock));
    }
    m_tokens.Next();
}

TssConditionalLock* TQstV2Reader::GetLock(int index) const
{
    if (index < 0 || index >= int(m_locks.size()))
        throw Exception(Format(QStringLiteral("Cannot find lock index = %d"), int64_t(index)));
    return m_locks[size_t(index)];
}

// ---------------------------------------------------------------------------
// Validation rules and comments

void TQstV2Reader::ReadValidations()
{
    // Rules are kept as plain text and parsed only in ApplyCell, so a malformed rule raises when a
    // cell names its entry, not while this table is read.
    m_validations.clear();
    size_t items = 0;
    while (NextEntry(QStringLiteral("VALIDATIONCONSTRAINT"))) {
        CountEntry(m_validations.size(), MaxTableEntries, "validation constraints");
        std::vector<TValidationItem> rules;
        while (NextData()) {
            switch (m_tokens.Code()) {
            // Code 800 opens a rule, and the codes after it fill the latest one. A condition,
            // message or targets before the first 800 fails the check.
            case 800:
                CountEntry(items++, MaxTableEntries, "validation rules");
                rules.emplace_back();
                break;
            case 407:
                HX_CHECK(!rules.empty());
                // The condition ends at the first code that is not a value, whereas the message
                // below runs on to code 6, code 800 or a keyword. A targets code (801) met inside
                // the message is therefore consumed with it, and counts only before the message or
                // after a code 6.
                rules.back().Condition = ReadOperand([](int code) { return !TQstV2ValueText::IsValueCode(code); });
                break;
            case 408:
                HX_CHECK(!rules.empty());
                rules.back().Message = ReadOperand([](int code) { return code == 6 || code == 800; });
                break;
            case 801:
                HX_CHECK(!rules.empty());
                rules.back().Targets = m_tokens.Value();
                break;
            default: break;
            }
        }
        // An entry without rules is stored too, since cells name entries by position and a gap
        // would shift the later ones.
        m_validations.push_back(std::move(rules));
    }
    m_tokens.Next();
}

const std::vector<TQstV2Reader::TValidationItem>& TQstV2Reader::GetValidation(int index) const
{
    if (index < 0 || index >= int(m_validations.size()))
        throw Exception(Format(QStringLiteral("Cannot find validation constraint index = %d"), int64_t(index)));
    return m_validations[size_t(index)];
}

void TQstV2Reader::ReadComments()
{
    m_comments.clear();
    TssQstWorkbook& workbook = m_questionnaire.Workbook();
    const TQuestionnaireProperties& props = m_questionnaire.Properties();
    // The value is clamped to int before scaling, and the result is widened again so that the sums
    // below are done in 64 bits.
    auto scaled = [&](int64_t value) { return int64_t(props.ScaleToScreen(int(std::clamp<int64_t>(value, INT_MIN, INT_MAX)))); };
    auto clamped = [](int64_t value) { return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); };
    while (NextEntry(QStringLiteral("COMMENT"))) {
        CountEntry(m_comments.size(), MaxTableEntries, "comments");
        TssComment comment;
        while (NextData()) {
            switch (m_tokens.Code()) {
            case 3: {
                const int64_t id = m_tokens.AsId();
                // An id of 0 or less means no rich text, and the comment keeps its default
                // content. A positive id must name a resource that exists.
                if (id <= 0)
                    break;
                // The text names its rich text among the file's resources.
                const TQstRessource* ressource = FindRessource(uint64_t(id));
                HX_CHECK(ressource != nullptr);
                comment.Content = ressource->Data;
                break;
            }
            case 12: comment.Opacity = Bounded(m_tokens.AsInteger(), 0, 255, "opacity"); break;
            case 21: {
                // Left, top, width and height at the file's resolution.
                const TRect r = m_tokens.AsRect();
                // Right and Bottom hold a width and a height here, and are turned into edges after
                // scaling. At a scale of 1, (10, 20, 100, 50) becomes a box from (10, 20) to (110,
                // 70). The clamp keeps a sum beyond the int range from overflowing.
                const int64_t left = scaled(r.Left);
                const int64_t top = scaled(r.Top);
                comment.Box = TRect{clamped(left), clamped(top), clamped(left + scaled(r.Right)),
                                    clamped(top + scaled(r.Bottom))};
                break;
            }
            case 22: comment.FillColor = m_tokens.AsHex(); break;
            // The pop-up's own window: the box above already places and sizes it.
            case 41: (void)m_tokens.AsRect(); break;
            default: break;
            }
        }
        m_comments.push_back(workbook.CommentTable().Intern(comment));
    }
    m_tokens.Next();
}

TssComment* TQstV2Reader::GetComment(int index) const
{
    if (index < 0 || index >= int(m_comments.size()))
        throw Exception(Format(QStringLiteral("Cannot find comment index = %d"), int64_t(index)));
    return m_comments[size_t(index)];
}

// ---------------------------------------------------------------------------
// A grid's cell entry

bool TQstV2Reader::ReadCellCode(int code, TCellEntry& entry)
{
    // Only notes the numbers; ApplyCell resolves them through the getters, which raise for an
    // undefined one. A code repeated within an entry replaces the earlier number.
    switch (code) {
    case 81: entry.Style = m_tokens.AsInteger(); return true;
    case 150: entry.NumberFormat = m_tokens.AsInteger(); return true;
    case 85: entry.ConditionalFormat = m_tokens.AsInteger(); return true;
    case 88: entry.Lock = m_tokens.AsInteger(); return true;
    case 89: entry.Comment = m_tokens.AsInteger(); return true;
    case 91: entry.Validation = m_tokens.AsInteger(); return true;
    default: return false;
    }
}

void TQstV2Reader::ApplyCell(TQstSheet& sheet, int col, int row, const TCellEntry& entry, const QString& content)
{
    TssCellStorage& cells = sheet.Cells();
    const TssCell cell(&sheet, col, row);
    // The number format goes in before the content, because the HasTextFormat test below decides
    // how a text starting with "=" is treated.
    if (entry.NumberFormat >= 0)
        cells.NumberFormats().SetNumberFormat(col, row, GetNumberFormat(entry.NumberFormat));
    if (entry.ConditionalFormat >= 0) {
        const TssOldMFC& legacy = GetOldMFC(entry.ConditionalFormat);
        // The budget is spent before the rules are copied, so the limit raises before the memory
        // is used.
        SpendCellRules(legacy.Items.size());
        sheet.MFCTable().AddFromOldMFC(cell, legacy);
        // Tells FinishGridFormats that this sheet needs its priorities and merged cells worked
        // out.
        m_legacyFormats[&sheet] = true;
    }
    if (entry.Lock >= 0)
        cells.ConditionalLocks().SetConditionalLock(col, row, GetLock(entry.Lock));
    if (entry.Comment >= 0)
        cells.Comments().SetComment(col, row, GetComment(entry.Comment));
    if (!content.isEmpty()) {
        QString text = content;
        // Sums were written with a placeholder for the sum alias; under a
        // text format the "=" text is the cell's text as it stands.
        if (text.size() >= 2 && text.startsWith(u'=') && !cell.HasTextFormat())
            text = ReplaceSumAliasPlaceholder(text, m_questionnaire.Workbook().GetFormulaLanguage());
        // Computed once the load is over, as every formula of the file.
        if (TssFormula* formula = TssCell(&sheet, col, row).SetText(text))
            formula->SetCalcState(ssCalcPending);
    }
    // Style 0 means that no style was given, unlike the other numbers, where 0 is the first entry
    // and -1 means absent. The number is still a direct index, so 1 names the second CELLSTYLE
    // entry.
    if (entry.Style > 0) {
        TssCellStyleRec* rec = m_questionnaire.Workbook().StyleCache().GetStyle(GetStyleRecord(entry.Style));
        cells.SetStyleRec(col, row, rec);
        AddStyleRecRef(rec);
    }
    if (entry.Validation >= 0) {
        const std::vector<TValidationItem>& rules = GetValidation(entry.Validation);
        SpendCellRules(rules.size());
        auto constraint = std::make_unique<TssValidationConstraint>(cell);
        for (const TValidationItem& rule : rules) {
            TssTargetPointList targets;
            QString error;
            // The targets are parsed first because AddItem needs them. Whichever step fails leaves
            // its reason in `error`, and the constraint is freed unattached.
            if (!targets.Parse(rule.Targets, error) || !constraint->AddItem(rule.Condition, rule.Message, error, targets))
                throw Exception(Format(QStringLiteral("Invalid validation constraint = %d: %s"), int64_t(entry.Validation),
                                       error));
        }
        // The cell gets the plain pointer and the sheet's rule list takes ownership. This line
        // must stay ahead of the move, after which constraint.get() would be null.
        cells.ValidationConstraints().SetValidationConstraint(col, row, constraint.get());
        sheet.ValidationRules().Add(std::move(constraint));
    }
}

void TQstV2Reader::SpendCellRules(size_t count)
{
    // The total runs over all sheets of the load. With the default limit of 1048576, a format of
    // 1000 items can be named by 1048 cells; the next one brings the total to 1049000 and raises.
    m_cellRules += int64_t(count);
    if (m_cellRules > MaxCellRules)
        throw Exception(Format(QStringLiteral("Too many conditional and validation rules in the cells (at most %d)"),
                               MaxCellRules));
}

void TQstV2Reader::FinishGridFormats(TQstSheet& sheet)
{
    // A sheet without an entry in the map reads as false. The work waits until the grid has been
    // read, so that it covers the rules of all its cells at once.
    if (m_legacyFormats[&sheet]) {
        sheet.MFCTable().AssignPriorities();
        sheet.MFCTable().ExpandToMergedCells();
    }
    // Runs for every grid, with or without legacy formats, and comes last so that it sees the
    // priorities and the expanded ranges.
    sheet.MFCTable().RebuildRuleStorage();
}
