// Test access to the init and clean-up registry: the registry is process-wide
// and otherwise only grows.
#pragma once

// Forgets every entry and any pending overflow report.
void ClearInitAndCleanupRegistryForTests();
int GetInitAndCleanupEntryCountForTests();
