// The built-in component kinds that Component and GameObject reach by a property
// of their own (rigidbody, camera, renderer, ...).
#pragma once

class Component;
class GameObject;

// The first component of the game object, in list order, whose class is classID
// (exact) or is it or derives from it; null while the class is not registered.
Component* FindComponentOfKind(GameObject& gameObject, int classID, bool exact);
