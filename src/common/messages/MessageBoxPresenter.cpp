/*
 * Keeps the message-box presenter in force in one slot, which starts with a presenter that writes
 * to standard error.
 */
#include "common/messages/MessageBoxPresenter.h"

#include "common/base/ServiceSlot.h"

#include <cstdio>

namespace {

class TStandardErrorPresenter : public IMessageBoxPresenter {
public:
    int Show(const QString& text, const QString& caption, unsigned) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
        // Zero matches none of the button constants, so a caller testing for IDYES or IDOK does
        // not take it for consent.
        return 0;
    }
};

TServiceSlot<IMessageBoxPresenter>& MessageBoxSlot()
{
    static TServiceSlot<IMessageBoxPresenter> slot(std::make_shared<TStandardErrorPresenter>());
    return slot;
}

} // namespace

std::shared_ptr<IMessageBoxPresenter> MessageBoxPresenter()
{
    return MessageBoxSlot().Get();
}

void SetMessageBoxPresenter(std::shared_ptr<IMessageBoxPresenter> presenter)
{
    MessageBoxSlot().Set(std::move(presenter));
}
