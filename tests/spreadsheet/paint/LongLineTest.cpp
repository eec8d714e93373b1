// The long lines' pieces a thread keeps: bounded in bytes, whatever the
// lines' lengths, and what is handed out stays valid while it is held.

#include "spreadsheet/paint/ssLongLine.h"

#include "support/spreadsheet/GoldenImage.h"

#include <gtest/gtest.h>

#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define HX_HEAP_COUNTED 1
#endif
#endif

namespace {

// A line of `length` characters of its own: its number, then words.
QString NumberedLine(int number, int length)
{
    QString text = QString::number(number) + u' ';
    while (text.size() < length)
        text += QStringLiteral("lorem ipsum dolor sit amet ");
    text.truncate(length);
    text.squeeze();
    return text;
}

// Hundreds of thousands of lines of 257 to 300 characters, each of a few pieces
// (what the cache keeps of a line beside its pieces weighs most there), keep
// no more than the bytes the kept lines are given (the heap is counted where
// the sanitizer counts it), and the pieces of the first line stay readable
// after the kept ones have been dropped again and again.
TEST(LongLineTest, KeptPiecesAreBoundedInBytesAndStayValidWhileHeld)
{
    hxtest::PrepareGoldenPainting();
    const QFont font = hxtest::GoldenFont(12);
    const QString first = NumberedLine(-1, 280);
    const std::shared_ptr<const TssLongLine> held = LongLinePieces(font, first);
    ASSERT_NE(held, nullptr);
    const TssLinePieces piecesOfFirst = held->Pieces;
    for (int i = 0; i < 2000; ++i) // the widths of the words known, and the cache grown
        LineWidth(font, NumberedLine(i, 257 + i % 44));
    // Held as cells hold them, which the cache shares.
    std::vector<QString> lines;
    for (int i = 0; i < 200000; ++i)
        lines.push_back(NumberedLine(i, 257 + i % 44));
#ifdef HX_HEAP_COUNTED
    const size_t before = __sanitizer_get_current_allocated_bytes();
#endif
    for (const QString& line : lines)
        LineWidth(font, line);
#ifdef HX_HEAP_COUNTED
    const size_t after = __sanitizer_get_current_allocated_bytes();
    // The kept lines, and the widths of the words and numbers measured.
    EXPECT_LT(double(after) - double(before), double(ssKeptLongLineBytes + (3 << 19)));
#endif
    ASSERT_EQ(held->Pieces.size(), piecesOfFirst.size());
    for (size_t k = 0; k < piecesOfFirst.size(); ++k) {
        EXPECT_EQ(uint32_t(held->Pieces[k].End), uint32_t(piecesOfFirst[k].End)) << k;
        EXPECT_EQ(held->Pieces[k].Reach64, piecesOfFirst[k].Reach64) << k;
    }
    EXPECT_EQ(qsizetype(held->Pieces.back().End), first.size());
}

} // namespace
