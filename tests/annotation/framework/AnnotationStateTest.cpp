/*
 * Drives single annotations through creation, hovering, dragging and copying, and checks the
 * state, hit code, points, colour and cursor that result. FakeImage stands between screen and
 * image coordinates: its zoom can be changed and its conversions can be made to fail. The hit code
 * links the steps: HitTest yields it, BeginDrag receives it, and it then decides which points a
 * drag moves and which cursor appears. Colours and the custom cursor come from display settings
 * shared by all annotations, so tests that change them first create a ScopedDisplaySettings.
 */
#include "annotation/framework/DisplaySettings.h"
#include "annotation/support/FakeImage.h"
#include "annotation/support/ScopedDisplaySettings.h"
#include "annotation/support/TestAnnotations.h"

#include <gtest/gtest.h>

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

TEST(AnnotationState, NewAnnotationIsBeingCreated)
{
    FakeImage image;
    TestAnnotation a;
    a.AddPoint({10, 10});
    EXPECT_EQ(a.GetState(), CTarnAnnotation::kStateCreating);
    EXPECT_EQ(a.GetId(), "INVALID");
    EXPECT_FALSE(a.IsSavable());
    // During creation the answer is -1 even with the pointer exactly on a point; 0 is the answer
    // of a finished annotation that was missed.
    EXPECT_EQ(a.HitTest(image, {10, 10}), -1);
    EXPECT_EQ(a.GetTextMode(), -1);
    EXPECT_EQ(a.GetAliasTypeName(), "TA_ANNO_LINE");
}

TEST(AnnotationState, HandleHitNeedsADistanceBelowFivePixels)
{
    // Integer screen points: 4.47 (4, 2) is the largest distance below 5; (4, 3) and (5, 0) are exactly 5.
    FakeImage image;
    // A handle's code is 100 plus its point index. (196, 98) lies 4 and 2 pixels from the second
    // point, about 4.47 away, and gives 101. (150, 100) lies on the line between the points and
    // still gives 0, because only the handles count here.
    auto a = IdleTestAnnotation({{100, 100}, {200, 100}});
    struct Case {
        POINT pointer;
        int code;
    } cases[] = {
        {{100, 100}, 100}, {{104, 102}, 100}, {{97, 97}, 100}, {{104, 103}, 0}, {{105, 100}, 0},
        {{100, 95}, 0},    {{196, 98}, 101},  {{200, 105}, 0}, {{150, 100}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a->HitTest(image, c.pointer), c.code) << c.pointer.x << "," << c.pointer.y;
    }
}

TEST(AnnotationState, LowerIndexWinsAndFailedConversionHitsNothing)
{
    FakeImage image;
    auto a = IdleTestAnnotation({{100, 100}, {103, 100}});
    // The pointer is 2 pixels from point 0 and 1 pixel from point 1. The first point within reach
    // is taken, not the nearest one.
    EXPECT_EQ(a->HitTest(image, {102, 100}), 100);
    image.fail.imageToScreen = true;
    // The pointer sits exactly on the point, yet without a screen position for the handle the
    // result is a plain miss.
    EXPECT_EQ(a->HitTest(image, {100, 100}), 0);
}

TEST(AnnotationState, HitTestWorksInScreenCoordinates)
{
    FakeImage image;
    // At zoom 2 the image point (10, 10) appears at screen (20, 20). A pointer at (10, 10) is then
    // about 14 pixels away and misses, which it would not do if image coordinates were compared.
    image.SetZoom(2.0, 2.0);
    auto a = IdleTestAnnotation({{10, 10}});
    EXPECT_EQ(a->HitTest(image, {20, 20}), 100);
    EXPECT_EQ(a->HitTest(image, {10, 10}), 0);
}

