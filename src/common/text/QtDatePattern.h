#pragma once
// Reading of QLocale's date and time patterns ("dd/MM/yyyy", "h:mm AP",
// "d 'de' MMMM") as a list of fields and literal texts.

#include <QList>
#include <QString>

struct TQtPatternToken {
    bool IsField = false;
    QChar Letter;  // the field's letter; 'a' for an AM/PM field
    int Count = 0; // how many times the letter is repeated
    QString Text;  // a literal's text (quotes removed)
};

QList<TQtPatternToken> TokenizeQtPattern(const QString& pattern);

// The literal text between the first two fields of a pattern whose letters
// are in `fieldLetters`, without bidirectional marks; empty when there is none.
QString SeparatorAfterFirstField(const QString& pattern, const QString& fieldLetters);
