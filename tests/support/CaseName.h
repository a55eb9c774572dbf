#pragma once

#include <gtest/gtest.h>

#include <string>

// The name of a row of a TEST_P table: its `name` member, so each row is reported
// under its own name and can be run alone (--gtest_filter=Suite/Test.name).
struct CaseName
{
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &info) const
    {
        return std::string(info.param.name);
    }
};

inline constexpr CaseName caseName;
