#include <gtest/gtest.h>
TEST(QueryPlaceholder, Builds) {}
