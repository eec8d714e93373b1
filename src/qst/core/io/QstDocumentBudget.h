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
        TableItems,     // locks, legacy conditional formats and transpositions
        CellInfos,      // cells that carry a component, valued or empty
        CellMarks,      // a cell's style, number format, lock, comment, link, data source or validation
        DefinedNames,   // names, the workbook's and the sheets' own
        HeaderItems,    // rows and columns the headers store, from the first to the last sized
        ShareCount
    };

    // 256 MiB: with what a load holds besides (the archive's directory, the
    // part being parsed, the program itself) a document stays under 300 MB.
    // The largest picture a document may show fills it nearly alone.
    static constexpr std::int64_t DefaultCapacity = std::int64_t(256) << 20;

    explicit TQstDocumentBudget(std::int64_t capacity = DefaultCapacity) : m_capacity(capacity) {}

    // What one of each share holds once built, in bytes: the resident memory a
    // Release load of many of them adds, divided by their count (a sheet its
    // headers and stores; a style its record, its interned copy and the element
    // read while the part is parsed; a formula its compiled body and its cell...).
    static constexpr std::array<std::int64_t, ShareCount> UnitCosts = {
        14 << 10,  // Sheets
        600,       // Fonts
        400,       // Styles
        800,       // NumberFormats
        256,       // Components
        2048,      // Containers
        24,        // Cells
        150,       // Formulas
        120,       // LineCells
        2,         // Texts: two bytes a character
        200,       // MergedAreas
        100,       // MergedCells
        530,       // Validations
        290,       // Hyperlinks
        170,       // DataSources
        710,       // ConditionalFormats
        480,       // Spans
        0,         // SpanEntries: what they hold is the items of the headers (HeaderItems)
        128,       // ChartElements
        64,        // ChartPoints
        0,         // Pictures: the bytes they decode to, given
        0,         // Comments: the bytes of their texts, given
        500,       // TableItems
        80,        // CellInfos: the information object and its entry
        28,        // CellMarks: an entry of the cell's store
        200,       // DefinedNames: the name, its reference, its index entry; its characters and formula besides
        24,        // HeaderItems: the item's word (twice while the stored part grows), its two running sums
    };

    // What a formula holds past UnitBytes(Formulas) for each word of its
    // compiled program: the program itself and the precedents its
    // references enter in the workbook's dependencies. A formula of 8,000
    // terms holds some hundreds of kilobytes, however short its text.
    static constexpr std::int64_t FormulaWordBytes = 16;
    // The words a formula's UnitBytes covers.
    static constexpr std::int64_t FormulaWordsIncluded = 8;
    // What a formula of `words` code words holds, in bytes.
    static constexpr std::int64_t FormulaBytes(std::int64_t words)
    {
        return UnitCosts[Formulas] + FormulaWordBytes * (words > FormulaWordsIncluded ? words - FormulaWordsIncluded : 0);
    }

    // What one thing of `share` holds, in bytes.
    static constexpr std::int64_t UnitBytes(TShare share) { return UnitCosts[share]; }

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

    // The same check without the charge: `count` more of `share` that are
    // being read, and must fit in what is left before they are kept.
    void Require(TShare share, std::int64_t count) const
    {
        if (count * UnitBytes(share) > m_capacity - m_charged)
            Refuse(share, count, count * UnitBytes(share));
    }

    std::int64_t Capacity() const { return m_capacity; }
    std::int64_t Charged() const { return m_charged; }
    std::int64_t Count(TShare share) const { return m_counts[share]; }
    // Every share's count, in the order of TShare.
    using TCounts = std::array<std::int64_t, ShareCount>;
    const TCounts& Counts() const { return m_counts; }
    // Every share's bytes, in the order of TShare.
    const TCounts& AllBytes() const { return m_bytes; }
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
