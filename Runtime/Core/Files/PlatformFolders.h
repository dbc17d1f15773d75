// The folders the platform gives the engine: the application bundle, the user's
// documents and caches. The application layer sets them at start-up; until then
// they come from the environment (NORVA_BUNDLE_PATH, NORVA_DOCUMENTS_PATH,
// NORVA_CACHES_PATH), and the bundle defaults to the executable's folder.
#pragma once

#include <string>

// The application bundle's folder (computed once and kept).
std::string GetApplicationBundlePath();
// The user's documents directory; "" when the platform gives none.
std::string GetUserDocumentsDirectory();
// The user's caches directory; "" when the platform gives none.
std::string GetUserCachesDirectory();

void SetApplicationBundlePath(const std::string& path);
void SetUserDocumentsDirectory(const std::string& path);
void SetUserCachesDirectory(const std::string& path);
