#pragma once
// Fixtures shared by the tests: a script console and a trace bus installed for one test, the
// default port map in force, and a scratch directory as the current directory.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/ports/trace_bus.h"
#include "platform/screen/script_backend.h"

namespace jex::testing {

// Installs a ScriptBackend as the console and a TraceBus as the port bus; sets the default
// configuration (ports 0x390..0x393, 40 MHz, 16 channels) without reading a file.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    screen::ScriptBackend console;
    ports::TraceBus bus;
};

// Runs each test in a fresh empty directory (removed afterwards).
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return dir_; }
    void write_file(const std::string& name, const std::string& contents) const;

private:
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

// Compares a screen with a golden text file (path relative to the source tree). With
// JEX_UPDATE_GOLDEN=1 in the environment the file is written instead.
void expect_golden(const std::string& actual, const std::string& relative_path);

// Sets board_config to the defaults and derives board_ports, as a config file of defaults would.
void use_default_config();

} // namespace jex::testing
