// SPDX-License-Identifier: GPL-2.0-or-later
// What the tool's tests share: brk2lnch-dat run as a child in a folder of
// the test's own, and names files built line by line.
#pragma once

#include "support/child_process.h"
#include "support/fixtures.h"

#include "data/launcher_data.h"
#include "state/state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

class ToolTest : public ::testing::Test {
protected:
    ChildRun tool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), BRK2LNCH_DAT);
        ChildOptions options;
        options.directory = dir_.path();
        return run_child(arguments, options);
    }
    std::string path(const std::string& name) { return dir_.file(name); }
    void write(const std::string& name, const std::string& bytes) { write_file(path(name), bytes); }
    std::set<std::string> files() {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path()))
            names.insert(entry.path().lexically_relative(dir_.path()).string());
        return names;
    }
    // Reads a data file in this process, as the launcher does at start-up.
    bool launcher_reads(const std::string& name) {
        std::memset(level_names, 0, sizeof level_names);
        std::FILE* file = std::fopen(path(name).c_str(), "rb");
        bool accepted = file != nullptr && read_launcher_data(file);
        if (file != nullptr) std::fclose(file);
        return accepted;
    }
    void TearDown() override {
        delete[] title_picture;
        title_picture = nullptr;
    }

    TempDir dir_;
};

// 31 "Level k" lines, LF ended, line `line` (from 1) replaced by `name`.
inline std::string names_with(int line, const std::string& name, int count = 31) {
    std::string text;
    for (int k = 1; k <= count; ++k) text += (k == line ? name : "Level " + std::to_string(k)) + "\n";
    return text;
}
