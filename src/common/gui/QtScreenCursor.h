#pragma once
// The screen cursor of the application through Qt's override cursor: any
// cursor other than the default overrides every window's own.

#include "common/system/ScreenCursor.h"

#include <QCursor>

class TQtScreenCursor : public IScreenCursorService {
public:
    ~TQtScreenCursor() override;
    TCursor Cursor() const override { return m_cursor; }
    void SetCursor(TCursor cursor) override;

    static Qt::CursorShape ShapeOf(TCursor cursor);

private:
    TCursor m_cursor = crDefault;
    bool m_overriding = false;
};
