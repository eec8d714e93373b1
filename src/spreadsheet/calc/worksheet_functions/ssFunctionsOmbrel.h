#pragma once
// The worksheet functions that only a questionnaire can answer: the OMB and
// HX families (multi-tab groups, repeated row patterns, attachments, mail
// addresses, the hash of a range, joined lists, the shown text of a cell) and
// the seven HXMS. aliases of the standard aggregates. Each asks the workbook's
// host or the sheet; without an answer it gives #N/A or #VALUE!.

#include <QByteArray>
#include <QString>

class TssFunctionRepository;

// After the statistical and text families, whose callbacks the aliases reuse.
void RegisterOmbrelFunctions(TssFunctionRepository& repository);

// The CRC of the hash function as it writes it: upper-case hexadecimal of at
// least two digits; and the MD5 as 32 upper-case hexadecimal digits.
QString HashTextCRC32(const QByteArray& bytes);
QString HashTextMD5(const QByteArray& bytes);
