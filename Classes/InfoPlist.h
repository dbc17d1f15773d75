// The application's Info.plist answers, read from the key-value file "Info.plist"
// in the data folder (lines KEY = VALUE, '#' comments); missing keys give defaults.
#pragma once

#include <string>
#include <vector>

// Loads the file (a missing file leaves every key absent); false with the line of a bad entry.
bool LoadInfoPlist(const std::string& path, std::string& error);
void ClearInfoPlist();
bool HasInfoPlistKey(const std::string& key);
std::string GetInfoPlistString(const std::string& key, const std::string& defaultValue = std::string());
// Comma-separated values of an array key.
std::vector<std::string> GetInfoPlistArray(const std::string& key);

// The folder of the application's bundled resources (the data folder).
void SetMainBundlePath(const std::string& folder);
// pathForResource:ofType: the bundled file name.type, or empty when there is none.
std::string GetMainBundleResourcePath(const std::string& name, const std::string& type);

// "UIStatusBarHidden" (true when absent) and "UIStatusBarStyle" as 1 for the black styles.
bool InfoPlistStatusBarHidden();
int InfoPlistStatusBarStyle();
