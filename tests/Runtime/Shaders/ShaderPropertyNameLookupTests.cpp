// The reverse shader property lookup: builtin, ordinary and unknown IDs.
#include <gtest/gtest.h>
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertyNameLookup.h"

namespace
{
// Maps property IDs back to names: an ID with one or both of its top two bits set gives a builtin
// name, a registered name comes back from its plain ID.
TEST(ShaderPropertyNameLookupTest, NamesOfIDs)
{
    EXPECT_STREQ(GetShaderPropertyNameByID(-1), "<noninit>");
    EXPECT_STREQ(GetShaderPropertyNameByID(0x40000000 | 34), "_LightColor0");
    EXPECT_STREQ(GetShaderPropertyNameByID(int(0x80000000u | 5)), "_World2Shadow");
    EXPECT_STREQ(GetShaderPropertyNameByID(int(0xC0000000u | 7)), "bump");
    // Same top bits as above, but index 500 has no name.
    EXPECT_STREQ(GetShaderPropertyNameByID(int(0xC0000000u | 500)), "<noninit>");
    const int id = GetFastPropertyNameID("_HelperLookupColor");
    EXPECT_STREQ(GetShaderPropertyNameByID(id), "_HelperLookupColor");
    EXPECT_STREQ(GetShaderPropertyNameByID(id + 1000), "<noninit>");
}
}
