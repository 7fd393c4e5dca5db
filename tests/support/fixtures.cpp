/*
 * Puts a script console, a trace port bus and the default configuration in force for one test,
 * compares text with golden files and gives tests a temporary current directory. SetUp installs
 * the backends before it applies the configuration, and TearDown uninstalls them while they still
 * exist as fixture members. expect_golden either rewrites its file or checks against it, not both
 * in one call.
 */
#include "tests/support/fixtures.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "board/board_config.h"
#include "board/registers.h"
#include "board/port_bus.h"

namespace jex::testing {

void use_default_config() {
    const char* lines[4] = {nullptr, nullptr, nullptr, nullptr};
    apply_config_lines(lines);
}

void expect_golden(const std::string& actual, const std::string& relative_path) {
    std::filesystem::path path = std::filesystem::path(JEX_SOURCE_DIR) / relative_path;
    const char* update = std::getenv("JEX_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    // ASSERT_TRUE returns from this function alone, so the calling test goes on after a missing
    // file.
    ASSERT_TRUE(in) << "no golden file " << path;
    std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(actual, expected) << "golden " << relative_path;
}

void ConsoleTest::SetUp() {
    screen::install_console(&console);
    ports::install_bus(&bus);
    use_default_config();
    ControlByte = 0;
    StrobeByte = 0;
    set_trigger_duration_source(nullptr);
}

void ConsoleTest::TearDown() {
    ports::install_bus(nullptr);
    screen::install_console(nullptr);
}

ScratchDir::ScratchDir() {
    previous_ = std::filesystem::current_path();
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("jexlogic-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
}

ScratchDir::~ScratchDir() {
    // The error_code forms report failure without throwing out of the destructor. The current
    // directory goes back first, so the process is not left in a removed one.
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(dir_, ec);
}

void ScratchDir::write_file(const std::string& name, const std::string& contents) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << contents;
}

} // namespace jex::testing
