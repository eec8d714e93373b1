#pragma once
// A small text file of "key=value" lines (the server-instance profiles): read
// whole at every call, rewritten whole at every write. Keys compare without
// regard to case. Files are written as UTF-8 with a byte-order mark, mode 0600,
// through a temporary file, so a failed write leaves the old file whole.

#include <QString>
#include <QStringList>

class TOmbConfFile {
public:
    explicit TOmbConfFile(QString fileName) : m_fileName(std::move(fileName)) {}

    const QString& FileName() const { return m_fileName; }

    bool ReadValue(const QString& key, QString& value) const;
    bool ReadInteger(const QString& key, qint32& value) const;
    bool WriteValue(const QString& key, const QString& value);
    bool WriteInteger(const QString& key, qint32 value);

    // The run-time's strict integer conversion: optional leading blanks, a sign,
    // decimal digits or a "$" / "0x" hexadecimal number, within 32 bits.
    static bool TryStrToInt(const QString& text, qint32& value);
    // The bytes of a text file as the class library loads them: a UTF-8 or
    // UTF-16 byte-order mark is honoured, else Windows-1252.
    static QString DecodeText(const QByteArray& bytes);

private:
    struct TPairs {
        QStringList Keys;
        QStringList Values;
    };
    TPairs LoadPairs() const;

    QString m_fileName;
};
