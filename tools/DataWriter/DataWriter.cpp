// Description parsing and file writing for the data-folder writer. Objects are
// produced by class, filled through their own read transfer from the described
// values, then written by the persistent manager's writing path.
#include "tools/DataWriter/DataWriter.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PathNameUtility.h"
#include "Runtime/Core/Files/StringHelpers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EngineClassList.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tools/DataWriter/SampleClasses.h"

const char* GetDataWriterFormatHelp()
{
    return
        "Description format: one statement per line; '#' starts a comment; tokens are\n"
        "separated by spaces, a token in double quotes may hold spaces and the escapes\n"
        "\\n \\t \\\" \\\\.\n"
        "\n"
        "  file NAME [version N] [bigendian] [longids] [engine TEXT] [platform N] [user TEXT]\n"
        "      starts a serialized file (NAME relative to the output folder, e.g. mainData,\n"
        "      level0, sharedassets0.assets; no \"..\", not absolute; names must differ in\n"
        "      more than case). version: format 0 or 2-9 (default 9); longids: 8-byte path\n"
        "      IDs (format 7+); engine: version text (default 4.6.3f1); platform: target\n"
        "      (default 9). bigendian is refused: the engine reads little-endian object\n"
        "      data only. Files the engine would refuse to read are written with a warning.\n"
        "  object PATHID CLASS\n"
        "      starts an object of the class (name or class ID) under the path ID; the\n"
        "      field lines that follow give its fields in the class's transfer order.\n"
        "  stripped PATHID\n"
        "      a table entry marked destroyed (no data).\n"
        "\n"
        "Field lines (values in the class's binary form, little-endian):\n"
        "  int V | uint V | int16 V | uint16 V | int8 V | uint8 V | int64 V | uint64 V\n"
        "  bool 0|1 | float V | double V\n"
        "  string TEXT       32-bit length, the bytes, alignment to 4\n"
        "  count N           32-bit element count of a vector\n"
        "  pptr FILE PATHID  reference to an object of a file (any file name); pptr null\n"
        "  bytes HEX         raw bytes\n"
        "  blob HEX          32-bit byte count, the bytes, alignment to 4\n"
        "  align             zero bytes up to a multiple of 4\n"
        "  image KIND HEX    appends the bytes to the file's resource image KIND (resG,\n"
        "                    res or resS, written as NAME.KIND) and writes the 32-bit size\n"
        "                    and offset\n"
        "\n"
        "Classes: every registered engine class with a factory, plus SampleAsset (172):\n"
        "  string m_Name, int m_Value, float m_Scale, bool m_Enabled, align,\n"
        "  pptr m_Reference, count + pptr... m_References, string m_Text;\n"
        "SampleImage (173): string m_Name, int kind (0 resG, 1 res, 2 resS), image;\n"
        "SampleManager (174, a global manager): int m_Value.\n"
        "With the scripting module: MonoScript (115): string m_Name, int m_ExecutionOrder,\n"
        "  uint m_PropertiesHash, string m_ClassName, string m_Namespace, string\n"
        "  m_AssemblyName, bool m_IsEditorScript; MonoBehaviour (114): pptr m_GameObject,\n"
        "  bool m_Enabled, align, pptr m_Script (a MonoScript), string m_Name.\n"
        "\n"
        "Example:\n"
        "  file sharedassets0.assets version 9\n"
        "  object 1 SampleAsset\n"
        "    string \"a texture\"\n"
        "    int 7\n"
        "    float 1.5\n"
        "    bool 1\n"
        "    align\n"
        "    pptr level0 2\n"
        "    count 0\n"
        "    string \"\"\n";
}

namespace
{
    enum { kImageDataAlignment = 16 };

    struct ObjectDescription
    {
        int line;
        int32_t pathID;
        int classID;
        bool stripped;
        std::vector<uint8_t> bytes;
        Object* object;
    };

    struct FileDescription
    {
        int line = 0;
        std::string name;
        SerializedFileWriteSettings settings;
        std::vector<ObjectDescription> objects;
        std::set<int32_t> pathIDs;
        std::vector<uint8_t> images[kResourceImageKindCount];
    };

