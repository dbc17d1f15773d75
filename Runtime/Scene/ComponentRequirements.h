// Which components may share a game object: the requirement lists, the
// conflict lists and the classes allowed more than once, filled once from a
// fixed row table on first use.
#pragma once

#include <vector>

// Fills the three tables once; every lookup calls it first. Again: nothing.
void InitializeComponentRequirements();
// The class's entry of the required-component table after the tables are built: its
// requirement list, ascending (empty when none; an ID outside the class range has no
// entry and answers an empty list). The add- and remove-component rules read it.
const std::vector<int>& GetRequiredComponentsEntry(int classID);
// The requirement list of exactly this class ID, ascending (empty when none).
inline const std::vector<int>& GetRequiredClasses(int classID) { return GetRequiredComponentsEntry(classID); }
// The classes a component of this class may not share a game object with, ascending.
const std::vector<int>& GetConflictingClasses(int classID);
// Whether exactly this class ID may appear more than once on one game object.
bool AllowsMultipleInstances(int classID);

// Engine start and end: the tables exist empty in between until first used.
void CreateComponentRequirementTables();
void DestroyComponentRequirementTables();
