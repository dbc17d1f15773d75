// A camera test holding the two-bone cylinder of SkinnedCylinderReference.h on
// a skinned mesh renderer, its bones bent as the numpy reference bends them.
#pragma once

#include <cmath>
#include <vector>
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"
#include "tests/Runtime/Filters/Mesh/SkinnedCylinderMesh.h"

class BentCylinderTest : public CameraTest
{
protected:
    static Quaternionf AboutZ(float degrees)
    {
        const float half = degrees * 3.14159265358979f / 360.0f;
        return Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half));
    }

    // The cylinder's mesh and the renderer drawing it; false when the mesh refuses its data.
    bool MakeBentCylinder()
    {
        using namespace SkinnedCylinder;
        mesh = MakeCylinderMesh();
        if (mesh == nullptr)
            return false;
        m_Made.push_back(mesh->GetInstanceID());

        // The reference bends bone 0 by 10 degrees about z at the origin and bone 1
        // by 70 degrees at bone 0's tip.
        GameObject& arm = MakeGameObject("Arm", {"Transform", "SkinnedMeshRenderer"});
        renderer = static_cast<SkinnedMeshRenderer*>(arm.QueryComponentImplementation(kClassSkinnedMeshRenderer));
        Transform& upper =
            *static_cast<Transform*>(MakeGameObject("Upper", {"Transform"}).QueryComponentImplementation(kClassTransform));
        Transform& lower =
            *static_cast<Transform*>(MakeGameObject("Lower", {"Transform"}).QueryComponentImplementation(kClassTransform));
        upper.SetRotation(AboutZ(10.0f));
        lower.SetPosition(
            Vector3f(std::cos(10.0f * 3.14159265358979f / 180.0f), std::sin(10.0f * 3.14159265358979f / 180.0f), 0));
        lower.SetRotation(AboutZ(70.0f));
        const InstanceID bones[] = {upper.GetInstanceID(), lower.GetInstanceID()};
        renderer->SetBones(bones, 2);
        renderer->SetQuality(4);
        renderer->SetMesh(mesh);
        return true;
    }

    Mesh* mesh = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;
};
