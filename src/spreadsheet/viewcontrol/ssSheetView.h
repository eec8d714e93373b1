#pragma once
// The sheet view control: shows the active sheet of one workbook through the
// layout and the painter (one back buffer, copied in one block), scrolls,
// zooms (Ctrl+wheel, pinch), pans, selects, edits cells in place through the
// four editors, runs the in-cell widgets and resizes rows and columns. What
// it does not know it asks the workbook's host through the listener; the
// widget-level questions (tool-button menus and pictures, editor
// preparation, the context menu, image clicks) go to the host when it also
// implements IssSheetViewWidgetHost. Cells are 0-based here.

#include "spreadsheet/editors/ssInplaceEditors.h"
#include "spreadsheet/model/storage/ssCustomCellInfo.h"
#include "spreadsheet/view/ssSheetViewHost.h"
#include "spreadsheet/paint/ssViewInfoData.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

class QMenu;
class TssCanvasWrapper;
class TssCommentWindows;
class TssSheet;
class TssSheetPainter;
class TssSheetView;
class TssSheetViewInfo;
class TssWorkbook;
class TssListener;
class QStyle;

// The questions of the view that need widgets; a workbook host answers them
// by implementing this interface too.
class IssSheetViewWidgetHost {
public:
    virtual ~IssSheetViewWidgetHost() = default;
    // The popup menu of the tool button (the second button with `alternative`); none hides the button.
    virtual QMenu* GetToolMenu(TssSheet*, bool /*alternative*/) { return nullptr; }
    virtual QPixmap GetToolPicture(TssSheet*, bool /*alternative*/) { return {}; }
    // The editor of the cell is about to open (1-based cell): list items, limits, formats.
    virtual void PrepareEditor(TssSheet*, int /*col*/, int /*row*/, TssEditorKind, IssInplaceEdit&) {}
    // A right press; true when the host showed its own menu.
    virtual bool ContextPopup(TssSheet*, const QPoint& /*screen*/) { return false; }
    // An image of an images cell: 0 F2, 2 Enter, else the clicked image (1-based cell).
    virtual void ImageClick(TssSheet*, int /*col*/, int /*row*/, int /*value*/) {}
    // The right button was released over the tab of `sheet` (now the active one);
    // `mouse` in the tab bar's pixels.
    virtual void OnTabMouseUp(TssWorkbook&, TssSheet*, const TPoint& /*mouse*/) {}
};

// Mouse state bits.
enum : uint8_t {
    ssmsResizing = 0x01,
    ssmsResizeCol = 0x02,
    ssmsResizeRow = 0x04,
    ssmsEditorOpen = 0x08,
    ssmsExtending = 0x10,
    ssmsOutline = 0x20,
    ssmsThumb = 0x40,
};

// The scroll handler's codes.
enum class TssScrollCode : uint8_t { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Top, Bottom, EndScroll };

// The value a thumb drag on an in-cell scroll bar offers for the pointer at
// `point`, the track running from `start` to `stop`; none when the track
// leaves the thumb no room.
std::optional<double> ThumbDragValue(int point, int start, int stop, int minimum, int maximum);

// The small floating button beside the selected cell whose menu the host gives.
class TssSheetToolButton : public QWidget {
public:
    TssSheetToolButton(TssSheetView& view, bool alternative);
    bool IsAlternative() const { return m_alternative; }
    bool IsHot() const { return m_hot; }
    bool IsMenuShown() const { return m_menuShown; }
    void SetPicture(const QPixmap& picture) { m_picture = picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void SetHot(bool hot);
    TssSheetView& m_view;
    bool m_alternative;
    bool m_hot = false;
    bool m_painting = false;
    bool m_menuShown = false;
    QPixmap m_picture;
};

// Shows the new size while a row or column is resized.
class TResizeHintWindow : public QLabel {
public:
    TResizeHintWindow();
};

class TssSheetView : public QAbstractScrollArea, public IssSheetViewHost, public IssInplaceEditHost {
public:
    TssSheetView(TssWorkbook& workbook, QWidget* parent);
    ~TssSheetView() override;

    TssWorkbook& Workbook() const { return m_workbook; }
    TssSheet* GetActiveSheet() const;
    TssSheetViewInfo& ViewInfo() const { return *m_viewInfo; }

    // The layout's host.
    TRect GetClientRect() const override;
    bool HasWindow() const override { return true; }
    void InvalidateRect(const TRect& rect) override;
    void Invalidate() override;
    void UpdateScrollBars() override;
    void PlaceToolButtons() override;

    // The editors' host.
    void ForwardKey(QKeyEvent& key) override;
    QObject* CommitTarget() override { return this; }
    const void* EditedSheet() const override { return GetActiveSheet(); }
    QRect ScrollBarFreeRect() const override;
    QChar DecimalSeparator() const override;
    bool ReadDate(const QString& text, QDate& date) const override;
    QString DateText(const QDate& date) const override;
    void EditTextChanged(const QString& text) override;
    bool BackgroundPicture(QImage& picture, QRect& source) const override;

    // Refresh and updates.
    void ShowSheet(TssSheet* sheet);
    void Refresh();
    int BeginUpdate();
    int EndUpdate();

    // Queries and commands.
    bool IsEditing() const;
    int GetZoom() const;
    void SetZoom(int zoom);
    void SelectCell(int col, int row, bool beginEditing);
    void HideCommentWindows();
    void HideToolButtons();
    void CopySelection();