    // Splits a line into tokens; quoted tokens keep spaces and take escapes.
    bool Tokenize(const std::string& line, std::vector<std::string>& tokens, std::string& error)
    {
        tokens.clear();
        size_t i = 0;
        while (i < line.size())
        {
            char c = line[i];
            if (c == ' ' || c == '\t' || c == '\r')
            {
                ++i;
                continue;
            }
            if (c == '#')
                break;
            std::string token;
            if (c == '"')
            {
                ++i;
                bool closed = false;
                while (i < line.size())
                {
                    char d = line[i++];
                    if (d == '"')
                    {
                        closed = true;
                        break;
                    }
                    if (d == '\\' && i < line.size())
                    {
                        char e = line[i++];
                        d = e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    }
                    token.push_back(d);
                }
                if (!closed)
                {
                    error = "unterminated quoted text";
                    return false;
                }
            }
            else
            {
                while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                    token.push_back(line[i++]);
            }
            tokens.push_back(token);
        }
        return true;
    }

    bool ParseInteger(const std::string& text, int64_t minimum, int64_t maximum, int64_t& out)
    {
        if (text.empty())
            return false;
        errno = 0;
        char* end = nullptr;
        long long value = std::strtoll(text.c_str(), &end, 0);
        if (errno != 0 || *end != 0 || value < minimum || value > maximum)
            return false;
        out = value;
        return true;
    }

    bool ParseUnsigned64(const std::string& text, uint64_t& out)
    {
        if (text.empty() || text[0] == '-')
            return false;
        errno = 0;
        char* end = nullptr;
        unsigned long long value = std::strtoull(text.c_str(), &end, 0);
        if (errno != 0 || *end != 0)
            return false;
        out = value;
        return true;
    }

    bool ParseHex(const std::string& text, std::vector<uint8_t>& out)
    {
        out.clear();
        if (text.size() % 2 != 0)
            return false;
        for (size_t i = 0; i < text.size(); i += 2)
        {
            char pair[3] = {text[i], text[i + 1], 0};
            char* end = nullptr;
            long value = std::strtol(pair, &end, 16);
            if (*end != 0 || !isxdigit(static_cast<unsigned char>(pair[0])))
                return false;
            out.push_back(static_cast<uint8_t>(value));
        }
        return true;
    }

