#pragma once
// Lets another thread stop an exchange that waits on the network: closing a
// session or the program never waits out a read time-out. Once cancelled, a
// token stays cancelled.

#include <atomic>

class THxCancelToken {
public:
    THxCancelToken();
    ~THxCancelToken();
    THxCancelToken(const THxCancelToken&) = delete;
    THxCancelToken& operator=(const THxCancelToken&) = delete;

    void Cancel();
    bool IsCancelled() const { return m_cancelled.load(); }
    // Becomes readable once cancelled; waits add it to their poll set.
    int WaitHandle() const { return m_eventFd; }

private:
    std::atomic<bool> m_cancelled{false};
    int m_eventFd = -1;
};
