// The long lines' pieces a thread keeps: bounded in bytes, whatever the
// lines' lengths, texts let go once their cells let them go, and what is
// handed out stays valid while it is held; widths from the pieces as the
// whole line's.

#include "spreadsheet/paint/ssLongLine.h"

#include "support/spreadsheet/GoldenImage.h"

#include <QFontMetrics>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define HX_SANITIZER_HEAP 1
#endif
#endif

namespace {

// What the heap holds now: the sanitizer's count under AddressSanitizer,
// the C library's (every arena, and the blocks it maps apart) otherwise.
double AllocatedBytes()
{
#ifdef HX_SANITIZER_HEAP
    return double(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
#endif
}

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
// (what the cache keeps of a line beside its pieces weighs most there, with
// the copies of their texts it alone holds), keep no more than the bytes the
// kept lines are given, and the pieces of the first line stay readable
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
    const double before = AllocatedBytes();
    for (const QString& line : lines)
        LineWidth(font, line);
    // The kept lines, and the widths of the words and numbers measured.
    EXPECT_LT(AllocatedBytes() - before, double(ssKeptLongLineBytes + (3 << 19)));
    ASSERT_EQ(held->Pieces.size(), piecesOfFirst.size());
    for (size_t k = 0; k < piecesOfFirst.size(); ++k) {
        EXPECT_EQ(uint32_t(held->Pieces[k].End), uint32_t(piecesOfFirst[k].End)) << k;
        EXPECT_EQ(held->Pieces[k].Reach64, piecesOfFirst[k].Reach64) << k;
    }
    EXPECT_EQ(qsizetype(held->Pieces.back().End), first.size());
}

// Lines as long as cells share their texts (a workbook's), measured and then
// let go by their cells (the workbook closed): the cache lets their texts go
// too, at its next call, though they are many more than its bound holds.
TEST(LongLineTest, TheTextsOfLinesTheirCellsLetGoAreLetGo)
{
    hxtest::PrepareGoldenPainting();
    const QFont font = hxtest::GoldenFont(11);
    SweptLongLineBytes();
    const double before = AllocatedBytes();
    {
        std::vector<QString> lines;
        for (int i = 0; i < 1200; ++i)
            lines.push_back(NumberedLine(i, 20000));
        for (const QString& line : lines)
            LineWidth(font, line);
    }
    LineWidth(font, NumberedLine(-2, 300));
    // The widths of the words and numbers measured, and a line.
    EXPECT_LT(AllocatedBytes() - before, double(3 << 20));
}

// A line of a few thousand characters, which a cell holds in a form of its
// own and the view shows by a new copy at every layout, is measured once:
// found again by its text from any copy, though the first copy is gone.
TEST(LongLineTest, ALineShownFromANewCopyOfItsTextIsFoundAgain)
{
    hxtest::PrepareGoldenPainting();
    const QFont font = hxtest::GoldenFont(12);
    const QString text = NumberedLine(-3, 3000);
    std::shared_ptr<const TssLongLine> first;
    {
        const QString copy(text.constData(), text.size());
        first = LongLinePieces(font, copy);
    }
    ASSERT_NE(first, nullptr);
    SweptLongLineBytes();
    const QString again(text.constData(), text.size());
    EXPECT_EQ(LongLinePieces(font, again), first);
}

// The layout asks a line's width without a painter, the paint asks its
// pieces with the painter's direction: a line that starts with a letter read
// right to left is measured once for both.
TEST(LongLineTest, TheLayoutAndThePaintShareALinesPieces)
{
    hxtest::PrepareGoldenPainting();
    const QFont font = hxtest::GoldenFont(12);
    const QString text = QStringLiteral(u"\u0627\u0644\u0633\u0644\u0627\u0645 lorem ipsum ").repeated(30);
    LineWidth(font, text);
    const std::shared_ptr<const TssLongLine> laidOut = LongLinePieces(font, text);
    // What a window's painter starts with.
    const QWidget window;
    EXPECT_EQ(LongLinePieces(font, text, window.layoutDirection()), laidOut);
}

// A letter with a mark before a letter kerns otherwise than the letter
// alone: what is known of one pair is not taken for the other, whichever is
// measured first, and the widths from the pieces are the whole lines'.
TEST(LongLineTest, APairWithAMarkIsNotTakenForThePairWithout)
{
    hxtest::PrepareGoldenPainting();
    const QFont font = hxtest::GoldenFont(15);
    const QFontMetrics metrics(font);
    const QString marked = QStringLiteral(u"A\u0301V").repeated(110);
    const QString plain = QStringLiteral(u"AV").repeated(160);
    EXPECT_EQ(LineWidth(font, marked), metrics.horizontalAdvance(marked));
    EXPECT_EQ(LineWidth(font, plain), metrics.horizontalAdvance(plain));
}

} // namespace