    template<class T>
    void Append(std::vector<uint8_t>& bytes, T value)
    {
        const uint8_t* data = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), data, data + sizeof(T));
    }

    void AlignBytes(std::vector<uint8_t>& bytes)
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }

    int ImageKindFromName(const std::string& name)
    {
        for (int kind = 0; kind < kResourceImageKindCount; ++kind)
        {
            if (name == GetResourceImageExtension(static_cast<ResourceImageKind>(kind)))
                return kind;
        }
        return -1;
    }

    int ClassIDFromToken(const std::string& token)
    {
        int64_t id = 0;
        if (ParseInteger(token, 0, 0x7FFF, id))
            return static_cast<int>(id);
        return StringToClassID(token);
    }

    // Encodes one field line of the current object.
    bool EncodeField(const std::vector<std::string>& t, FileDescription& file, std::vector<uint8_t>& bytes, std::string& error)
    {
        const std::string& kind = t[0];
        int64_t value = 0;
        auto needArguments = [&](size_t count) {
            if (t.size() == count + 1)
                return true;
            error = FormatString("'%s' takes %d value(s)", kind.c_str(), static_cast<int>(count));
            return false;
        };
        auto integer = [&](int64_t minimum, int64_t maximum) {
            if (!needArguments(1))
                return false;
            if (ParseInteger(t[1], minimum, maximum, value))
                return true;
            error = FormatString("'%s' is not a valid %s value", t[1].c_str(), kind.c_str());
            return false;
        };

        if (kind == "int" || kind == "count")
        {
            if (!integer(INT32_MIN, INT32_MAX))
                return false;
            Append(bytes, static_cast<int32_t>(value));
        }
        else if (kind == "uint")
        {
            if (!integer(0, UINT32_MAX))
                return false;
            Append(bytes, static_cast<uint32_t>(value));
        }
        else if (kind == "int16")
        {
            if (!integer(INT16_MIN, INT16_MAX))
                return false;
            Append(bytes, static_cast<int16_t>(value));
        }
        else if (kind == "uint16")
        {
            if (!integer(0, UINT16_MAX))
                return false;
            Append(bytes, static_cast<uint16_t>(value));
        }
        else if (kind == "int8")
        {
            if (!integer(INT8_MIN, INT8_MAX))
                return false;
            Append(bytes, static_cast<int8_t>(value));
        }
        else if (kind == "uint8")
        {
            if (!integer(0, UINT8_MAX))
                return false;
            Append(bytes, static_cast<uint8_t>(value));
        }
        else if (kind == "bool")
        {
            if (!integer(0, 1))
                return false;
            Append(bytes, static_cast<uint8_t>(value));
        }
        else if (kind == "int64")
        {
            if (!integer(INT64_MIN, INT64_MAX))
                return false;
            Append(bytes, static_cast<int64_t>(value));
        }
        else if (kind == "uint64")
        {
            uint64_t unsignedValue = 0;
            if (!needArguments(1))
                return false;
            if (!ParseUnsigned64(t[1], unsignedValue))
            {
                error = FormatString("'%s' is not a valid uint64 value", t[1].c_str());
                return false;
            }
            Append(bytes, unsignedValue);
        }
        else if (kind == "float" || kind == "double")
        {
            if (!needArguments(1))
                return false;
            char* end = nullptr;
            errno = 0;
            double number = std::strtod(t[1].c_str(), &end);
            if (t[1].empty() || *end != 0)
            {
                error = FormatString("'%s' is not a number", t[1].c_str());
                return false;
            }
            // "inf" and "nan" are written as given; any other number must fit its type
            // without turning into infinity or rounding away to zero.
            const bool isFloat = kind == "float";
            const bool overflows = std::isinf(number) ? errno == ERANGE : isFloat && std::isfinite(number) && std::fabs(number) > FLT_MAX;
            const bool underflows = number == 0.0 ? errno == ERANGE : isFloat && static_cast<float>(number) == 0.0f;
            if (overflows || underflows)
            {
                error = FormatString("'%s' is out of range for %s", t[1].c_str(), kind.c_str());
                return false;
            }
            if (kind == "float")
                Append(bytes, static_cast<float>(number));
            else
                Append(bytes, number);
        }
        else if (kind == "string")
        {
            if (!needArguments(1))
                return false;
            Append(bytes, static_cast<int32_t>(t[1].size()));
            bytes.insert(bytes.end(), t[1].begin(), t[1].end());
            AlignBytes(bytes);
        }
        else if (kind == "align")
        {
            if (!needArguments(0))
                return false;
            AlignBytes(bytes);
        }
        else if (kind == "pptr")
        {
            InstanceID id = 0;
            if (t.size() == 2 && t[1] == "null")
                id = 0;
            else
            {
                if (!needArguments(2))
                    return false;
                if (!ParseInteger(t[2], INT32_MIN, INT32_MAX, value))
                {
                    error = FormatString("'%s' is not a valid path ID", t[2].c_str());
                    return false;
                }
                id = value == 0 ? 0 : GetPersistentManager().GetInstanceIDFromPathAndLocalID(t[1], static_cast<int32_t>(value));
            }
            // The in-memory form: instance ID, then 0.
            Append(bytes, static_cast<int32_t>(id));
            Append(bytes, static_cast<int32_t>(0));
        }
        else if (kind == "bytes" || kind == "blob")
        {
            if (!needArguments(1))
                return false;
            std::vector<uint8_t> data;
            if (!ParseHex(t[1], data))
            {
                error = "bytes are given as pairs of hexadecimal digits";
                return false;
            }
            if (kind == "blob")
                Append(bytes, static_cast<int32_t>(data.size()));
            bytes.insert(bytes.end(), data.begin(), data.end());
            if (kind == "blob")
                AlignBytes(bytes);
        }
        else if (kind == "image")
        {
            if (!needArguments(2))
                return false;
            int imageKind = ImageKindFromName(t[1]);
            std::vector<uint8_t> data;
            if (imageKind < 0)
            {
                error = FormatString("unknown resource image kind '%s' (resG, res or resS)", t[1].c_str());
                return false;
            }
            if (!ParseHex(t[2], data))
            {
                error = "image bytes are given as pairs of hexadecimal digits";
                return false;
            }
            std::vector<uint8_t>& image = file.images[imageKind];
            while (image.size() % kImageDataAlignment != 0)
                image.push_back(0);
            Append(bytes, static_cast<uint32_t>(data.size()));
            Append(bytes, static_cast<uint32_t>(image.size()));
            image.insert(image.end(), data.begin(), data.end());
        }
        else
        {
            error = FormatString("unknown statement '%s'", kind.c_str());
            return false;
        }
        return true;
    }

    bool IsStatement(const std::string& word)
    {
        static const char* const kStatements[] = {"file", "object", "stripped", "int", "count", "uint", "int16", "uint16", "int8",
                                                  "uint8", "bool", "int64", "uint64", "float", "double", "string", "align", "pptr",
                                                  "bytes", "blob", "image"};
        for (const char* statement : kStatements)
            if (word == statement)
                return true;
        return false;
    }

    // A relative name whose parts are never "..": the file and its side files stay in the folder.
    bool IsNameInsideOutputFolder(const std::string& name)
    {
        if (name[0] == '/')
            return false;
        size_t start = 0;
        while (start <= name.size())
        {
            size_t end = name.find('/', start);
            if (end == std::string::npos)
                end = name.size();
            if (name.compare(start, end - start, "..") == 0)
                return false;
            start = end + 1;
        }
        return true;
    }

    // Why the engine's reader would refuse the file's objects, or "".
    std::string EngineRefusal(const FileDescription& file)
    {
        bool hasObjects = false;
        for (const ObjectDescription& object : file.objects)
            hasObjects = hasObjects || !object.stripped;
        const SerializedFileWriteSettings& settings = file.settings;
        if (settings.formatVersion >= 8 && settings.targetPlatform != kSerializedFileTargetPlatform)
            return FormatString("its target platform is %d, the engine reads %d", settings.targetPlatform, int(kSerializedFileTargetPlatform));
        if (!hasObjects || GetPersistentManager().IsBuiltinResourceFile(file.name))
            return std::string();
        if (settings.formatVersion < 7)
            return FormatString("format %u carries no engine version", settings.formatVersion);
        const std::string& engine = settings.engineVersion;
        const size_t newline = engine.find('\n');
        const bool accepted = newline != std::string::npos ? engine.compare(newline + 1, std::string::npos, "1") == 0
                                                           : engine == kSerializedFileEngineVersion;
        if (!accepted)
            return FormatString("its engine version '%s' is not accepted", engine.c_str());
        return std::string();
    }

    bool ParseFileOptions(const std::vector<std::string>& t, FileDescription& file, std::string& error)
    {
        int64_t value = 0;
        for (size_t i = 2; i < t.size(); ++i)
        {
            const std::string& option = t[i];
            const bool hasValue = i + 1 < t.size();
            if (option == "bigendian")
            {
                error = "bigendian is refused: the engine reads object data in little-endian order only";
                return false;
            }
            else if (option == "longids")
                file.settings.longPathIDs = true;
            else if (option == "version" && hasValue && ParseInteger(t[i + 1], 0, kLatestSerializedFileVersion, value) && value != 1)
            {
                file.settings.formatVersion = static_cast<uint32_t>(value);
                ++i;
            }
            else if (option == "platform" && hasValue && ParseInteger(t[i + 1], INT32_MIN, INT32_MAX, value))
            {
                file.settings.targetPlatform = static_cast<int32_t>(value);
                ++i;
            }
            else if (option == "engine" && hasValue)
                file.settings.engineVersion = t[++i];
            else if (option == "user" && hasValue)
                file.settings.userText = t[++i];
            else
            {
                error = FormatString("bad file option '%s'", option.c_str());
                return false;
            }
        }
        if (file.settings.longPathIDs && file.settings.formatVersion < 7)
        {
            error = "longids needs format 7 or later";
            return false;
        }
        return true;
    }

    bool Parse(const std::string& description, std::vector<FileDescription>& files, std::string& error)
    {
        std::vector<std::string> t;
        size_t lineStart = 0;
        int lineNumber = 0;
        while (lineStart <= description.size())
        {
            size_t lineEnd = description.find('\n', lineStart);
            if (lineEnd == std::string::npos)
                lineEnd = description.size();
            const std::string line = description.substr(lineStart, lineEnd - lineStart);
            lineStart = lineEnd + 1;
            ++lineNumber;

            std::string problem;
            if (!Tokenize(line, t, problem))
            {
                error = FormatString("line %d: %s", lineNumber, problem.c_str());
                return false;
            }
            if (t.empty())
                continue;

            int64_t value = 0;
            if (!IsStatement(t[0]))
                problem = FormatString("unknown statement '%s'", t[0].c_str());
            else if (t[0] == "file")
            {
                if (t.size() < 2 || t[1].empty())
                    problem = "file needs a name";
                else if (!IsNameInsideOutputFolder(t[1]))
                    problem = FormatString("file name '%s' leads outside the output folder (absolute, or with \"..\")", t[1].c_str());
                else
                {
                    // The persistent manager and case-insensitive file systems take such names for one file.
                    for (const FileDescription& other : files)
                    {
                        if (ToLowerASCII(other.name) == ToLowerASCII(t[1]))
                            problem = other.name == t[1] ? FormatString("file '%s' is described twice", t[1].c_str())
                                                         : FormatString("file '%s' differs from '%s' only in case", t[1].c_str(), other.name.c_str());
                    }
                    FileDescription file;
                    file.line = lineNumber;
                    file.name = t[1];
                    if (problem.empty() && ParseFileOptions(t, file, problem))
                        files.push_back(std::move(file));
                }
            }
            else if (files.empty())
                problem = "a file statement must come first";
            else if (t[0] == "object" || t[0] == "stripped")
            {
                const bool stripped = t[0] == "stripped";
                int classID = -1;
                if (t.size() != (stripped ? 2u : 3u) || !ParseInteger(t[1], INT32_MIN, INT32_MAX, value) || value == 0)
                    problem = stripped ? "usage: stripped PATHID (not 0)" : "usage: object PATHID CLASS (path ID not 0)";
                else if (!stripped)
                {
                    classID = ClassIDFromToken(t[2]);
                    const RTTI* rtti = classID >= 0 ? GetClassRTTI(classID) : nullptr;
                    if (rtti == nullptr || rtti->factory == nullptr)
                        problem = FormatString("class '%s' is unknown or can not be produced", t[2].c_str());
                }
                if (problem.empty() && !files.back().pathIDs.insert(static_cast<int32_t>(value)).second)
                    problem = FormatString("path ID %d is used twice", static_cast<int>(value));
                if (problem.empty())
                    files.back().objects.push_back(ObjectDescription{lineNumber, static_cast<int32_t>(value), classID, stripped, {}, nullptr});
            }
            else if (files.back().objects.empty() || files.back().objects.back().stripped)
                problem = "field lines belong to an object";
            else
                EncodeField(t, files.back(), files.back().objects.back().bytes, problem);

            if (!problem.empty())
            {
                error = FormatString("line %d: %s", lineNumber, problem.c_str());
                return false;
            }
        }
        if (files.empty())
        {
            error = FormatString("line %d: the description holds no file statement", lineNumber);
            return false;
        }
        return true;
    }

    void DestroyDescribedObjects(std::vector<FileDescription>& files)
    {
        for (FileDescription& file : files)
        {
            for (ObjectDescription& object : file.objects)
            {
                // Written files are the truth from now on: the IDs are forgotten with the objects.
                if (object.object != nullptr)
                    DestroyObject(object.object);
                object.object = nullptr;
            }
        }
    }
}

