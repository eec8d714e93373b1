/*
 * Answers a case only when the whole formula is one TEXT call on a literal or a cell address with
 * a quoted format. Evaluate moves a single cursor through the formula, and the first piece that
 * does not fit gives an unsupported result. What fits goes to Text, which parses the format,
 * converts the value and runs the number formatter; trouble there is an error result, not an
 * unsupported one.
 */
#include "TextCaseEvaluator.h"

#include "common/text/LocaleFormats.h"
#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/values/ssValue.h"

#include <exception>

namespace {


TFormatSettings USSettings()
{
    TFormatSettings s;
    GetUSFormatSettings(s);
    return s;
}

void SkipSpaces(const QString& text, int& pos)
{
    while (pos < text.size() && text[pos].isSpace()) ++pos;
}

bool Expect(const QString& text, int& pos, QChar c)
{
    SkipSpaces(text, pos);
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

// The value argument: a literal or a cell of the data block.
TssValuePtr ReadValueArgument(const QString& text, int& pos, const TCaseFile& file)
{
    SkipSpaces(text, pos);
    TCaseLiteral literal;
    // The literal is tried on a copy of the cursor, so that after a refusal the cell address is
    // still read from the start of the argument.
    int p = pos;
    if (ReadCaseLiteral(text, p, literal)) {
        pos = p;
        return CaseLiteralValue(literal);
    }
    int col = 0;
    int row = 0;
    if (!ReadCellAddress(text, pos, col, row)) return nullptr;
    const TCaseLiteral* cell = file.Cell(col, row);
    // A cell the data block does not list is an empty value; null would make Evaluate call the
    // case unsupported.
    return cell ? CaseLiteralValue(*cell) : TssValue::Create();
}

} // namespace

class TTextCaseEvaluator::THost : public INumberFormatterHost {
public:
    QString ValueToText(const TssValue& value) const override
    {
        QString text;
        TssValueManager::ValueToTextWithSettings(value, Settings, flEN, text);
        return text;
    }

    TFormatSettings Settings = USSettings();
};

// The formatter is given a plain pointer to the host, so m_host must stay declared before
// m_formatter: it is then built first and destroyed last.
TTextCaseEvaluator::TTextCaseEvaluator()
    : m_host(std::make_unique<THost>())
    , m_formatter(std::make_unique<TNumberFormatter>(m_host.get(), 1033, m_host->Settings))
{
}

// Defined here because THost is complete only in this file, and the unique_ptr needs the full type
// to delete it.
TTextCaseEvaluator::~TTextCaseEvaluator() = default;

TCaseResult TTextCaseEvaluator::Evaluate(const TCase& c, const TCaseFile& file)
{
    const QString& f = c.Formula;
    int pos = 0;
    SkipSpaces(f, pos);
    // Only four letters are compared, so TEXTJOIN( passes here and is refused below, where J
    // stands in place of the bracket.
    if (f.mid(pos, 4).compare(QLatin1String("TEXT"), Qt::CaseInsensitive) != 0)
        return TCaseResult::Unsupported(QStringLiteral("not supported yet"));
    pos += 4;
    if (!Expect(f, pos, u'(')) return TCaseResult::Unsupported(QStringLiteral("not supported yet"));
    const TssValuePtr value = ReadValueArgument(f, pos, file);
    if (!value || !Expect(f, pos, u',')) return TCaseResult::Unsupported(QStringLiteral("not supported yet"));
    SkipSpaces(f, pos);
    TCaseLiteral format;
    if (!ReadCaseLiteral(f, pos, format) || format.Type != TCaseLiteral::Kind::Text || !Expect(f, pos, u')'))
        return TCaseResult::Unsupported(QStringLiteral("not supported yet"));
    SkipSpaces(f, pos);
    // Text after the closing bracket, such as &"x", means that TEXT is only part of a larger
    // expression.
    if (pos != f.size()) return TCaseResult::Unsupported(QStringLiteral("not supported yet"));
    return Text(*value, format.Text);
}

TCaseResult TTextCaseEvaluator::Text(const TssValue& value, const QString& formatCode)
{
    const TCaseResult valueError = TCaseResult::FromError(GetErrorName(errValue, flEN));
    // An error value wins over a bad format, as it is returned before the format is parsed.
    if (value.IsError()) return TCaseResult::FromError(GetErrorName(value.GetErrorCode(), flEN));
    try {
        TNumberFormat format(*m_formatter);
        QString code = formatCode;
        if (!format.Parse(code)) return valueError;
        TssValuePtr v(TssValue::Clone(&value));
        double x = 0;
        // The text "12.5" becomes the number 12.5, so the format 0.00 gives 12.50; other texts
        // stay texts.
        if (v->IsString() && TssValueManager::TryTextToNumberOrDate(v->GetText(), m_host->Settings, x))
            v = TssValue::CreateNumber(x);
        if (format.IsTextFormat()) {
            const QString plain = v->IsEmpty() ? QStringLiteral("0") : m_host->ValueToText(*v);
            v = TssValue::CreateString(plain);
        }
        QString text;
        uint32_t color = NF_NO_COLOR;
        if (!m_formatter->FormatWithFormat(*v, format, text, color)) return valueError;
        return TCaseResult::FromText(text);
    } catch (const std::exception&) {
        return valueError;
    }
}
