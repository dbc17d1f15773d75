// Main run loop of the application shell.
#include "Platform/App/RunLoop.h"

RunLoop& RunLoop::Main()
{
    static RunLoop loop;
    return loop;
}

int RunLoop::RunOneTurn()
{
    std::deque<std::function<void()>> turn;
    turn.swap(m_Pending);
    for (std::function<void()>& call : turn)
        call();
    return int(turn.size());
}
