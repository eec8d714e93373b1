#pragma once
// The information of an exported PDF added after the pages the engine wrote,
// as an update at the file's end (a new information dictionary, a
// cross-reference section naming it, a trailer pointing back at the engine's):
// the pages are copied as they are, whatever their number, where a pass of
// qpdf over the document holds every object's place and grows with the pages.
// Only a file whose last cross-reference section is a classic table followed
// by its trailer, without encryption and without a cross-reference stream
// beside it, is updated this way; any other goes through qpdf's pass.

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

class QIODevice;

// `value` as a document's information holds it: valid UTF-16, a unit of a
// pair whose other half is missing replaced by U+FFFD.
QString dxPSPdfInformationText(const QString& value);
// The bytes of that text as a PDF text string: UTF-16BE after its byte-order
// mark, whatever the characters (NUL among them). Both ways of finishing a
// document write these bytes.
QByteArray dxPSPdfTextString(const QString& value);

class TdxPSPdfInformationUpdate {
public:
    // False when `source` does not end as described above.
    bool Read(QIODevice& source);
    // Sets `key` to `value` (kept as it is when the value is empty).
    void Set(const QByteArray& key, const QString& value);
    // What follows the source's bytes.
    QByteArray Update() const;

private:
    using TEntries = std::vector<std::pair<QByteArray, QByteArray>>;
    struct TSection {
        qint64 First = 0, Count = 0, EntriesAt = 0;
    };

    // Where the table that startxref names ends (its trailer's place); -1
    // when startxref names no classic table.
    qint64 ReadTable(QIODevice& source);
    // Where the table places object `number`; -1 when it does not.
    qint64 ObjectPlace(QIODevice& source, int number) const;
    static QByteArray* Value(TEntries& entries, const QByteArray& key);

    qint64 m_size = 0;
    qint64 m_previous = -1;
    int m_objects = 0;
    int m_number = 0;
    int m_generation = 0;
    std::vector<TSection> m_sections;
    TEntries m_trailer;
    TEntries m_info;
};
