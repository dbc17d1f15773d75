// Test access to the platform folders: forget what was set or read, so that the
// next query reads the environment again.
#pragma once

void ResetPlatformFoldersForTests();
