#pragma once
// The picker of a client-database table: a drop-down list of the tables and
// views the server's metadata describes, each with its kind's image, and at
// its right end a square with a magnifier that shows the chosen table's rows.
// List views that show a picker in a row draw a look-alike of it with the
// class routines below and put a real picker over the row only while it is
// edited.
//
// It lives beside the table viewer it opens rather than among the client's
// widgets below the forms, which may not reach a form.

#include "hxclient/gui/BufferedControl.h"

#include <QComboBox>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class THxClientDatabase;
class THxClientTable;
class THxSession;

// The picker's drop-down list: the wheel turns only while the list is open,
// so that turning it over a closed picker in a scrolled panel never changes
// the choice; a paste selects the entry whose text is the pasted text, and
// changes nothing when there is none.
class TmyImageComboBox : public QComboBox {
public:
    explicit TmyImageComboBox(QWidget* parent);

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool Dropped() const { return m_dropped; }
    // What a paste of `text` does.
    void PasteText(const QString& text);

    void showPopup() override;
    void hidePopup() override;
    std::function<void()> OnCloseUp;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_readOnly = false;
    bool m_dropped = false;
};

// Kinds a picker lists: every object, views only, tables only.
enum TClientTableFilter : int { ctfAll = 0, ctfViews = 1, ctfTables = 2 };

class THxClientTableComboBox : public TBufferedControl {
public:
    // (picker, out session): the session the rows are read on; none: no viewing.
    using TGetSessionEvent = std::function<void(THxClientTableComboBox* sender, THxSession*& session)>;

    // `flat`: the list has no border. The picker's height follows the list's.
    THxClientTableComboBox(QWidget* owner, bool flat);

    // Replaces every entry: with `withEmpty` an empty first entry (no image,
    // no table), then one per table of `database` the filter lets through,
    // in the database's order. Fires no change.
    void SetTables(const THxClientDatabase* database, bool withEmpty, int filter);
    // Clears the selection, then selects the first entry whose text is
    // `name` exactly (letter case counts); none when there is no such entry.
    void SelectTable(const QString& name);
    // None for no selection or the empty entry.
    THxClientTable* GetSelectedTable() const;
    QString GetSelectedTableName() const;
    // Empties the value.
    void Clear();
    int ItemCount() const;

    void SetOnChange(std::function<void()> handler) { m_onChange = std::move(handler); }
    void SetOnCloseUp(std::function<void()> handler);
    // A choice the user confirmed (picked in the list, or typed Enter).
    void SetOnValidate(std::function<void()> handler) { m_onValidate = std::move(handler); }
    // Calls the change handler once, when there is one (after filling and
    // selecting in code, which fire none).
    void FireChange();
    void DropDown(bool open);
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const;
    // The width of a list showing the selected entry whole (its image, its
    // text in the list's font, the frame and the drop-down button) plus the
    // list's height for the magnifier: what a column needs to show the picker
    // whole.
    int NeededWidth() const;

    TGetSessionEvent OnGetSession;
    TmyImageComboBox* Combo() const { return m_combo; }
    // The magnifier's square, in the picker's coordinates.
    QRect ViewDataRect() const;
    // The session and table a click in the square would show; false when it
    // would do nothing.
    bool CanViewData(THxSession*& session, QString& tableName) const;

    // Draws a picker's look-alike in a list-view row: the item's icon and
    // label rectangles (column 0) go to DrawPickerCell.
    static void DrawListItemPicker(const QTreeWidget& listView, const QTreeWidgetItem* item, int imageIndex,
                                   const QString& text, QPainter& canvas);
    // The look-alike in the given rectangles: image (none below 0), text cut
    // with an ellipsis, a drop-down button and the magnifier at the right end.
    static void DrawPickerCell(const QTreeWidgetItem* item, QPainter& canvas, const QRect& labelRect,
                               const QRect& iconRect, int imageIndex, const QString& text);
    // Where DrawPickerCell puts the magnifier and the drop-down button.
    static QRect PickerCellMagnifierRect(const QRect& labelRect);
    static QRect PickerCellButtonRect(const QRect& labelRect);

protected:
    void PaintBuffer(QPainter& canvas) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void LayOutCombo();

    TmyImageComboBox* m_combo = nullptr;
    std::function<void()> m_onChange;
    std::function<void()> m_onValidate;
};
