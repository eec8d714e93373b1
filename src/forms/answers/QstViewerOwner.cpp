#include "forms/answers/QstViewerOwner.h"

#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"

namespace {

const TLanguageStrings kViewersOpen{
    u"Impossible de fermer la fenêtre car il reste des questionnaires en visualisation.",
    u"Unable to close window as there are remaining questionnaires being visualized."};

} // namespace

TfrmHxQstViewerOwner::TfrmHxQstViewerOwner(QWidget* owner) : QDialog(owner) {}

TfrmHxQstViewerOwner::~TfrmHxQstViewerOwner()
{
    // Left to QWidget, the viewers that are this window's children would be
    // deleted once this object is only a QWidget and its list is gone, while
    // each viewer still calls back.
    while (!m_viewers.isEmpty()) {
        QWidget* viewer = m_viewers.takeLast().data();
        if (viewer && viewer->parent() == this)
            delete viewer;
    }
}

void TfrmHxQstViewerOwner::Prune() const
{
    m_viewers.removeIf([](const QPointer<QWidget>& viewer) { return viewer.isNull(); });
}

void TfrmHxQstViewerOwner::AddViewer(QWidget* viewer)
{
    Prune();
    if (!viewer || m_viewers.contains(viewer))
        return;
    m_viewers.append(viewer);
    GuardedConnect(viewer, &QObject::destroyed, this, [this] { Prune(); });
}

void TfrmHxQstViewerOwner::RemoveViewer(QWidget* viewer)
{
    m_viewers.removeAll(viewer);
    Prune();
}

int TfrmHxQstViewerOwner::ViewerCount() const
{
    Prune();
    return static_cast<int>(m_viewers.size());
}

void TfrmHxQstViewerOwner::done(int result)
{
    if (ViewerCount() > 0) {
        ErrorBoxLang(kViewersOpen);
        return;
    }
    if (!CloseQuery())
        return;
    QDialog::done(result);
}
