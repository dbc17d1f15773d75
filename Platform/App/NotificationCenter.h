// The shell's notification bus: named notifications with a sender and a small
// text dictionary, delivered at once to the observers of that name, in order.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

struct Notification
{
    std::string name;
    const void* object = nullptr;
    std::map<std::string, std::string> userInfo;
};

class NotificationCenter
{
public:
    typedef std::function<void(const Notification&)> Handler;

    static NotificationCenter& Default();

    // Observes name from sender (null: any sender) until removed; returns a token.
    int AddObserver(const std::string& name, const void* sender, Handler handler, const void* owner = nullptr);
    void RemoveObserver(int token);
    // Removes every observation made for owner, of name (empty: of every name).
    void RemoveObserversOf(const void* owner, const std::string& name = std::string());
    void Post(const Notification& notification);
    void Post(const std::string& name, const void* object, const std::map<std::string, std::string>& userInfo = {});
    int CountObservers(const std::string& name) const;

private:
    struct Observation
    {
        int token;
        std::string name;
        const void* sender;
        const void* owner;
        Handler handler;
    };
    std::vector<Observation> m_Observations;
    int m_NextToken = 1;
};
