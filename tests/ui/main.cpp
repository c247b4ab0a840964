// The window tests run on Qt's offscreen platform, with no display, unless a test asks for a real one
// (TARN_UI_ON_DISPLAY=1 under xvfb-run, for the screenshot).
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const char* onDisplay = std::getenv("TARN_UI_ON_DISPLAY");
    if (!onDisplay || std::string(onDisplay) != "1")
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
