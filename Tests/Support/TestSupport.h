// Small helpers shared by the test suites.
#pragma once

#include "MacTypes.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

// Bytes from hex text such as "01 02 ff"; spaces are ignored.
inline Bytes hex(std::string_view text)
{
    Bytes out;
    int nibbles = 0;
    unsigned value = 0;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        unsigned digit = std::isdigit(static_cast<unsigned char>(c)) ? unsigned(c - '0') : unsigned(std::tolower(c) - 'a' + 10);
        value = value * 16 + digit;
        if (++nibbles == 2) {
            out.push_back(static_cast<std::uint8_t>(value));
            nibbles = 0;
            value = 0;
        }
    }
    return out;
}

// A fresh, empty folder for the running test, unique per test so parallel test processes never share one,
// and per build, so two checkouts testing on one machine at once never share one either.
inline std::filesystem::path testFolder()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    char build[17];
    std::snprintf(build, sizeof build, "%016zx", std::hash<std::string>{}(BV_BINARY_DIR));
    std::filesystem::path dir = std::filesystem::temp_directory_path() / (std::string("bv-tests-") + build) / name;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    return dir;
}

// In a forked child of a test: whatever it finds counts nowhere (the parent's checks are what count), so
// it prints no failures either.
inline void silenceTestChild()
{
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_result_printer());
}
