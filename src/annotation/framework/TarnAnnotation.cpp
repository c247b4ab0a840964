/*
 * Supplies the default behaviour of an annotation whose points are image pixels. Screen positions
 * are converted by the image and then handed to virtual setters, so derived classes can change how
 * points are stored. Mouse input drives a small state machine: HitTest yields a code, OnMouseMove
 * switches between rest and hover, OnLButtonDown starts a drag with BeginDrag, and OnMouseDrag
 * moves a handle or the body until EndDrag. The state and the two hit codes are shared by these
 * steps and also decide cursor and colour. Many other operations are neutral defaults for derived
 * classes to override.
 */
#include "annotation/framework/TarnAnnotation.h"

#include "annotation/framework/DisplaySettings.h"
#include "annotation/framework/NumberText.h"
#include "annotation/framework/TarnImage.h"
#include "annotation/geometry/GeometryFunctions.h"

namespace mervok::tarn::annotation {

const std::string& InvalidAnnotationId()
{
    static const std::string id = "INVALID";
    return id;
}

CTarnAnnotation::CTarnAnnotation(std::string typeName)
    : m_id(InvalidAnnotationId()),
      m_type(std::move(typeName)),
      m_colorSet(DisplaySettings().defaultColorSet)
{
    // Reserves room only; the list is still empty.
    m_points.reserve(3);
}

// The list is written by hand: a field added to the class must be added here too, or copies
// silently get its default value.
CTarnAnnotation::CTarnAnnotation(const CTarnAnnotation& source)
    : std::enable_shared_from_this<CTarnAnnotation>(),
      m_owner(source.m_owner),
      m_id(source.m_id),
      m_type(source.m_type),
      m_points(source.m_points),
      m_colorSet(source.m_colorSet),
      m_state(source.m_state),
      m_dragHitCode(source.m_dragHitCode),
      m_hoverHitCode(source.m_hoverHitCode),
      m_lastDragPoint(source.m_lastDragPoint),
      m_alternateColor(source.m_alternateColor),
      m_selected(source.m_selected),
      m_linked(source.m_linked),
      m_aliasType(source.m_aliasType),
      m_textMode(source.m_textMode)
{}

CTarnAnnotation::~CTarnAnnotation()
{
    // The derived parts are already destroyed at this point, so an override of SetId could not
    // run; the qualified name makes that plain.
    CTarnAnnotation::SetId(InvalidAnnotationId());
}

void CTarnAnnotation::SetOwner(void* owner)
{
    m_owner = owner;
}
void* CTarnAnnotation::GetOwner() const
{
    return m_owner;
}
void CTarnAnnotation::SetTextMode(int mode)
{
    m_textMode = mode;
}
int CTarnAnnotation::GetTextMode() const
{
    return m_textMode;
}
void CTarnAnnotation::SaveState() {}
void CTarnAnnotation::RestoreState() {}
void CTarnAnnotation::BeginDrawPass() {}
void CTarnAnnotation::EndDrawPass() {}
bool CTarnAnnotation::IsOpenEnded() const
{
    return false;
}
void CTarnAnnotation::FinishCreation() {}
int CTarnAnnotation::GetDrawLayer() const
{
    return 0;
}

void CTarnAnnotation::AddScreenPoint(CTarnImage& image, int x, int y)
{
    POINT p{x, y};
    // ScreenToImage converts p in place. When it fails, the point is dropped without an error.
    if (image.ScreenToImage(p)) {
        AddPoint(p);
    }
}

void CTarnAnnotation::AddPoint(POINT point)
{
    m_points.push_back(point);
}

// The list is taken by value because it is converted in place; the caller's points stay in screen
// coordinates.
void CTarnAnnotation::SetScreenPoints(CTarnImage& image, std::vector<POINT> screenPoints)
{
    if (image.ScreenToImagePoints(screenPoints)) {
        SetPoints(screenPoints);
    }
}

void CTarnAnnotation::SetPoints(const std::vector<POINT>& points)
{
    m_points = points;
}

void CTarnAnnotation::SetScreenPoint(CTarnImage& image, std::size_t index, POINT screenPoint)
{
    if (image.ScreenToImage(screenPoint)) {
        SetPoint(index, screenPoint);
    }
}

void CTarnAnnotation::SetPoint(std::size_t index, POINT point)
{
    if (index < m_points.size()) {
        m_points[index] = point;
    } else if (index == m_points.size()) {
        m_points.push_back(point);
    }
}

void CTarnAnnotation::Offset(int dx, int dy)
{
    for (POINT& p : m_points) {
        // AddClamped instead of a plain sum, because signed overflow is undefined in C++ and drags
        // can push points far out.
        p.x = AddClamped(p.x, dx);
        p.y = AddClamped(p.y, dy);
    }
}

void CTarnAnnotation::MovePoint(std::size_t index, int dx, int dy)
{
    if (index < m_points.size()) {
        m_points[index].x = AddClamped(m_points[index].x, dx);
        m_points[index].y = AddClamped(m_points[index].y, dy);
    }
}

std::string CTarnAnnotation::GetName() const
{
    return {};
}
std::string CTarnAnnotation::GetDisplayText(CTarnImage&)
{
    return {};
}
bool CTarnAnnotation::IsAnalysisMember() const
{
    return false;
}
bool CTarnAnnotation::IsPassive() const
{
    return false;
}
bool CTarnAnnotation::IsFloatingLabel() const
{
    return false;
}
bool CTarnAnnotation::Is3D() const
{
    return false;
}

void CTarnAnnotation::EnterDragState(int hitCode)
{
    m_dragHitCode = hitCode;
    // Both codes are set alike so that GetCursor shows the same cursor whichever of them it reads.
    m_hoverHitCode = hitCode;
    m_state = kStateDragging;
}

void CTarnAnnotation::LeaveDragState(bool commit)
{
    // Without commit the state stays at dragging while the codes are cleared; DragHandleStep then
    // refuses to move anything until a new hit starts a drag.
    if (commit) {
        m_state = RestState();
    }
    m_dragHitCode = 0;
    m_hoverHitCode = 0;
}

void CTarnAnnotation::BeginDrag(CTarnImage& image, POINT screenPoint, int hitCode)
{
    EnterDragState(hitCode);
    if (image.ScreenToImage(screenPoint)) {
        // The start position in image pixels, from which the first OnMouseDrag measures its
        // movement.
        m_lastDragPoint = screenPoint;
    }
}

void CTarnAnnotation::EndDrag(bool commit)
{
    LeaveDragState(commit);
    m_lastDragPoint = POINT{};
}

bool CTarnAnnotation::ScreenPoints(CTarnImage& image, std::vector<POINT>& out) const
{
    // Works on a copy, so m_points stays in image pixels whatever the conversion does.
    out = m_points;
    if (!image.ImageToScreenPoints(out)) {
        out.clear();
        return false;
    }
    return true;
}

int CTarnAnnotation::HandleHit(const std::vector<POINT>& screenPoints, POINT screenPoint)
{
    for (std::size_t i = 0; i < screenPoints.size(); ++i) {
        // Strictly closer than 5 pixels: an offset of (3, 3), about 4.24, hits, while (3, 4),
        // exactly 5, misses. Where handles overlap, the lowest index wins.
        if (Distance(screenPoints[i], screenPoint) < kHandleHitDistance) {
            return kHitHandle + static_cast<int>(i);
        }
    }
    return 0;
}

// Finds handles only. A class whose body can be grabbed must override this and return a code from
// 1 to 99, otherwise the body branch of OnMouseDrag is not reached through a hit.
int CTarnAnnotation::HitTest(CTarnImage& image, POINT screenPoint)
{
    if (m_state == kStateCreating) {
        return -1;
    }
    std::vector<POINT> screen;
    if (!ScreenPoints(image, screen)) {
        return 0;
    }
    return HandleHit(screen, screenPoint);
}

CursorId CTarnAnnotation::GetCursor(CursorId defaultCursor) const
{
    const bool custom = DisplaySettings().customCursor;
    if (m_state == kStateCreating) {
        return custom ? CursorId::CustomCross : defaultCursor;
    }
    if (m_state == kStateDragging || m_state == kStateHover) {
        // The drag code takes precedence, and the hover code serves when no drag has set one.
        const int code = m_dragHitCode != 0 ? m_dragHitCode : m_hoverHitCode;
        if (code == 0) {
            return CursorId::Idle;
        }
        if (code < kHitHandle) {
            return CursorId::Move;
        }
        return custom ? CursorId::CustomCross : CursorId::SystemCross;
    }
    return defaultCursor;
}

void CTarnAnnotation::SetStatsDirty() {}
AnnotationPtr CTarnAnnotation::GetLinkedAnnotation() const
{
    return m_linked;
}
void CTarnAnnotation::ResetLinkedAnnotation()
{
    m_linked.reset();
}

bool CTarnAnnotation::OnLButtonDown(CTarnImage& image, POINT screenPoint)
{
    // Creating and passive annotations ignore the press here; a class that is built by clicking
    // has to handle that state in its own override.
    if (m_state == kStateIdle || m_state == kStateHover || m_state == kStateDragging) {
        const int code = HitTest(image, screenPoint);
        if (code != 0) {
            BeginDrag(image, screenPoint, code);
            return true;
        }
        if (m_state == kStateDragging) {
            // A press that misses while the state is still dragging, as after EndDrag(false),
            // commits the drag and so returns the annotation to rest.
            EndDrag(true);
        }
    }
    return false;
}

bool CTarnAnnotation::OnLButtonUp(CTarnImage&, POINT)
{
    return false;
}

bool CTarnAnnotation::OnLButtonDblClk(CTarnImage& image, POINT screenPoint)
{
    // While being created, a double click counts as another press, so an override of OnLButtonDown
    // receives it.
    return m_state == kStateCreating ? OnLButtonDown(image, screenPoint) : false;
}

bool CTarnAnnotation::OnRButtonDown(CTarnImage&, POINT)
{
    return false;
}
bool CTarnAnnotation::OnRButtonUp(CTarnImage&, POINT)
{
    return false;
}
bool CTarnAnnotation::OnRButtonDblClk(CTarnImage&, POINT)
{
    return false;
}
bool CTarnAnnotation::OnMButtonDown(CTarnImage&, POINT)
{
    return false;
}
bool CTarnAnnotation::OnKeyDown(CTarnImage&, KeyCode, int)
{
    return false;
}

// Refreshes the hover code in every state and clears the drag code, so after a plain move a handle
// can be dragged only once BeginDrag has run again.
bool CTarnAnnotation::OnMouseMove(CTarnImage& image, POINT screenPoint)
{
    m_hoverHitCode = HitTest(image, screenPoint);
    m_dragHitCode = 0;
    const bool hit = m_hoverHitCode != 0;
    switch (m_state) {
    case kStateIdle:
        if (hit) {
            m_state = kStateHover;
        }
        return hit;
    case kStateHover:
        if (!hit) {
            m_state = RestState();
        }
        // Also true on the move that leaves the annotation, so the caller learns of the change
        // from hover to rest.
        return true;
    case kStateDragging:
        return hit;
    default:
        return false;
    }
}

// The answer has three values: a contained false means nothing to do, a contained true means the
// handle was dealt with, and an empty optional leaves a body drag to the caller.
std::optional<bool> CTarnAnnotation::DragHandleStep(CTarnImage& image, POINT screenPoint)
{
    if (m_state != kStateDragging || m_dragHitCode <= 0) {
        return false;
    }
    if (m_dragHitCode >= kHitHandle) {
        // Code 102 moves point 2. The handle is placed at the pointer itself, not shifted by a
        // difference, so the last drag point is not needed. The virtual call lets the 3D base
        // store a patient point instead.
        SetScreenPoint(image, static_cast<std::size_t>(m_dragHitCode - kHitHandle), screenPoint);
        return true;
    }
    return std::nullopt;
}

bool CTarnAnnotation::OnMouseDrag(CTarnImage& image, POINT screenPoint)
{
    // Tests whether an answer exists, not what it is: a contained false also ends the method here.
    if (const std::optional<bool> done = DragHandleStep(image, screenPoint)) {
        return *done;
    }
    POINT p = screenPoint;
    if (!image.ScreenToImage(p)) {
        return false;
    }
    // The difference is taken in 64 bits because two int coordinates can lie further apart than an
    // int holds: 2,000,000,000 minus -2,000,000,000 is 4,000,000,000.
    Offset(ClampToInt(std::int64_t(p.x) - m_lastDragPoint.x), ClampToInt(std::int64_t(p.y) - m_lastDragPoint.y));
    // Advanced at each step so that movement is not counted twice: from x 100 to 103 and then 105,
    // the points move by 3 and then by 2.
    m_lastDragPoint = p;
    return true;
}

bool CTarnAnnotation::DragPointStep(CTarnImage& image, POINT screenPoint, std::size_t index, std::size_t count)
{
    POINT p = screenPoint;
    if (!image.ScreenToImage(p)) {
        return false;
    }
    // Indices past the end are harmless, since MovePoint ignores them.
    for (std::size_t i = index; i < index + count; ++i) {
        MovePoint(i, ClampToInt(std::int64_t(p.x) - m_lastDragPoint.x),
                  ClampToInt(std::int64_t(p.y) - m_lastDragPoint.y));
    }
    // Only after the loop: updating it inside would leave a zero movement for every point but the
    // first.
    m_lastDragPoint = p;
    return true;
}

bool CTarnAnnotation::OnKeyUp(CTarnImage&, KeyCode, int)
{
    return false;
}
NamedValueList CTarnAnnotation::GetNamedValues() const
{
    return {};
}
bool CTarnAnnotation::SelectNamedValue(int)
{
    return false;
}
std::string CTarnAnnotation::GetResultText() const
{
    return {};
}
void CTarnAnnotation::AddUpdateRegion(CTarnImage&, graphics::Region&) {}
bool CTarnAnnotation::IsDragSized() const
{
    return false;
}
bool CTarnAnnotation::IsSavable() const
{
    return m_state != kStateCreating;
}
bool CTarnAnnotation::IsTemplate() const
{
    return false;
}
double CTarnAnnotation::GetContactOffset(CTarnImage&)
{
    return 0.0;
}
AnnotationResult CTarnAnnotation::GetResult() const
{
    return {};
}
double CTarnAnnotation::GetValue(CTarnImage&)
{
    return 0.0;
}
CVector3 CTarnAnnotation::GetDirection() const
{
    return CVector3::Zero();
}
AnnotationCode CTarnAnnotation::GetCode() const
{
    return {};
}
std::vector<double> CTarnAnnotation::GetResults() const
{
    return {};
}

ArgbColor CTarnAnnotation::GetColor(bool useSetColor) const
{
    const AnnotationDisplaySettings& s = DisplaySettings();
    // White stands when no colour sets are configured.
    ArgbColor color = 0xFFFFFFFFu;
    if (!s.colorSets.empty()) {
        // With useSetColor the set's colour is used in any state. Otherwise only idle gets it, and
        // passive falls with creating and dragging into the last branch.
        if (m_state == kStateIdle || useSetColor) {
            const ColorPair& pair = s.ColorSetAt(m_colorSet);
            color = m_alternateColor ? pair.alternate : pair.normal;
        } else if (m_state == kStateHover) {
            color = m_alternateColor ? s.hoverAlternateColor : s.hoverColor;
        } else {
            color = m_alternateColor ? s.otherStateAlternateColor : s.otherStateColor;
        }
    }
    // The alpha byte is removed first, so inversion touches only red, green and blue and the
    // configured alpha replaces whatever the colour carried. Inverting 0x00FF00 with alpha 0x80
    // gives 0x80FF00FF.
    color &= 0xFFFFFFu;
    if (s.invert) {
        color ^= 0xFFFFFFu;
    }
    return color | ((s.alpha & 0xFFu) << 24);
}

int CTarnAnnotation::GetIntProperty(const std::string&) const
{
    return -1;
}
double CTarnAnnotation::GetDoubleProperty(const std::string&) const
{
    return -1.0;
}
std::string CTarnAnnotation::GetStringProperty(const std::string&) const
{
    return {};
}

std::string CTarnAnnotation::GetAliasTypeName() const
{
    return m_aliasType.empty() ? m_type : m_aliasType;
}

void CTarnAnnotation::SetState(int state)
{
    m_state = (state == kStateIdle && IsPassive()) ? kStatePassive : state;
}

double CTarnAnnotation::LineLength() const
{
    double length = 0;
    // Starts at the second point, so an empty or single-point list gives 0. The path is open: (0,
    // 0), (3, 4), (3, 10) gives 5 + 6 = 11, with no line back to the start.
    for (std::size_t i = 1; i < m_points.size(); ++i)
        length += Distance(m_points[i - 1], m_points[i]);
    return length;
}

std::string CTarnAnnotation::DrawingRefusal(const std::string& type, std::size_t points, double lineLength)
{
    // The bounds themselves are allowed: 2048 points pass, 2049 are refused. The point count is
    // checked first, so a figure over both bounds reports only its points.
    if (points > kMaxPoints)
        return FormatText("Annotation %s of %zu points refused: more than %zu points", type.c_str(), points,
                          kMaxPoints);
    if (lineLength > kMaxLineLength)
        return FormatText("Annotation %s of %.0f pixels of lines refused: more than %.0f pixels", type.c_str(),
                          lineLength, kMaxLineLength);
    return {};
}

} // namespace mervok::tarn::annotation
