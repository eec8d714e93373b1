#include "common/messages/MessageBoxPresenter.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace {

class TStandardErrorPresenter : public IMessageBoxPresenter {
public:
    int Show(const QString& text, const QString& caption, unsigned) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
        return 0;
    }
};

QMutex gLock;
std::shared_ptr<IMessageBoxPresenter> gPresenter;

} // namespace

std::shared_ptr<IMessageBoxPresenter> MessageBoxPresenter()
{
    static const std::shared_ptr<IMessageBoxPresenter> fallback = std::make_shared<TStandardErrorPresenter>();
    QMutexLocker locker(&gLock);
    return gPresenter ? gPresenter : fallback;
}

void SetMessageBoxPresenter(std::shared_ptr<IMessageBoxPresenter> presenter)
{
    QMutexLocker locker(&gLock);
    gPresenter = std::move(presenter);
}
