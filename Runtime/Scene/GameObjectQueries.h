// Scene-wide services over game objects: an engine message to every active game
// object, finding game objects by tag and the main camera, describing an object
// as text, and the component searches the modules use.
#pragma once

#include <string>
#include <vector>

class Component;
class GameObject;
class MessageDescriptor;
class Object;
struct MessageArgs;

// Every active game object, in ascending instance ID; one destroyed or deactivated
// by an earlier delivery is skipped.
void SendMessageToAllGameObjects(const MessageDescriptor& message, MessageArgs& args);
// The first active game object with the tag (tag 0 finds nothing).
GameObject* FindGameObjectWithTag(unsigned tag);
void FindGameObjectsWithTag(unsigned tag, std::vector<GameObject*>& out);
// The first enabled camera on an active game object tagged "MainCamera", or null.
Component* FindMainCamera();
// "name (type)", or "null".
std::string GetObjectDescription(Object* object);
// The first component deriving from the class; for class 114 the first script component
// whose script class is the script's class or derives from it.
Component* FindComponentOfClass(GameObject& gameObject, int classID, Object* script);
void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, int classID, std::vector<Component*>& out);
Component* FindExactComponentInParents(GameObject& gameObject, int classID);
void GetExactComponentsInChildren(GameObject& gameObject, int classID, std::vector<Component*>& out);
// The console file cannot be opened on this platform: logs so.
void OpenConsoleFile();