TEST(AnnotationState, BodyDragMovesEveryPointAndHandleDragMovesOne)
{
    FakeImage image;
    auto a = IdleTestAnnotation({{10, 20}, {110, 20}});
    // Code 1 drags the whole annotation. From (50, 50) to (53, 48) the pointer moves by (3, -2),
    // so (10, 20) becomes (13, 18) and (110, 20) becomes (113, 18). The last drag point advances
    // with each move, so the next step is measured from there and not from the start.
    a->BeginDrag(image, {50, 50}, 1);
    EXPECT_EQ(a->GetState(), CTarnAnnotation::kStateDragging);
    EXPECT_EQ(a->GetLastDragPoint(), (POINT{50, 50}));
    EXPECT_TRUE(a->OnMouseDrag(image, {53, 48}));
    EXPECT_EQ(a->GetPoints(), (std::vector<POINT>{{13, 18}, {113, 18}}));
    EXPECT_EQ(a->GetLastDragPoint(), (POINT{53, 48}));
    a->EndDrag(true);
    EXPECT_EQ(a->GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_EQ(a->GetDragHitCode(), 0);
    EXPECT_EQ(a->GetLastDragPoint(), (POINT{0, 0}));

    // Code 101 addresses point 1 alone, so point 0 keeps its place.
    a->BeginDrag(image, {113, 18}, 101);
    EXPECT_TRUE(a->OnMouseDrag(image, {120, 40}));
    EXPECT_EQ(a->GetPoints(), (std::vector<POINT>{{13, 18}, {120, 40}}));
}

TEST(AnnotationState, DragWithAFailingConversionChangesNothing)
{
    FakeImage image;
    auto a = IdleTestAnnotation({{10, 20}});
    a->BeginDrag(image, {10, 20}, 1);
    image.fail.screenToImage = true;
    EXPECT_FALSE(a->OnMouseDrag(image, {30, 30}));
    EXPECT_EQ(a->GetPoints(), (std::vector<POINT>{{10, 20}}));
    // With no image position available, nothing is appended, and SetScreenPoints keeps the old
    // list instead of leaving it empty.
    a->AddScreenPoint(image, 5, 5);
    a->SetScreenPoints(image, {{1, 1}});
    EXPECT_EQ(a->GetPoints(), (std::vector<POINT>{{10, 20}}));
}

// OnMouseMove returns true when the pointer enters the annotation and also when it leaves, because
// both change the state; a move that stays outside returns false.
TEST(AnnotationState, ClickAndHoverFollowTheStateMachine)
{
    FakeImage image;
    auto a = IdleTestAnnotation({{100, 100}});
    EXPECT_FALSE(a->OnMouseMove(image, {300, 300}));
    EXPECT_EQ(a->GetState(), CTarnAnnotation::kStateIdle);
    EXPECT_TRUE(a->OnMouseMove(image, {101, 101}));
    EXPECT_EQ(a->GetState(), CTarnAnnotation::kStateHover);
    EXPECT_EQ(a->GetHoverHitCode(), 100);
    EXPECT_EQ(a->GetCursor(CursorId::Default), CursorId::SystemCross);
    EXPECT_TRUE(a->OnMouseMove(image, {300, 300}));
    EXPECT_EQ(a->GetState(), CTarnAnnotation::kStateIdle);

    EXPECT_FALSE(a->OnLButtonDown(image, {300, 300}));
    EXPECT_TRUE(a->OnLButtonDown(image, {100, 100}));
    EXPECT_EQ(a->GetState(), CTarnAnnotation::kStateDragging);
    // A press that misses ends the running drag and returns to idle, although its return value is
    // false.
    EXPECT_FALSE(a->OnLButtonDown(image, {300, 300}));
    EXPECT_EQ(a->GetState(), CTarnAnnotation::kStateIdle);

    // While dragging, a move answers whether the pointer is still on the annotation.
    EXPECT_TRUE(a->OnLButtonDown(image, {100, 100}));
    EXPECT_FALSE(a->OnMouseMove(image, {300, 300}));
    EXPECT_EQ(a->GetState(), CTarnAnnotation::kStateDragging);
    EXPECT_TRUE(a->OnMouseMove(image, {100, 100}));
}

// For a passive annotation kStatePassive takes the place of kStateIdle: asking for idle, leaving
// hover and ending a drag all lead there.
TEST(AnnotationState, PassiveAnnotationRestsInFive)
{
    FakeImage image;
    PassiveTestAnnotation a;
    a.AddPoint({100, 100});
    a.SetState(CTarnAnnotation::kStateIdle);
    EXPECT_EQ(a.GetState(), CTarnAnnotation::kStatePassive);
    a.SetState(CTarnAnnotation::kStateHover);
    EXPECT_TRUE(a.OnMouseMove(image, {300, 300}));
    EXPECT_EQ(a.GetState(), CTarnAnnotation::kStatePassive);
    a.BeginDrag(image, {100, 100}, 100);
    a.EndDrag(true);
    EXPECT_EQ(a.GetState(), CTarnAnnotation::kStatePassive);
}

TEST(AnnotationState, SetPointAndMovePointStayWithinThePoints)
{
    auto a = IdleTestAnnotation({{1, 1}, {2, 2}});
    // An index equal to the number of points appends; one further on, such as 4 with three points,
    // is ignored because it would leave a gap.
    a->SetPoint(2, {3, 3});
    EXPECT_EQ(a->GetPoints(), (std::vector<POINT>{{1, 1}, {2, 2}, {3, 3}}));
    a->SetPoint(4, {9, 9});
    EXPECT_EQ(a->GetPoints().size(), 3u);
    a->SetPoint(1, {5, 5});
    EXPECT_EQ(a->GetPoints()[1], (POINT{5, 5}));
    a->MovePoint(0, 2, -1);
    // With three points the last valid index is 2, so this move changes nothing.
    a->MovePoint(3, 100, 100);
    EXPECT_EQ(a->GetPoints(), (std::vector<POINT>{{3, 0}, {5, 5}, {3, 3}}));
}

TEST(AnnotationState, CopyKeepsEveryField)
{
    TestAnnotation source;
    source.SetColorSet(3);
    source.SetTextMode(1);
    source.SetSelected(true);
    source.AddPoint({4, 5});
    TestAnnotation copy(source);
    EXPECT_EQ(copy.GetColorSet(), 3);
    EXPECT_EQ(copy.GetTextMode(), 1);
    EXPECT_TRUE(copy.IsSelected());
    EXPECT_EQ(copy.GetPoints(), source.GetPoints());
    EXPECT_EQ(copy.GetState(), CTarnAnnotation::kStateCreating);

    const AliasedTestAnnotation aliased("TA_ANNO_ZLINE", "TA_ANNO_ANGLE");
    const AliasedTestAnnotation aliasedCopy(aliased);
    EXPECT_EQ(aliasedCopy.GetType(), "TA_ANNO_ZLINE");
    EXPECT_EQ(aliasedCopy.GetAliasTypeName(), "TA_ANNO_ANGLE");
}

// Reads the shared display settings as they stand, so it fails if another test leaves its own
// colours behind.
TEST(AnnotationState, DefaultColourIsOpaqueWhiteInEveryState)
{
    for (int state : {0, 1, 3, 4, 5}) {
        TestAnnotation a;
        a.SetColorSet(state);
        a.SetState(state);
        EXPECT_EQ(a.GetColor(false), 0xFFFFFFFFu);
        EXPECT_EQ(a.GetColor(true), 0xFFFFFFFFu);
    }
}

TEST(AnnotationState, ColourSetsHoverAndInversion)
{
    ScopedDisplaySettings restore;
    AnnotationDisplaySettings& s = DisplaySettings();
    // One colour set with a normal and an alternate colour. The alternate has alpha 0x80, yet
    // GetColor returns it with 0xFF: the result is opaque whatever the table holds.
    s.colorSets = {{0xFF112233u, 0x80445566u}};
    s.hoverColor = 0xFF00FF00u;
    s.otherStateColor = 0xFF0000FFu;

    TestAnnotation a;
    a.SetState(CTarnAnnotation::kStateIdle);
    EXPECT_EQ(a.GetColor(false), 0xFF112233u);
    a.SetAlternateColor(true);
    EXPECT_EQ(a.GetColor(false), 0xFF445566u);
    // Inversion takes each colour channel from 0xFF and leaves alpha alone: 0x44, 0x55, 0x66
    // become 0xBB, 0xAA, 0x99.
    s.invert = true;
    EXPECT_EQ(a.GetColor(false), 0xFFBBAA99u);
    s.invert = false;
    a.SetAlternateColor(false);

    a.SetState(CTarnAnnotation::kStateHover);
    EXPECT_EQ(a.GetColor(false), 0xFF00FF00u);
    // Passing true bypasses the hover colour and gives the one from the colour set.
    EXPECT_EQ(a.GetColor(true), 0xFF112233u);
    a.SetState(CTarnAnnotation::kStateDragging);
    EXPECT_EQ(a.GetColor(false), 0xFF0000FFu);

    // An index outside the table counts as 0.
    a.SetState(CTarnAnnotation::kStateIdle);
    for (int index : {1, 7, -1}) {
        a.SetColorSet(index);
        EXPECT_EQ(a.GetColor(false), 0xFF112233u) << index;
    }
}

} // namespace

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

