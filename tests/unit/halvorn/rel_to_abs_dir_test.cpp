#include <gtest/gtest.h>

#include "service_functions.h"

namespace {

struct Row {
    const char* base;
    const char* folder;
    const char* result;
};

const Row rows[] = {
    // A drive, a leading "/", a plain relative folder and an empty one come back with "/" only.
    {"C:\\Moorvale", "C:\\Moorvale\\www", "C:/Moorvale/www"},
    {"C:/Moorvale", "C:www", "C:www"},
    {"C:/Moorvale", "/www", "/www"},
    {"C:/Moorvale", "www", "www"},
    {"C:/Moorvale", ".", "."},
    {"C:/Moorvale", "", ""},
    {"C:/Moorvale", "D:\\web", "D:/web"},
    // "./" is joined to the base.
    {"C:\\Moorvale", "./www", "C:/Moorvale/www"},
    {"C:\\Moorvale", ".\\www", "C:/Moorvale/www"},
    {"C:/Moorvale", "./", "C:/Moorvale/"},
    {"C:/Moorvale", "./../x", "C:/Moorvale/../x"},
    // Each leading "../" gives up one component of the base.
    {"C:/Moorvale/home", "../www", "C:/Moorvale/www"},
    {"C:/Moorvale/home", "..\\www", "C:/Moorvale/www"},
    {"C:/Moorvale", "../www", "C:/www"},
    {"C:/Moorvale/home", "../../www", "C:/www"},
    {"C:/Program Files/Moorvale", "../www", "C:/Program Files/www"},
    {"C:/Moorvale/", "../www", "C:/Moorvale/www"},
    {"C:\\Moorvale\\home", "../ssl/../www", "C:/Moorvale/ssl/../www"},
    // One component left ends the walk; the steps the folder still holds stay.
    {"C:/Moorvale", "../../www", "C:/../www"},
    {"C:/a/b", "..", "C:/.."},
    {"C:", "../www", "www"},
    // Outside the contract (no component left for a step): the walk ends there and the folder
    // keeps its remaining steps.
    {"", "../www", "../www"},
    {"", "..", ".."},
    {"C:", "../../www", "../www"},
    {"C:", "..", ".."},
};

class RelToAbsDirTest : public ::testing::TestWithParam<Row> {};

TEST_P(RelToAbsDirTest, ResolvesAgainstTheBase)
{
    const Row& row = GetParam();
    EXPECT_EQ(service_functions::RelToAbsDir(row.base, row.folder), row.result)
        << "base [" << row.base << "] folder [" << row.folder << "]";
}

INSTANTIATE_TEST_SUITE_P(Rows, RelToAbsDirTest, ::testing::ValuesIn(rows));

}  // namespace
