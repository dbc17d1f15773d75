// The data-folder writer: turns a small line-based description into serialized
// files ("mainData", "level%d", "sharedassets%d.assets", ...) and their resource
// images, through the engine's own object transfers and file writing path.
#pragma once

#include <string>
#include <vector>

class Object;

// The description format, as printed by the tool's --help.
const char* GetDataWriterFormatHelp();

// Writes every file of the description into outputFolder (created with its parents; a
// relative folder is taken from the working directory); nothing is written outside it.
// The engine's object system, class registry and persistent manager must be initialised.
// On failure error names the line and the problem; files written before the failure stay.
// warnings receives one text per file that the engine would refuse to read.
bool WriteDataFolder(const std::string& description, const std::string& outputFolder, std::string& error,
                     std::vector<std::string>* writtenFiles = nullptr, std::vector<std::string>* warnings = nullptr);

// Reads the description and fills its objects as WriteDataFolder does, then destroys
// them; writes nothing. Same errors as WriteDataFolder.
bool CheckDataDescription(const std::string& description, std::string& error);

// Starts the engine with every module this program links, plus the sample
// classes; a second call does nothing. False when the engine did not start.
bool InitializeDataWriterEngine();

// Starts the script runtime on a folder of built assemblies (NorvaEngine.dll and
// the script assemblies) and loads them; from then on a script component's fields
// are its script class's, checked and written like native fields. Once per
// process, after InitializeDataWriterEngine. False with error when the runtime or
// an assembly did not load (the runtime is stopped again).
bool StartDataWriterScripts(const std::string& managedFolder, std::string& error);
// Before CleanupEngine.
void StopDataWriterScripts();
bool AreDataWriterScriptsRunning();

// Used by the writer while it fills objects (each does nothing without the runtime):
// the writer's script manager back in its slot after a described one was made;
void UseDataWriterScriptManager();
// a written script asset resolves its class ("" when it does or is none, else why
// not: a script whose class none of the assemblies holds would be missing in play);
// a script component takes its script (by instance ID), and with it its class;
std::string PrepareDescribedScript(Object& object);
void AttachDescribedScript(Object& scriptComponent, int scriptInstanceID);
// why a script component has no class ("" when it has one, or is none).
std::string DescribeMissingScriptClass(Object& object);
