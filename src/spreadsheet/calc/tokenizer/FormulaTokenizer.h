#pragma once
// The state machine behind TTokenList::Tokenize: one character at a time over
// the text after the leading "=", collecting characters in a buffer until a
// token is complete. A character that ends a token is handed back to the
// start state unless a step consumes it.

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

    // The first part of a range, kept while its second part is read.
    struct TFirstPart {
        QString Text;      // as typed, sheet prefix included
        QString SheetName;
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
    bool TryReference(const QString& sheetName, const QString& text, QChar c, int& consumed);
    int EndNumber(QChar c, bool atEnd, bool tryInteger);
    int AddInvalidWith(QChar c, bool atEnd);

    bool CanStartNumber() const;
    void Emit(TToken token);
    void EmitInvalid(const QString& text);
    void Restart();

    TTokenList& m_list;
    const TFormatSettings& m_settings;
    TState m_state = tsStart;
    QString m_buffer;
    int m_mark = -1;
    int m_parentheses = 0;
    int m_singleQuotes = 0;
    int m_doubleQuotes = 0;
    bool m_error = false;
    TFirstPart m_first;
};
