// Shared pieces of the physics components' internal calls: the component
// behind a managed object (null, destroyed or of another class raises the
// null-reference exception), and getters and setters made from member
// functions, values crossing by pointer (the INTERNAL_ forms) or by value.
// Managed booleans arrive as a byte and reach the setters as 0 or 1.
#pragma once

#include <cstdint>
#include <type_traits>
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"

namespace physicsbindings
{
template<class C>
C& Self(ScriptingObjectPtr self)
{
    return *ScriptingObjectToObjectOrRaise<C>(self);
}

// The instance ID of the object behind a managed reference; 0 for null or destroyed.
inline InstanceID ReferenceFromScriptingObject(ScriptingObjectPtr object)
{
    Object* native = ScriptingWrapperToObject(object);
    return native != nullptr ? native->GetInstanceID() : 0;
}

template<class T>
struct ManagedOf
{
    using Type = T;
};
template<>
struct ManagedOf<bool>
{
    using Type = uint8_t;
};
template<class T>
inline T FromManaged(T value)
{
    return value;
}
inline bool FromManaged(uint8_t value) { return value != 0; }

template<class M>
struct Member;
template<class C, class R>
struct Member<R (C::*)() const>
{
    using Class = C;
    using Value = std::decay_t<R>;
};
template<class C, class R>
struct Member<R (C::*)()>
{
    using Class = C;
    using Value = std::decay_t<R>;
};
template<class C, class A>
struct Member<void (C::*)(A)>
{
    using Class = C;
    using Value = std::decay_t<A>;
};

template<auto Getter>
void GetByPointer(ScriptingObjectPtr self, typename Member<decltype(Getter)>::Value* value)
{
    *value = (Self<typename Member<decltype(Getter)>::Class>(self).*Getter)();
}

template<auto Setter>
void SetByPointer(ScriptingObjectPtr self, const typename Member<decltype(Setter)>::Value* value)
{
    (Self<typename Member<decltype(Setter)>::Class>(self).*Setter)(*value);
}

template<auto Getter>
typename ManagedOf<typename Member<decltype(Getter)>::Value>::Type GetByValue(ScriptingObjectPtr self)
{
    return (Self<typename Member<decltype(Getter)>::Class>(self).*Getter)();
}

template<auto Setter>
void SetByValue(ScriptingObjectPtr self, typename ManagedOf<typename Member<decltype(Setter)>::Value>::Type value)
{
    (Self<typename Member<decltype(Setter)>::Class>(self).*Setter)(FromManaged(value));
}
}
