/*
 * Runs the registered GoogleTest cases under one application object.
 */
#include "common/gui/HxApplication.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Stays alive until the tests finish.
    THxApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
