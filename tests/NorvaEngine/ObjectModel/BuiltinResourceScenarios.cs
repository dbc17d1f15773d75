// The engine's own resources by exact name and type.
using System;
using NUnit.Framework;

namespace NorvaEngine.Tests
{
    public static class BuiltinResourceScenarios
    {
        // The table is filled but the resource file is not there: a known name of the
        // right class reports that it cannot be loaded; the others answer null silently.
        public static void LookupsByNameAndType()
        {
            Assert.IsNull(Resources.GetBuiltinResource(typeof(ScriptableObject), "GameSkin/GameSkin.guiskin"));
            Assert.IsNull(Resources.GetBuiltinResource(typeof(ScriptableObject), "gameskin/gameskin.guiskin"));
            Assert.IsNull(Resources.GetBuiltinResource(typeof(Transform), "GameSkin/GameSkin.guiskin"));
            Assert.IsNull(Resources.GetBuiltinResource(typeof(Object), "GameSkin/GameSkin.guiskin"));
            Assert.IsNull(Resources.GetBuiltinResource<Transform>("NoSuchResource"));

            ArgumentException invalid = Assert.Throws<ArgumentException>(() => Resources.GetBuiltinResource(typeof(Transform), ""));
            Assert.AreEqual("Invalid path", invalid.Message);
            NullReferenceException nullType = Assert.Throws<NullReferenceException>(() => Resources.GetBuiltinResource(null, ""));
            Assert.AreEqual("(null)", nullType.Message);
        }
    }
}
