#pragma once
// What one questionnaire may make the program hold: one budget for the
// whole document, which every reader of a part charges as it counts what it
// reads, before it builds it. Each counted thing is charged what it will
// hold in memory once built (a sheet, a style, a character of text, a merged
// cell, a chart point, the pixels of a picture...), figures measured on a
// Release build. Each list keeps its own bound; this one holds them
// together: every bound near its top at once once took a load to 414 MB. A
// document that would pass it is refused, naming what fills it, before the
// memory is spent. Exports work within the same figure (a page, a sheet at a
// time), so that what loads also prints and exports.

#include <array>
#include <cstdint>

#include <QString>

class TQstDocumentBudget {
public:
    // What a document holds, by kind. Each is charged its count times what
    // one of them holds (UnitBytes), or the bytes given for it.
    enum TShare : std::uint8_t {
        Sheets,
        Fonts,
        Styles,
        NumberFormats,
        Components,
        Containers,     // patterns and multi-tab groups
        Cells,          // values read into cells
        Formulas,       // formulas read into cells
        LineCells,      // cells of the lines answers add to patterns
        Texts,          // characters of text the document keeps
        MergedAreas,
        MergedCells,    // the cells merged areas mark
        Validations,
        Hyperlinks,
        DataSources,
        ConditionalFormats,
        Spans,          // row and column spans of the views
        SpanEntries,    // the rows and columns they set
        ChartElements,  // elements of the chart parts, one part for each chart
        ChartPoints,    // cells the charts read
        Pictures,       // counted one a picture, charged the bytes it decodes to
        Comments,       // counted one a comment, charged the bytes of its text
        ShareCount
    };

    // 256 MiB: with what a load holds besides (the archive's directory, the
    // part being parsed, the program itself) a document stays under 300 MB.
    // The largest picture a document may show fills it nearly alone.
    static constexpr std::int64_t DefaultCapacity = std::int64_t(256) << 20;

    explicit TQstDocumentBudget(std::int64_t capacity = DefaultCapacity) : m_capacity(capacity) {}

    // What one thing of `share` holds, in bytes.
    static std::int64_t UnitBytes(TShare share);

    // `count` more of `share`, each of UnitBytes. Raises EQstOpenError, in
    // the user's language, when the document would pass the capacity: the
    // message names the largest shares, this one counted in.
    void Charge(TShare share, std::int64_t count) { ChargeBytes(share, count, count * UnitBytes(share)); }
    // `count` more of `share` that hold `bytes` together.
    void ChargeBytes(TShare share, std::int64_t count, std::int64_t bytes)
    {
        if (bytes > m_capacity - m_charged)
            Refuse(share, count, bytes);
        m_charged += bytes;
        m_counts[share] += count;
        m_bytes[share] += bytes;
    }

    std::int64_t Capacity() const { return m_capacity; }
    std::int64_t Charged() const { return m_charged; }
    std::int64_t Count(TShare share) const { return m_counts[share]; }
    std::int64_t Bytes(TShare share) const { return m_bytes[share]; }
    // The largest shares with what they hold, largest first ("pictures: 1
    // (244 MB); characters of text: 31392000 (60 MB)").
    QString Largest(int shares = 4) const;

private:
    [[noreturn]] void Refuse(TShare share, std::int64_t count, std::int64_t bytes) const;

    std::int64_t m_capacity;
    std::int64_t m_charged = 0;
    std::array<std::int64_t, ShareCount> m_counts{};
    std::array<std::int64_t, ShareCount> m_bytes{};
};
