// The shell's main run loop: calls deferred to its next turn, in order.
#pragma once

#include <deque>
#include <functional>

class RunLoop
{
public:
    static RunLoop& Main();
    // Runs call on the next turn (the platform's perform-after-delay-0).
    void PerformOnNextTurn(std::function<void()> call) { m_Pending.push_back(std::move(call)); }
    // Runs the calls that were pending when the turn began; returns how many.
    int RunOneTurn();
    bool HasPending() const { return !m_Pending.empty(); }
    void Clear() { m_Pending.clear(); }

private:
    std::deque<std::function<void()>> m_Pending;
};
