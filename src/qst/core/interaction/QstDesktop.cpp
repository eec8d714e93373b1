#include "qst/core/interaction/QstDesktop.h"

#include <QUrl>

namespace {

class TNoDesktop final : public IQstDesktop {
public:
    bool OpenAddress(const QUrl&) override { return false; }
    TShellOpenResult OpenDocument(const QString&) override { return {kShellNoAssociation, QString()}; }
    QString ChooseFileToOpen(const QString&) override { return {}; }
    QString ChooseFileToSave(const QString&, const QString&, const QString&) override { return {}; }
    void NotifyMainWindow(int, int) override {}
};

std::shared_ptr<IQstDesktop>& Slot()
{
    static std::shared_ptr<IQstDesktop> desktop;
    return desktop;
}

} // namespace

void SetQstDesktop(std::shared_ptr<IQstDesktop> desktop) { Slot() = std::move(desktop); }

IQstDesktop& QstDesktop()
{
    static TNoDesktop none;
    return Slot() ? *Slot() : none;
}
