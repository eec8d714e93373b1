#pragma once
// The state machine behind TTokenList::Tokenize: one character at a time over
// the text after the leading "=", collecting characters until a token is
// complete. A character that ends a token is handed back to the start state
// unless a step consumes it. While the collected characters are the text as
// typed, they are only a slice of it; a step that collects something else (a
// doubled quote kept once, "e" kept as "E") copies them into a buffer first.

#include "spreadsheet/calc/tokenizer/TokenList.h"

class TFormulaTokenizer {
public:
    TFormulaTokenizer(TTokenList& list, const TFormatSettings& settings);
    // Fills the list from the text and sets its validity flag.
    void Run(const QString& text);

private:
    enum TState : uint8_t {
        tsStart = 0,
        tsEnd = 1,
        tsInteger = 2,
        tsFraction = 3,
        tsExponentSign = 4,
        tsExponent = 5,
        tsString = 6,
        tsIdentifier = 7,
        tsAfterSheet = 8,
        tsSecondCorner = 9,
        tsQuotedSheet = 10,
        tsErrorLiteral = 11,
        tsSecondColumn = 12,
        tsSecondRow = 13,
    };

    // The first part of a range, kept while its second part is read. The
    // views are slices of the text, or of the two strings when the part was
    // collected in the buffer.
    struct TFirstPart {
        QStringView Text;  // as typed, sheet prefix included
        QStringView SheetName;
        QString OwnedText;
        QString OwnedSheetName;
        int Col = 0;
        int Row = 0;
        bool ColAbsolute = false;
        bool RowAbsolute = false;
    };

    // Each step returns how many characters it consumed (0 hands the
    // character back to the start state).
    int Step(QChar c, QChar next, bool atEnd);
    int StepStart(QChar c, QChar next, bool atEnd);
    int StepInteger(QChar c, bool atEnd);
    int StepFraction(QChar c, bool atEnd);
    int StepExponentSign(QChar c, bool atEnd);
    int StepExponent(QChar c, bool atEnd);
    int StepString(QChar c, QChar next, bool atEnd);
    int StepIdentifier(QChar c, bool atEnd);
    int StepAfterSheet(QChar c, bool atEnd);
    int StepSecondCorner(QChar c, bool atEnd);
    int StepQuotedSheet(QChar c, QChar next, bool atEnd);
    int StepErrorLiteral(QChar c, bool atEnd);
    int StepSecondColumn(QChar c, bool atEnd);
    int StepSecondRow(QChar c, bool atEnd);

    // The reference decisions shared by identifiers and sheet-qualified texts.
    bool TryReference(QStringView sheetName, QStringView text, QChar c, int& consumed);
    void KeepFirstPart(QStringView sheetName, int col, int row, bool colAbsolute, bool rowAbsolute);
    int EndNumber(QChar c, bool atEnd, bool tryInteger);
    bool ReadInteger(QStringView text, int& value);
    bool ReadNumber(QStringView text, double& value);
    int AddInvalidWith(QChar c, bool atEnd);

    // The characters collected so far.
    QStringView Collected() const { return m_owned ? QStringView(m_buffer) : QStringView(m_text + m_begin, m_length); }
    // `c` is the current character or the next one. Collecting the character
    // that follows the collected ones in the text only widens the slice.
    void Collect(QChar c)
    {
        if (!m_owned) {
            if (m_length == 0)
                m_begin = m_pos;
            if (m_begin + m_length < m_size && m_text[m_begin + m_length] == c) {
                ++m_length;
                return;
            }
        }
        CollectInBuffer(c);
    }
    void CollectInBuffer(QChar c);
    template <typename TAccept>
    int CollectRun(TAccept accept);
    void CopyToBuffer();
    void StartCollecting()
    {
        m_length = 0;
        // The buffer keeps its capacity for the next token that needs it.
        if (m_owned || !m_buffer.isEmpty())
            m_buffer.resize(0);
        m_owned = false;
    }

    bool CanStartNumber() const;
    void EmitOperator(uint8_t code);
    void EmitText(TTokenKind kind, QStringView text);
    void EmitInvalid(QStringView text);
    // A range on the first part's sheet.
    void EmitRange(const TssRect& range, const TssRefFlags& flags);
    void Restart()
    {
        m_state = tsStart;
        StartCollecting();
        m_mark = -1;
    }

    TTokenList& m_list;
    const TFormatSettings& m_settings;
    TState m_state = tsStart;
    // The text being read and the position of the current character.
    const QChar* m_text = nullptr;
    qsizetype m_size = 0;
    qsizetype m_pos = 0;
    // The collected characters: m_length characters of the text from
    // m_begin, or the buffer once m_owned.
    qsizetype m_begin = 0;
    qsizetype m_length = 0;
    bool m_owned = false;
    QString m_buffer;
    // Numbers the fast readers leave to the run-time's conversions.
    QString m_numberText;
    int m_mark = -1;
    int m_parentheses = 0;
    int m_singleQuotes = 0;
    int m_doubleQuotes = 0;
    bool m_error = false;
    TFirstPart m_first;
};
