// The platform's reference-counted objects that scripts hold by pointer: an
// error (code, description, failure reason) and a notification (its name).
// Each starts with one reference, owned by its maker; the last release frees it.
#pragma once

#include <atomic>
#include <string>

class PlatformObject
{
public:
    PlatformObject() = default;
    PlatformObject(const PlatformObject&) = delete;
    PlatformObject& operator=(const PlatformObject&) = delete;

    // Any thread.
    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int GetRetainCount() const { return m_References.load(std::memory_order_relaxed); }

protected:
    virtual ~PlatformObject() = default;

private:
    std::atomic<int> m_References{1};
};

class PlatformError : public PlatformObject
{
public:
    PlatformError(int code, std::string description, std::string reason)
        : m_Code(code)
        , m_Description(std::move(description))
        , m_Reason(std::move(reason))
    {
    }
    int code() const { return m_Code; }
    const std::string& localizedDescription() const { return m_Description; }
    const std::string& localizedFailureReason() const { return m_Reason; }

private:
    int m_Code;
    std::string m_Description, m_Reason;
};

class PlatformNotification : public PlatformObject
{
public:
    explicit PlatformNotification(std::string name)
        : m_Name(std::move(name))
    {
    }
    const std::string& name() const { return m_Name; }

private:
    std::string m_Name;
};
