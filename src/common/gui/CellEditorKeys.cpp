#include "common/gui/CellEditorKeys.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QKeyEvent>

namespace {

// Installed on the grid's viewport, the parent of every in-place editor: a key
// press reaches the viewport only when a child of it passed the key on (the
// grid itself receives the keys typed while it has the focus).
class TCellEditorKeys : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                event->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void KeepCellEditorKeys(QAbstractScrollArea* grid)
{
    if (!grid)
        return;
    QWidget* viewport = grid->viewport();
    viewport->installEventFilter(new TCellEditorKeys(viewport));
}
