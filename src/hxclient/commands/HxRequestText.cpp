#include "hxclient/commands/HxRequestText.h"

#include "common/lang/LanguageManager.h"

namespace {

bool IsFieldBreak(QChar c)
{
    return c == u'\t' || c == u'\r' || c == u'\n';
}

QString CharacterReference(QChar c)
{
    return QStringLiteral("&#%1;").arg(c.unicode());
}

// Walks an XML text once, knowing enough of its syntax to tell where a TAB or
// line break is data (content, attribute values: a character reference keeps
// it) and where it is mere layout (inside tags, comments and processing
// instructions, before and after the root element: a blank does).
class TXmlFieldEscaper {
public:
    explicit TXmlFieldEscaper(const QString& xml) : m_in(xml) {}

    QString Run()
    {
        while (m_pos < m_in.size()) {
            if (m_in.at(m_pos) == u'<')
                Markup();
            else
                Data();
        }
        return m_out;
    }

private:
    bool At(const char* text) const
    {
        return QStringView(m_in).mid(m_pos).startsWith(QLatin1String(text));
    }

    void Data()
    {
        const QChar c = m_in.at(m_pos++);
        if (!IsFieldBreak(c))
            m_out += c;
        else
            m_out += m_depth > 0 ? CharacterReference(c) : QStringLiteral(" ");
    }

    // Copies up to and including `end`, each break becoming `replace(c)`.
    template <typename Replace>
    void CopyUntil(const char* end, Replace replace)
    {
        const QLatin1String terminator(end);
        while (m_pos < m_in.size() && !QStringView(m_in).mid(m_pos).startsWith(terminator)) {
            const QChar c = m_in.at(m_pos++);
            m_out += IsFieldBreak(c) ? replace(c) : QString(c);
        }
        if (m_pos < m_in.size()) {
            m_out += terminator;
            m_pos += terminator.size();
        }
    }

    void Markup()
    {
        const auto blank = [](QChar) { return QStringLiteral(" "); };
        if (At("<!--"))
            return CopyUntil("-->", blank);
        if (At("<?"))
            return CopyUntil("?>", blank);
        if (At("<![CDATA["))
            // A CDATA section cannot hold a reference: it is closed around one.
            return CopyUntil("]]>", [](QChar c) { return "]]>" + CharacterReference(c) + "<![CDATA["; });
        Tag();
    }

    void Tag()
    {
        const bool endTag = At("</");
        const bool declaration = At("<!");
        QChar quote;
        QChar previous;
        while (m_pos < m_in.size()) {
            const QChar c = m_in.at(m_pos++);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                m_out += IsFieldBreak(c) ? CharacterReference(c) : QString(c);
                continue;
            }
            if (c == u'"' || c == u'\'')
                quote = c;
            if (c == u'>') {
                m_out += c;
                if (!declaration)
                    m_depth += endTag ? -1 : (previous == u'/' ? 0 : 1);
                return;
            }
            m_out += IsFieldBreak(c) ? QStringLiteral(" ") : QString(c);
            previous = c;
        }
    }

    const QString& m_in;
    QString m_out;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

const TLanguageStrings kFieldHoldsTab = {
    u"%s contient une tabulation, que la requête ne peut pas transmettre : retirez-la puis recommencez.",
    u"%s contains a TAB, which the request cannot carry: remove it and try again."};

} // namespace

bool ContainsFieldBreak(const QString& text)
{
    for (const QChar c : text) {
        if (IsFieldBreak(c))
            return true;
    }
    return false;
}

bool ContainsFieldSeparator(const QString& text)
{
    return text.contains(u'\t');
}

void CheckPlainField(const QString& text, const QString& what)
{
    // Both transports frame a request by its length, so a line break travels
    // as it stands; a TAB would split the field in two on the server's side.
    if (ContainsFieldSeparator(text))
        throw EHxRequestError(LangTextFmt(kFieldHoldsTab, what));
}

QString EscapeXmlField(const QString& xml)
{
    if (!ContainsFieldBreak(xml))
        return xml;
    return TXmlFieldEscaper(xml).Run();
}
