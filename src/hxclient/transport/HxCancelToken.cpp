/*
 * Pairs an atomic flag with an eventfd, so that a thread blocked in poll wakes as soon as another
 * one cancels.
 */
#include "hxclient/transport/HxCancelToken.h"

#include <sys/eventfd.h>
#include <unistd.h>

THxCancelToken::THxCancelToken() : m_eventFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

THxCancelToken::~THxCancelToken()
{
    if (m_eventFd >= 0)
        ::close(m_eventFd);
}

void THxCancelToken::Cancel()
{
    // The flag is set before the write, so a waiter woken by the handle finds it set. Without a
    // handle the flag alone still works.
    if (m_cancelled.exchange(true) || m_eventFd < 0)
        return;
    const eventfd_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_eventFd, &one, sizeof one);
}
