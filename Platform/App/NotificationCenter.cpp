// Notification bus of the application shell.
#include "Platform/App/NotificationCenter.h"

#include <algorithm>

// Delivers named notifications to registered handlers, through a bus that Default shares.
// AddObserver returns a token for RemoveObserver, while RemoveObserversOf goes by owner. Post
// calls the matching handlers in order of registration and returns after the last; a null sender
// matches any object.
NotificationCenter& NotificationCenter::Default()
{
    static NotificationCenter center;
    return center;
}

int NotificationCenter::AddObserver(const std::string& name, const void* sender, Handler handler, const void* owner)
{
    // Tokens count upwards and are not handed out again on removal.
    const int token = m_NextToken++;
    m_Observations.push_back(Observation{token, name, sender, owner, std::move(handler)});
    return token;
}

void NotificationCenter::RemoveObserver(int token)
{
    std::erase_if(m_Observations, [token](const Observation& o) { return o.token == token; });
}

void NotificationCenter::RemoveObserversOf(const void* owner, const std::string& name)
{
    // An empty name drops all of the owner's observations.
    std::erase_if(m_Observations, [&](const Observation& o) { return o.owner == owner && (name.empty() || o.name == name); });
}

void NotificationCenter::Post(const Notification& notification)
{
    // Copy first: a handler may add or remove observers.
    std::vector<Handler> handlers;
    for (const Observation& o : m_Observations)
        if (o.name == notification.name && (o.sender == nullptr || o.sender == notification.object))
            handlers.push_back(o.handler);
    // Because these are copies, a handler removed during this post still runs, and one added waits
    // for the next.
    for (const Handler& handler : handlers)
        handler(notification);
}

void NotificationCenter::Post(const std::string& name, const void* object, const std::map<std::string, std::string>& userInfo)
{
    Post(Notification{name, object, userInfo});
}

int NotificationCenter::CountObservers(const std::string& name) const
{
    return int(std::count_if(m_Observations.begin(), m_Observations.end(), [&](const Observation& o) { return o.name == name; }));
}
