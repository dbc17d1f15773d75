// Wind zones: the pulse, directional and spherical wind, and the active list's sum.
#include <cmath>
#include <gtest/gtest.h>
#include "Runtime/Camera/WindZone.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Objects/GameObject.h"
#include "tests/Runtime/Camera/CameraTestEnvironment.h"

namespace
{
// Each test builds its zones through MakeZone and checks the four floats of the wind force: x, y
// and z carry the directed wind, w the turbulence, which has no direction. Most tests ask one zone
// directly with ComputeWindForce; the cancelling test goes through ComputeWindForceAt, which takes
// no zone and adds up the active ones.
class WindZoneTest : public CameraTest
{
protected:
    WindZone& MakeZone(int mode, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        GameObject& gameObject = MakeGameObject("Wind", {"Transform", "WindZone"});
        WindZone& zone = *static_cast<WindZone*>(gameObject.QueryComponentImplementation(WindZone::GetClassIDStatic()));
        zone.SetMode(mode);
        TransformOf(zone).SetPosition(position);
        return zone;
    }

    static void ExpectForce(const Vector4f& got, const Vector4f& expected)
    {
        EXPECT_FLOAT_EQ(got.x, expected.x);
        EXPECT_FLOAT_EQ(got.y, expected.y);
        EXPECT_FLOAT_EQ(got.z, expected.z);
        EXPECT_FLOAT_EQ(got.w, expected.w);
    }
};

// The second vector is the half-size, so this box has sides of length 1 and is centred on the
// origin.
const AABB kUnitBox(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));

TEST_F(WindZoneTest, WithoutPulseMagnitudeTheWindIsSteady)
{
    WindZone& zone = MakeZone(kWindZoneDirectional);
    zone.SetWindPulseMagnitude(0.0f);
    // Neither the changing time nor the box's place off the origin may alter the result, so exact
    // equality is used.
    for (float time : {0.0f, 1.0f, 37.5f})
    {
        const Vector4f force = zone.ComputeWindForce(AABB(Vector3f(3.0f, 1.0f, -7.0f), Vector3f(1, 1, 1)), time);
        EXPECT_EQ(force.z, 1.0f) << time;
        EXPECT_EQ(force.w, 1.0f) << time;
    }
}

TEST_F(WindZoneTest, AtTimeZeroAtTheOriginThePulseIsOnePlusMagnitudeTimesThreeCosinesOfZero)
{
    WindZone& zone = MakeZone(kWindZoneDirectional);
    // With the zone's default settings this is 0.5 * 0.999 + 1 = 1.4995, for the wind along +z and
    // the turbulence alike.
    const float pulse = 0.5f * (3.0f * 0.333f) + 1.0f;
    ExpectForce(zone.ComputeWindForce(kUnitBox, 0.0f), Vector4f(0.0f, 0.0f, pulse, pulse));
}

TEST_F(WindZoneTest, OppositeDirectionalZonesCancelTheirWindAndAddTheirTurbulence)
{
    MakeZone(kWindZoneDirectional);
    WindZone& back = MakeZone(kWindZoneDirectional);
    // Half a turn about y points this zone along -z. The angle is a rounded pi, so x and z cancel
    // only to within a tolerance.
    TransformOf(back).SetRotation(EulerToQuaternion(Vector3f(0.0f, 3.14159265f, 0.0f)));
    const Vector4f sum = ComputeWindForceAt(kUnitBox, 0.0f);
    const float pulse = 0.5f * (3.0f * 0.333f) + 1.0f;
    EXPECT_NEAR(sum.x, 0.0f, 1e-6f);
    EXPECT_NEAR(sum.z, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(sum.w, 2.0f * pulse);

    // A disabled zone stops blowing at once.
    back.SetEnabled(false);
    EXPECT_FLOAT_EQ(ComputeWindForceAt(kUnitBox, 0.0f).z, pulse);
}

TEST_F(WindZoneTest, SphericalWindFadesToNothingAtTheRadius)
{
    WindZone& zone = MakeZone(kWindZoneSpherical, Vector3f(0.0f, 0.0f, 0.0f));
    zone.SetWindPulseMagnitude(0.0f);
    // The fade is 1 - distance² / radius², so a radius of 4 divides by 16.
    zone.SetRadius(4.0f);
    // A box around the zone: full strength, towards the top of the box's centre.
    ExpectForce(zone.ComputeWindForce(AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1, 2, 1)), 0.0f),
                Vector4f(0.0f, 1.0f, 0.0f, 1.0f));
    // Nearest point 2 away: fade 1 - 4 / 16, pointing along +x (the centre's half-height lift is 0.5).
    const Vector4f half = zone.ComputeWindForce(AABB(Vector3f(3.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), 0.0f);
    // Length of the direction (3, 0.5, 0), about 3.041. Normalised and faded by 0.75 it gives
    // about (0.740, 0.123, 0), while w takes the fade alone.
    const float length = std::sqrt(9.0f + 0.25f);
    ExpectForce(half, Vector4f(3.0f / length * 0.75f, 0.5f / length * 0.75f, 0.0f, 0.75f));
    // Nearest point exactly at the radius: nothing.
    ExpectForce(zone.ComputeWindForce(AABB(Vector3f(5.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), 0.0f),
                Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}
}