// Coordinates saturate instead of overflowing, which for a signed int would be undefined
// behaviour. 2147483600 + 100 stops at 2147483647, and the y value stops at the lower limit in the
// same way. That limit is written as -2147483647 - 1 because 2147483648 does not fit an int before
// the minus is applied.
TEST(AnnotationState, MovesNearTheIntLimitsStopAtThem)
{
    FakeImage image;
    auto a = IdleTestAnnotation({{2147483600, -2147483600}, {0, 0}});
    a->Offset(100, -100);
    EXPECT_EQ(a->GetPoints()[0], (POINT{2147483647, -2147483647 - 1}));
    EXPECT_EQ(a->GetPoints()[1], (POINT{100, -100}));
    a->MovePoint(1, 2147483647, 0);
    EXPECT_EQ(a->GetPoints()[1].x, 2147483647);
}

} // namespace

namespace {

using namespace mervok::tarn::annotation;
using namespace mervok::tarn::annotation::testing;

TEST(AnnotationState, CursorFollowsStateAndHitCode)
{
    FakeImage image;
    TestAnnotation creating;
    EXPECT_EQ(creating.GetCursor(CursorId::Default), CursorId::Default);

    auto a = IdleTestAnnotation({{10, 10}});
    EXPECT_EQ(a->GetCursor(CursorId::Default), CursorId::Default);
    // BeginDrag takes the hit code from its caller and does not test the position. A code below
    // 100, such as 7, gives the move cursor, and a handle code gives the cross.
    a->BeginDrag(image, {50, 50}, 7);
    EXPECT_EQ(a->GetCursor(CursorId::Default), CursorId::Move);
    a->BeginDrag(image, {10, 10}, 100);
    EXPECT_EQ(a->GetCursor(CursorId::Default), CursorId::SystemCross);
    a->SetState(CTarnAnnotation::kStateHover);
    // EndDrag(false) leaves the hover state set just before in place, where EndDrag(true) in the
    // drag test returned to idle.
    a->EndDrag(false);
    EXPECT_EQ(a->GetState(), CTarnAnnotation::kStateHover);
    EXPECT_EQ(a->GetCursor(CursorId::Default), CursorId::Idle);

    ScopedDisplaySettings restore;
    DisplaySettings().customCursor = true;
    // The custom cursor replaces the caller's default during creation too, not only the cross on a
    // handle.
    EXPECT_EQ(creating.GetCursor(CursorId::Default), CursorId::CustomCross);
    a->BeginDrag(image, {10, 10}, 100);
    EXPECT_EQ(a->GetCursor(CursorId::Default), CursorId::CustomCross);
}

} // namespace