    // Selection and editing.
    void SetSelection(TPoint from, TPoint to, bool replace, bool final);
    void SetLastRange(TPoint from, TPoint to);
    void SelectionChanged(bool complete);
    bool BeginEdit(bool typed, bool dropDown);
    bool EndEdit();
    bool FocusView(bool reopen);
    void AutoFitRowHeight(int row, bool onlyIfAutomatic);
    void AutoFitColumnWidth(int col);

    // The scroll handler: the bar's proposed position for a code; answers the
    // position the view really took.
    int Scroll(bool vertical, TssScrollCode code, int position);
    // Gestures (the steps of a pan as offsets from where it started).
    void Pan(Qt::GestureState state, const QPointF& offset);
    void Pinch(Qt::GestureState state, double scaleFactor);

    // State, for the control's own tests and tools.
    uint8_t MouseState() const { return m_mouseState; }
    TPoint ActiveCell() const { return m_activeCell; }
    TPoint EditCell() const { return m_editCell; }
    IssInplaceEdit* CurrentEditor() const { return m_editor; }
    TssInplaceEdit& TextEditor() { return *m_textEdit; }
    TssInplaceCombo& ListEditor() { return *m_listEdit; }
    TssInplaceDate& DateEditor() { return *m_dateEdit; }
    TssInplaceTime& TimeEditor() { return *m_timeEdit; }
    TssSheetToolButton& ToolButton(bool alternative) { return alternative ? *m_altToolButton : *m_toolButton; }
    TResizeHintWindow& ResizeHint() { return *m_resizeHint; }
    TssCommentWindows& CommentWindows() { return *m_comments; }
    const QImage& BackBuffer() const { return m_buffer; }
    bool AutoScrollRunning() const { return m_autoScroll.isActive(); }
    int MinimumItemSize() const;

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int, int) override {}
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class TssSheetToolButton;
    IssSheetViewWidgetHost* WidgetHost() const;
    bool TabMovesToInputCells() const;
    bool EventsEnabled() const;
    TssListener* Listener() const;
    void KeyDown(QKeyEvent* event);
    void KeyPress(QKeyEvent* event);
    void Navigate(int key, Qt::KeyboardModifiers mods, bool fromTab);
    void ScrollIntoView(TPoint cell);
    void ImageClick(int col, int row, int value);
    void CloseEditor();
    void ReopenEditor(bool dropDown);
    void ApplyEditorFont(int col, int row);
    void OnScrollAction(bool vertical, int action);
    int ScrollBarFrozen(bool vertical) const;
    void UpdateScrollBar(bool vertical);
    void MouseMove(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
    void AutoScrollStep(const QPoint& point);
    void ReleaseOutline();
    void WidgetPress(const TssHitTestInfo& info, uint32_t hit);
    void InputNumber(int col, int row, double value);
    int WheelSteps(int delta);

    TssWorkbook& m_workbook;
    TssSheet* m_sheet = nullptr;
    std::unique_ptr<TssSheetViewInfo> m_viewInfo;
    std::unique_ptr<TssCanvasWrapper> m_canvas;
    std::unique_ptr<TssSheetPainter> m_painter;
    QImage m_buffer;
    TssSheetToolButton* m_toolButton;
    TssSheetToolButton* m_altToolButton;
    TssInplaceEdit* m_textEdit;
    TssInplaceCombo* m_listEdit;
    TssInplaceDate* m_dateEdit;
    TssInplaceTime* m_timeEdit;
    IssInplaceEdit* m_editor = nullptr;
    std::unique_ptr<TResizeHintWindow> m_resizeHint;
    std::unique_ptr<TssCommentWindows> m_comments;
    QTimer m_autoScroll;
    QPoint m_autoScrollPoint;
    Qt::MouseButtons m_autoScrollButtons;
    Qt::KeyboardModifiers m_autoScrollMods;

    uint8_t m_mouseState = 0;
    // The modifiers of the event being handled (Ctrl adds a range).
    Qt::KeyboardModifiers m_eventMods;
    QPoint m_mouseDown;
    TPoint m_mouseAnchor{-1, -1};
    TPoint m_activeCell{-1, -1};
    TPoint m_editCell{-1, -1};
    TPoint m_keyAnchor{-1, -1};
    int m_resizeIndex = -1;
    int m_resizeStartSize = 0;
    int m_resizeNewSize = 0;
    bool m_resizingRows = false;
    QPoint m_resizePoint;
    bool m_sizeChanged = false;
    bool m_clickHandled = false;
    bool m_contextHandled = false;
    bool m_committing = false;
    bool m_decimalKey = false;
    bool m_freshFocus = false;
    bool m_scrollBarUpdates = true;
    bool m_wheelScrolling = false;
    bool m_toolEnabled = false;
    bool m_altToolEnabled = false;
    bool m_showResizeHint = true;
    TssHitTestInfo m_lastHit;
    uint32_t m_lastHitFlags = 0;
    // In-cell scroll-bar thumb drag.
    int m_thumbMin = 0, m_thumbMax = 0, m_thumbPos = 0;
    bool m_thumbVertical = false;
    TPoint m_thumbCell{-1, -1};
    TRect m_thumbRect;
    // Wheel deltas not yet worth a step; gestures.
    int m_wheelRemainder = 0;
    // The chart hint shown last and where the previous mouse move was.
    QString m_chartHint;
    QPoint m_lastMovePoint{-1, -1};
    QPointF m_gestureOrigin;
    int m_panAxis = 0;
};
