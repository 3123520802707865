// Small helpers shared by the test suites.
#pragma once

#include "MacTypes.h"

#include <cctype>
#include <filesystem>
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

// A fresh, empty folder for the running test, unique per test so parallel test processes never share one.
inline std::filesystem::path testFolder()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "bv-tests" / name;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    return dir;
}
