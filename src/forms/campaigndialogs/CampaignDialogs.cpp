#include "forms/campaigndialogs/CampaignDialogs.h"

#include <mutex>

namespace {
std::mutex SlotLock;

template <typename I>
std::shared_ptr<I>& SlotOf()
{
    static std::shared_ptr<I> slot;
    return slot;
}
} // namespace

template <typename I>
std::shared_ptr<I> TDialogSlot<I>::Get()
{
    std::lock_guard<std::mutex> guard(SlotLock);
    return SlotOf<I>();
}

template <typename I>
std::shared_ptr<I> TDialogSlot<I>::Set(std::shared_ptr<I> dialog)
{
    std::lock_guard<std::mutex> guard(SlotLock);
    std::shared_ptr<I> previous = std::move(SlotOf<I>());
    SlotOf<I>() = std::move(dialog);
    return previous;
}

template class TDialogSlot<IChooseNewActionTypeDialog>;
template class TDialogSlot<IActionEditorDialog>;
template class TDialogSlot<ISelectKernelValuesDialog>;
template class TDialogSlot<ISelectDateArreteDialog>;
template class TDialogSlot<IActionWaitDialog>;
template class TDialogSlot<IActionPreviewDialog>;
template class TDialogSlot<IMessageEditorDialog>;
template class TDialogSlot<IMessageListViewFactory>;
template class TDialogSlot<ILogViewerDialog>;
template class TDialogSlot<IUserListDialog>;
template class TDialogSlot<IGroupListDialog>;
template class TDialogSlot<IDefaultMessagesDialog>;
