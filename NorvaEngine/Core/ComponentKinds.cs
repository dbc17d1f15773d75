// The built-in component kinds that scripts reach through a property of Component
// and GameObject. Each module adds its members in a partial file of its own; until
// a module registers its engine class the property answers null.
namespace NorvaEngine
{
    public partial class Rigidbody : Component { }
    public partial class Rigidbody2D : Component { }
    public partial class Camera : Behaviour { }
    public partial class Light : Behaviour { }
    public partial class Animation : Behaviour { }
    public partial class ConstantForce : Behaviour { }
    public partial class Renderer : Component { }
    public partial class AudioSource : Behaviour { }
    public partial class GUIElement : Behaviour { }
    public partial class GUIText : GUIElement { }
    public partial class GUITexture : GUIElement { }
    public partial class NetworkView : Behaviour { }
    public partial class Collider : Component { }
    public partial class Collider2D : Behaviour { }
    public partial class Joint : Component { }
    public partial class HingeJoint : Joint { }
    public partial class ParticleEmitter : Component { }
    public partial class ParticleSystem : Component { }
}
