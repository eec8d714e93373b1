#pragma once
// The pop-up of a cell comment: a box with the comment's rich text next to
// the cell and a small arrow from the cell to the box. Both are frameless,
// focus-less tool windows that the mouse passes through, painted from a
// premultiplied ARGB image: the comment's fill takes its opacity while the
// text and the border stay opaque.

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

class TssComment;

class TssCommentWindow : public QWidget {
public:
    // Without translucency (a display that does not blend windows) the
    // window is opaque, and so is its picture.
    explicit TssCommentWindow(bool translucent);
    bool Translucent() const { return m_translucent; }
    // Bounds, content, then shown on top without taking the focus.
    void ShowAt(const QRect& screenRect);
    const QImage& Image() const { return m_image; }
    // How many times the content was prepared (each ShowAt prepares it).
    int RenderCount() const { return m_renderCount; }

protected:
    virtual void PrepareContent() = 0;
    void paintEvent(QPaintEvent* event) override;

    QImage m_image; // premultiplied ARGB, the window's size

private:
    bool m_translucent;
    int m_renderCount = 0;
};

class TssCommentContentWindow : public TssCommentWindow {
public:
    using TssCommentWindow::TssCommentWindow;
    // The comment shown (not owned: the workbook's comment table keeps it).
    const TssComment* Comment() const { return m_comment; }
    void SetComment(const TssComment* comment) { m_comment = comment; }
    const QRect& LastRect() const { return m_lastRect; }
    void SetLastRect(const QRect& rect) { m_lastRect = rect; }

    // The comment's picture at `size`: fill, text inside the insets, a black
    // border; fill pixels take the opacity when `translucent`, the others
    // (and all without it) stay opaque.
    static QImage Render(const TssComment& comment, const QSize& size, bool translucent = true);

protected:
    void PrepareContent() override;

private:
    const TssComment* m_comment = nullptr;
    QRect m_lastRect;
};

class TssCommentArrowWindow : public TssCommentWindow {
public:
    using TssCommentWindow::TssCommentWindow;
    // A black line from the top-right corner to the bottom-left one with a
    // filled head at the bottom-left end; everything else transparent.
    static QImage Render(const QSize& size);

protected:
    void PrepareContent() override;
};

class TssCommentWindows {
public:
    // `view` is the sheet view whose client coordinates anchors are given in.
    // Translucent where the display blends windows (DisplayComposites).
    explicit TssCommentWindows(QWidget* view);
    TssCommentWindows(QWidget* view, bool translucent);
    ~TssCommentWindows();
    TssCommentWindows(const TssCommentWindows&) = delete;
    TssCommentWindows& operator=(const TssCommentWindows&) = delete;

    // The comment for the anchor (x, y) of the view: the box 20 pixels right
    // of it and 10 above, the arrow between. Again for the same comment and
    // place, nothing happens.
    void Show(int x, int y, const TssComment& comment);
    void Hide();

    TssCommentContentWindow& Content() { return *m_content; }
    TssCommentArrowWindow& Arrow() { return *m_arrow; }

private:
    QPointer<QWidget> m_view;
    std::unique_ptr<TssCommentContentWindow> m_content;
    std::unique_ptr<TssCommentArrowWindow> m_arrow;
};
