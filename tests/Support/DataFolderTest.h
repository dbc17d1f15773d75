// Test support: a fixture whose tests read files from a scratch data folder (the base
// directory while the test runs), written by the data writer; objects loaded from files
// are unloaded afterwards.
#pragma once

#include <string>
#include <gtest/gtest.h>
#include "Runtime/Core/Files/FileUtilities.h"
#include "tests/Runtime/Serialization/SerializedFile/SerializedFileTestSupport.h"
#include "tests/Support/PersistentFiles.h"
#include "tools/DataWriter/DataWriter.h"

class DataFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = sftest::MakeScratchFolder();
        SetBaseDirectory(m_Folder);
    }

    void TearDown() override
    {
        UnloadFileObjects();
        ClearBaseDirectory();
        sftest::RemoveScratchFolder(m_Folder);
    }

    // Writes the described files into the folder.
    void Write(const std::string& description)
    {
        std::string error;
        ASSERT_TRUE(WriteDataFolder(description, m_Folder, error)) << error;
    }

    std::string m_Folder;
};
