// Which components may share a game object: the requirement lists, the
// conflict lists and the classes allowed more than once, filled once from a
// fixed row table on first use.
#pragma once

#include <vector>

// Fills the three tables once; every lookup calls it first. Again: nothing.
void InitializeComponentRequirements();
// The requirement list of exactly this class ID, ascending (empty when none).
const std::vector<int>& GetRequiredClasses(int classID);
// The classes a component of this class may not share a game object with, ascending.
const std::vector<int>& GetConflictingClasses(int classID);
// Whether exactly this class ID may appear more than once on one game object.
bool AllowsMultipleInstances(int classID);

// Engine start and end: the tables exist empty in between until first used.
void CreateComponentRequirementTables();
void DestroyComponentRequirementTables();
