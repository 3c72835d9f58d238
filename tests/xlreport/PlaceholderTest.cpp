#include <gtest/gtest.h>
// placeholder until the folder has its tests
