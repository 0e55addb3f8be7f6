#include <QApplication>

#include <gtest/gtest.h>

// Widgets need one QApplication for the whole run; listing the tests needs
// none, so test discovery works without a display.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
