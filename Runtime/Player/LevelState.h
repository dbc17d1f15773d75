// The current level's record (index, name when loaded by name, the objects kept
// across loads) and the main-thread step that replaces one level with the next.
#pragma once

#include <string>
#include <vector>
#include "Runtime/Objects/Object.h"

class GameObject;
class LoadAwakeQueue;

// Empties the keep list and sets the level index; clears both names.
void ResetLevelState(int index);
int GetLoadedLevelIndex();
// The build settings' name of the level, or the streamed level's name, or "".
std::string GetLoadedLevelName();
int GetLevelCount();
bool IsLoadingLevel();
// The kept objects in marking order, each once.
const std::vector<InstanceID>& GetKeepList();

// A persistent-manager stream "BuildPlayer-<name>" is registered.
bool IsStreamedLevel(const std::string& name);
// Resolves a name (index -1) or an index to the level file and its shared
// assets. False, with an error, when the level is not in the build.
bool GetLevelPathAndAssetPath(const std::string& name, int index, std::string& levelPath, std::string& assetPath,
                              int& levelIndex);
// Keeps the object across level loads (0 for null); an object already kept is not added again.
void DontDestroyOnLoad(Object* object);
// The load step: protects the kept objects (each once, with what they reference),
// unloads the old level, loads the new one, sends "OnLevelWasLoaded".
void PlayerLoadLevel(int levelIndex, const std::string& levelPath, LoadAwakeQueue* awakeQueue);
// The upkeep after a level's objects are loaded.
void AfterLevelLoad();
// Live game objects that are neither persistent nor kept.
void CollectSceneGameObjects(std::vector<InstanceID>& ids);

// Used when no loading module fills the level hooks: destroys the scene's game
// objects, and reads a level file completely on the main thread.
void UnloadSceneGameObjects();
void LoadLevelFileSynchronously(const char* levelPath, LoadAwakeQueue* awakeQueue);
// The script-level destroy when the object rules are built, else the game object and its components.
void DestroyGameObjectWithComponents(GameObject& gameObject);
