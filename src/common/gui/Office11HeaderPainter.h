#pragma once
// The flat Office 2003 look of list headers: gradient sections with a thin
// border, hot and pressed colours, and a sort mark at the right of the caption.

#include <QColor>
#include <QRect>
#include <QString>

#include <cstdint>

class QFont;
class QPainter;

enum THeaderSortMark : std::uint8_t { hsmNone = 0, hsmAscending = 1, hsmDescending = 2 };
enum THeaderButtonState : std::uint8_t { hbsNormal = 1, hbsHot = 2, hbsPressed = 3, hbsDisabled = 4 };

// What the painter needs of one header section (or, with Exists false, of the
// empty area right of the last section).
struct THeaderSectionInfo {
    bool Exists = false;
    int ImageIndex = -1;    // never drawn: list headers show no images
    QRect Rect;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    THeaderSortMark SortMark = hsmNone;
    THeaderButtonState State = hbsNormal;
    QString Caption;
};

class TOffice11HeaderPainter {
public:
    static QColor HeaderColor();
    static QColor HeaderTextColor();

    static void DrawSection(QPainter& painter, const THeaderSectionInfo& info, const QFont& font);
    static void DrawEmptyArea(QPainter& painter, const QRect& rect);

private:
    static void DrawBackground(QPainter& painter, const QRect& rect, THeaderButtonState state);
    static void DrawSortMark(QPainter& painter, const QRect& markRect, THeaderSortMark mark);
};
