// Helpers of the transform tests: a fixture that builds and tears down scene
// objects, and an independent writer of a transform's binary form.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>
#include "tests/Runtime/Scene/SceneTestEnvironment.h"

class SceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeSceneTestEnvironment();
        SceneMessageLog().clear();
    }
    void TearDown() override
    {
        for (auto it = m_Roots.rbegin(); it != m_Roots.rend(); ++it)
            DestroySceneObject(*it);
        m_Roots.clear();
    }

    // A root object destroyed (with its subtree) after the test.
    Transform& Root(const char* name, const std::vector<int>& components = {}, bool active = true)
    {
        GameObject* go = MakeSceneObject(name, nullptr, components, active);
        m_Roots.push_back(go);
        return TransformOf(go);
    }
    Transform& Child(const char* name, Transform& parent, const std::vector<int>& components = {}, bool active = true)
    {
        return TransformOf(MakeSceneObject(name, &parent, components, active));
    }
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log;
        log.swap(SceneMessageLog());
        return log;
    }

    std::vector<GameObject*> m_Roots;
};

// Little-endian bytes laid down field by field, written from the format's description.
class TransformBytes
{
public:
    TransformBytes& Int(int32_t value) { return Raw(&value, 4); }
    TransformBytes& Float(float value) { return Raw(&value, 4); }
    // A reference outside a file: the instance ID, then 0.
    TransformBytes& Reference(int32_t instanceID) { return Int(instanceID).Int(0); }
    TransformBytes& Raw(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
        return *this;
    }
    // The component part, rotation, position, scale.
    TransformBytes& Pose(int32_t gameObjectID, const Quaternionf& q, const Vector3f& p, const Vector3f& s)
    {
        Reference(gameObjectID);
        Float(q.x).Float(q.y).Float(q.z).Float(q.w);
        Float(p.x).Float(p.y).Float(p.z);
        return Float(s.x).Float(s.y).Float(s.z);
    }
    TransformBytes& Children(const std::vector<int32_t>& ids)
    {
        Int(static_cast<int32_t>(ids.size()));
        for (int32_t id : ids)
            Reference(id);
        return *this;
    }
    const std::vector<uint8_t>& Get() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

inline void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectQuaternionNear(const Quaternionf& actual, const Quaternionf& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// The children's order by game object name.
inline std::vector<std::string> ChildNames(Transform& parent)
{
    std::vector<std::string> names;
    for (int i = 0; i < parent.GetChildrenCount(); i++)
        names.push_back(parent.GetChild(i) != nullptr ? parent.GetChild(i)->GetName() : "<null>");
    return names;
}
