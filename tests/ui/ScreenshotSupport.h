// Helpers of the screenshot tests: a window is drawn on a real X server (Xvfb through xvfb-run) by a child
// process of the test program, its layout checked, and its picture saved under build/artifacts/.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStringList>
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

// Keys of the texts a picture carries about its window: its size and the places of its readable controls.
inline constexpr const char* kPictureWindowSize = "window-size";
inline constexpr const char* kPictureControls = "controls";

// Saves the window as the X server shows it, as a PNG that also carries the window's size and the place of each
// readable control ("x,y,width,height;..."), so that the picture can be checked against the window outside.
inline void SaveWindowPicture(QWidget& window, const std::filesystem::path& png)
{
    QImage shot = window.screen()->grabWindow(window.winId()).toImage();
    shot.setText(kPictureWindowSize, QStringLiteral("%1x%2").arg(window.width()).arg(window.height()));
    QStringList places;
    for (QWidget* control : ReadableControls(window)) {
        const QPoint at = control->mapTo(&window, QPoint(0, 0));
        places << QStringLiteral("%1,%2,%3,%4").arg(at.x()).arg(at.y()).arg(control->width()).arg(control->height());
    }
    shot.setText(kPictureControls, places.join(';'));
    std::filesystem::create_directories(png.parent_path());
    ASSERT_TRUE(shot.save(QString::fromStdString(png.string()), "PNG")) << png;
}

// How many colours the picture shows inside the rectangle.
inline std::size_t ColoursIn(const QImage& image, const QRect& area)
{
    std::set<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

// The picture saved by SaveWindowPicture shows the whole window, at least the given size, and something drawn
// where each readable control lies: a control that draws nothing (a text missing, or drawn in its background's
// colour, or the window grabbed before it was painted) leaves one flat colour there.
inline void ExpectPicture(const std::filesystem::path& png, int minimumWidth, int minimumHeight)
{
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(png.string()))) << png;
    EXPECT_GE(image.width(), minimumWidth) << png;
    EXPECT_GE(image.height(), minimumHeight) << png;
    EXPECT_EQ(image.text(kPictureWindowSize).toStdString(),
              QStringLiteral("%1x%2").arg(image.width()).arg(image.height()).toStdString())
        << png << ": the picture is not of the whole window";
    const QStringList places = image.text(kPictureControls).split(';', Qt::SkipEmptyParts);
    EXPECT_FALSE(places.isEmpty()) << png << ": no readable control recorded";
    for (const QString& place : places) {
        const QStringList numbers = place.split(',');
        ASSERT_EQ(numbers.size(), 4) << png << ": " << place.toStdString();
        const QRect area(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());
        ASSERT_TRUE(image.rect().contains(area)) << png << ": control at " << place.toStdString();
        EXPECT_GT(ColoursIn(image, area), 1u)
            << png << ": nothing drawn where a control lies, at " << place.toStdString();
    }
}
