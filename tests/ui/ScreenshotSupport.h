// Helpers of the screenshot tests: a window is drawn on a real X server (Xvfb through xvfb-run) by a child
// process of the test program, its layout checked, and its picture saved under build/artifacts/.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

// The folder the pictures go to: TARN_SCREENSHOT_DIR, else <build>/artifacts (the test program lives in
// <build>/tests/).
inline std::filesystem::path ScreenshotFolder()
{
    if (const char* folder = std::getenv("TARN_SCREENSHOT_DIR"))
        return folder;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "artifacts";
}

inline std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the (disabled) test of this program named by filter on a fresh X server; true when it passed.
inline bool RunOnXvfb(const std::string& filter, const std::filesystem::path& folder)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "xvfb-run -a -s '-screen 0 1280x1024x24' env TARN_UI_ON_DISPLAY=1 QT_QPA_PLATFORM=xcb "
                                "TARN_SCREENSHOT_DIR=" +
                                ShellQuoted(folder.string()) + " " + ShellQuoted(self) +
                                " --gtest_also_run_disabled_tests --gtest_filter=" + filter;
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << command;
    return status == 0;
}

// The controls whose texts and places a person reads.
inline std::vector<QWidget*> ReadableControls(QWidget& window)
{
    std::vector<QWidget*> controls;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->isVisible() && (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
                                    qobject_cast<QLineEdit*>(widget) || qobject_cast<QGroupBox*>(widget) ||
                                    qobject_cast<QTableWidget*>(widget) || qobject_cast<QComboBox*>(widget))) {
            // A combo box's own edit is part of the combo box.
            if (!qobject_cast<QComboBox*>(widget->parentWidget()))
                controls.push_back(widget);
        }
    }
    return controls;
}

// No text is cut off (a label that wraps has the height of all its lines), no two controls overlap (a
// control inside another, such as a group box's, excepted) and every control lies inside the window.
inline void ExpectReadableLayout(QWidget& window)
{
    const std::vector<QWidget*> controls = ReadableControls(window);
    for (QWidget* control : controls) {
        auto* label = qobject_cast<QLabel*>(control);
        if (label && label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->objectName().toStdString();
        } else if (label || qobject_cast<QAbstractButton*>(control)) {
            EXPECT_GE(control->width(), control->sizeHint().width())
                << control->metaObject()->className() << " " << control->objectName().toStdString();
        }
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            const QRect ra(a->mapTo(&window, QPoint(0, 0)), a->size());
            const QRect rb(b->mapTo(&window, QPoint(0, 0)), b->size());
            EXPECT_FALSE(ra.intersects(rb)) << a->objectName().toStdString() << "/" << b->objectName().toStdString();
        }
        EXPECT_TRUE(window.rect().contains(QRect(controls[i]->mapTo(&window, QPoint(0, 0)), controls[i]->size())))
            << controls[i]->objectName().toStdString();
    }
}

// The picture was saved, has at least the given size and is not one flat colour.
inline void ExpectPicture(const std::filesystem::path& png, int minimumWidth, int minimumHeight)
{
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(png.string()))) << png;
    EXPECT_GE(image.width(), minimumWidth) << png;
    EXPECT_GE(image.height(), minimumHeight) << png;
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 8u) << png << ": the picture is blank";
}