bool WriteDataFolder(const std::string& description, const std::string& outputFolderGiven, std::string& error,
                     std::vector<std::string>* writtenFiles, std::vector<std::string>* warnings)
{
    std::vector<FileDescription> files;
    if (!Parse(description, files, error))
        return false;

    // Relative to the working directory, not to the engine's data folder.
    std::error_code failure;
    const std::string outputFolder = std::filesystem::absolute(outputFolderGiven.empty() ? "." : outputFolderGiven, failure).lexically_normal().string();
    if (failure || (!IsDirectoryCreated(outputFolder) && !CreateDirectoryWithParents(outputFolder)))
    {
        error = FormatString("could not create the output folder '%s'", outputFolderGiven.c_str());
        return false;
    }
    const std::filesystem::path realOutputFolder = std::filesystem::canonical(outputFolder, failure);
    if (failure)
    {
        error = FormatString("could not open the output folder '%s'", outputFolderGiven.c_str());
        return false;
    }
    for (const FileDescription& file : files)
    {
        const std::string refusal = EngineRefusal(file);
        if (!refusal.empty() && warnings != nullptr)
            warnings->push_back(FormatString("'%s' is written, but the engine will not read its objects: %s", file.name.c_str(), refusal.c_str()));
    }

    PersistentManager& manager = GetPersistentManager();
    bool ok = true;
    // Every object exists before any is filled, so references between them resolve.
    for (FileDescription& file : files)
    {
        for (ObjectDescription& object : file.objects)
        {
            if (object.stripped)
            {
                file.settings.strippedLocalIDs.push_back(object.pathID);
                continue;
            }
            const InstanceID id = manager.GetInstanceIDFromPathAndLocalID(file.name, object.pathID);
            if (FindObjectByInstanceID(id) != nullptr)
            {
                error = FormatString("line %d: object %d of '%s' is already in memory", object.line, object.pathID, file.name.c_str());
                ok = false;
                break;
            }
            object.object = ProduceObject(object.classID, id, kMemBaseObject, kCreateObjectDefault);
            object.object->SetIsPersistent(true);
        }
        if (!ok)
            break;
    }

    for (size_t f = 0; ok && f < files.size(); ++f)
    {
        for (ObjectDescription& object : files[f].objects)
        {
            if (object.object == nullptr)
                continue;
            DeserializeObjectFromBytes(*object.object, object.bytes, 0);
            // The class reads its own layout back: the described fields must be exactly that.
            std::vector<uint8_t> check;
            SerializeObjectToBytes(*object.object, check, 0);
            if (check.size() != object.bytes.size())
            {
                error = FormatString("line %d: the fields give %d bytes but class '%s' reads %d", object.line,
                                     static_cast<int>(object.bytes.size()), ClassIDToString(object.classID).c_str(), static_cast<int>(check.size()));
                ok = false;
                break;
            }
        }
    }

    for (size_t f = 0; ok && f < files.size(); ++f)
    {
        const FileDescription& file = files[f];
        const std::string realPath = AppendPathName(outputFolder, file.name);
        const std::string folder = GetParentPath(realPath);
        if (!folder.empty() && !IsDirectoryCreated(folder))
            CreateDirectoryWithParents(folder);
        // A link inside the output folder must not lead the file out of it either.
        const std::filesystem::path realFolder = std::filesystem::canonical(folder, failure);
        const std::filesystem::path inside = realFolder.lexically_relative(realOutputFolder);
        if (failure || inside.empty() || *inside.begin() == "..")
        {
            error = FormatString("line %d: '%s' leads outside the output folder", file.line, file.name.c_str());
            ok = false;
            break;
        }
        if (!manager.WriteFile(file.name, realPath, file.settings))
        {
            error = FormatString("could not write '%s'", realPath.c_str());
            ok = false;
            break;
        }
        if (writtenFiles != nullptr)
            writtenFiles->push_back(realPath);
        for (int kind = 0; kind < kResourceImageKindCount && ok; ++kind)
        {
            if (file.images[kind].empty())
                continue;
            const std::string imagePath = AppendPathExtension(realPath, GetResourceImageExtension(static_cast<ResourceImageKind>(kind)));
            if (!WriteBufferToFile(file.images[kind].data(), file.images[kind].size(), imagePath))
            {
                error = FormatString("could not write '%s'", imagePath.c_str());
                ok = false;
            }
            else if (writtenFiles != nullptr)
                writtenFiles->push_back(imagePath);
        }
    }

    DestroyDescribedObjects(files);
    return ok;
}

bool InitializeDataWriterEngine()
{
    EngineOptions options;
    options.registerStandInClasses = &RegisterSampleClassCallbacks;
    return InitializeEngine(options);
}
