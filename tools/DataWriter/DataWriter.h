// The data-folder writer: turns a small line-based description into serialized
// files ("mainData", "level%d", "sharedassets%d.assets", ...) and their resource
// images, through the engine's own object transfers and file writing path.
#pragma once

#include <string>
#include <vector>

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
