// The base of every annotation kind: type name, id, colour set, edit state, points in image pixels, an
// optional linked annotation and alias type name, and the fixed list of virtual operations through which
// hosts, the overlay builder and report boxes drive an annotation. Derived classes keep the order of the
// operations and append their own after the last one.
//
// Edit states: 0 idle, 1 being created, 3 dragged, 4 hovered, 5 passive (an annotation whose IsPassive is
// true rests in 5 wherever others rest in 0); derived classes may use further values.
// Hit codes: -1 while being created, 0 nothing, 1 to 99 a part of the body, 100 + i the handle of point i.
#pragma once

#include "annotation/framework/AnnotationTypes.h"
#include "annotation/geometry/Vector3.h"
#include "common/xml/Element.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mervok::tarn::graphics {
class Canvas;
class Region;
} // namespace mervok::tarn::graphics

namespace mervok::tarn::annotation {

// The id text of an annotation that has none; such an annotation is never in the id registry.
const std::string& InvalidAnnotationId();

class CTarnAnnotation : public std::enable_shared_from_this<CTarnAnnotation> {
public:
    static constexpr int kStateIdle = 0;
    static constexpr int kStateCreating = 1;
    static constexpr int kStateDragging = 3;
    static constexpr int kStateHover = 4;
    static constexpr int kStatePassive = 5;
    static constexpr int kHitHandle = 100;
    // A handle is hit when the pointer is closer than this many screen pixels to its point.
    static constexpr double kHandleHitDistance = 5.0;
    // What the annotations of one image may ask of the drawing together, and so one annotation alone: points,
    // and the length of the lines through them in image pixels. Stroking a self-crossing polyline costs about the
    // square of its points, and every pixel of line costs its share; within both bounds an image's annotations
    // draw in well under a second. An annotation beyond them is refused where it is read (XML, web viewer).
    static constexpr std::size_t kMaxPoints = 2048;
    static constexpr double kMaxLineLength = 1'000'000.0;
    // Why an annotation of the type with that many points and that line length cannot be drawn within the
    // bounds above ("Annotation TYPE of N points refused: ..."); empty when it can.
    static std::string DrawingRefusal(const std::string& type, std::size_t points, double lineLength);

    explicit CTarnAnnotation(std::string typeName);
    // Copies every field; the linked annotation is shared. The copy carries the same id but is not entered
    // into the id registry, and its self reference stays empty until a shared pointer holds it.
    CTarnAnnotation(const CTarnAnnotation& source);
    CTarnAnnotation& operator=(const CTarnAnnotation&) = delete;

    // 1. Leaves the id registry (the id becomes "INVALID" through SetId).
    virtual ~CTarnAnnotation();
    virtual void SetOwner(void* owner);
    virtual void* GetOwner() const;
    virtual void SetTextMode(int mode);
    virtual int GetTextMode() const;
    virtual void SaveState();
    virtual void RestoreState();
    virtual void BeginDrawPass();
    virtual void EndDrawPass();
    // 10.
    virtual bool IsOpenEnded() const;
    virtual void FinishCreation();
    virtual int GetDrawLayer() const;
    virtual void AddScreenPoint(CTarnImage& image, int x, int y);
    virtual void AddPoint(POINT point);
    virtual void SetScreenPoints(CTarnImage& image, std::vector<POINT> screenPoints);
    virtual void SetPoints(const std::vector<POINT>& points);
    virtual void SetScreenPoint(CTarnImage& image, std::size_t index, POINT screenPoint);
    // Replaces point index below the count, appends at the count, ignores a larger index.
    virtual void SetPoint(std::size_t index, POINT point);
    virtual void Offset(int dx, int dy);
    // 20. An index beyond the points is ignored.
    virtual void MovePoint(std::size_t index, int dx, int dy);
    virtual std::string GetName() const;
    virtual std::string GetDisplayText(CTarnImage& image);
    virtual bool IsAnalysisMember() const;
    virtual bool IsPassive() const;
    virtual bool IsFloatingLabel() const;
    virtual bool Is3D() const;
    virtual void BeginDrag(CTarnImage& image, POINT screenPoint, int hitCode);
    virtual void EndDrag(bool commit);
    virtual int HitTest(CTarnImage& image, POINT screenPoint);
    // 30.
    virtual CursorId GetCursor(CursorId defaultCursor) const;
    virtual void SetStatsDirty();
    virtual AnnotationPtr GetLinkedAnnotation() const;
    virtual void ResetLinkedAnnotation();
    virtual bool OnLButtonDown(CTarnImage& image, POINT screenPoint);
    virtual bool OnLButtonUp(CTarnImage& image, POINT screenPoint);
    virtual bool OnLButtonDblClk(CTarnImage& image, POINT screenPoint);
    virtual bool OnRButtonDown(CTarnImage& image, POINT screenPoint);
    virtual bool OnRButtonUp(CTarnImage& image, POINT screenPoint);
    virtual bool OnRButtonDblClk(CTarnImage& image, POINT screenPoint);
    // 40.
    virtual bool OnMButtonDown(CTarnImage& image, POINT screenPoint);
    // The flags carry the repeat step where a tool uses one.
    virtual bool OnKeyDown(CTarnImage& image, KeyCode key, int flags);
    virtual bool OnMouseMove(CTarnImage& image, POINT screenPoint);
    virtual bool OnMouseDrag(CTarnImage& image, POINT screenPoint);
    virtual bool OnKeyUp(CTarnImage& image, KeyCode key, int flags);
    virtual NamedValueList GetNamedValues() const;
    virtual bool SelectNamedValue(int index);
    virtual std::string GetResultText() const;
    virtual void Draw(CTarnImage& image, graphics::Canvas& canvas) = 0;
    virtual void AddUpdateRegion(CTarnImage& image, graphics::Region& region);
    // 50. Fills the given element: 1 when written, 0 otherwise (nothing while being created).
    virtual int ToXML(xmlcc::ElementPtr& element);
    // 1 when read, 0 on failure.
    virtual int FromXML(xmlcc::ElementPtr element);
    virtual bool IsDragSized() const;
    virtual bool IsSavable() const;
    virtual bool IsTemplate() const;
    virtual double GetContactOffset(CTarnImage& image);
    virtual AnnotationResult GetResult() const;
    virtual double GetValue(CTarnImage& image);
    virtual CVector3 GetDirection() const;
    virtual AnnotationCode GetCode() const;
    // 60.
    virtual std::vector<double> GetResults() const;
    virtual ArgbColor GetColor(bool useSetColor) const;
    virtual void SetId(const std::string& id);
    virtual int GetIntProperty(const std::string& name) const;
    virtual double GetDoubleProperty(const std::string& name) const;
    // 65.
    virtual std::string GetStringProperty(const std::string& name) const;

    std::string GetType() const { return m_type; }
    // The alias type name when there is one, otherwise the type name.
    std::string GetAliasTypeName() const;
    // A request for idle becomes passive (5) when IsPassive is true.
    void SetState(int state);

    // Read access for hosts, report boxes and tests.
    int GetState() const { return m_state; }
    const std::string& GetId() const { return m_id; }
    const std::vector<POINT>& GetPoints() const { return m_points; }
    // The sum of the distances between consecutive points, in image pixels: what the drawing bounds count. A
    // figure that keeps points it never draws (a separator) counts only the lines it draws.
    virtual double LineLength() const;
    int GetColorSet() const { return m_colorSet; }
    void SetColorSet(int colorSet) { m_colorSet = colorSet; }
    int GetDragHitCode() const { return m_dragHitCode; }
    int GetHoverHitCode() const { return m_hoverHitCode; }
    POINT GetLastDragPoint() const { return m_lastDragPoint; }
    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected) { m_selected = selected; }
    bool UsesAlternateColor() const { return m_alternateColor; }
    void SetAlternateColor(bool alternate) { m_alternateColor = alternate; }

protected:
    // The points converted to screen coordinates; false (and an empty list) when the image cannot.
    bool ScreenPoints(CTarnImage& image, std::vector<POINT>& out) const;
    // The first handle closer than kHandleHitDistance to the screen point among screen points: 100 + i, or 0.
    static int HandleHit(const std::vector<POINT>& screenPoints, POINT screenPoint);
    // Idle, or passive for a passive annotation.
    int RestState() const { return IsPassive() ? kStatePassive : kStateIdle; }
    // The state and hit-code part of BeginDrag and EndDrag, which the 3D base shares.
    void EnterDragState(int hitCode);
    void LeaveDragState(bool commit);
    // The first steps of OnMouseDrag: false outside a drag or without a hit code, true after moving the
    // dragged handle's point; none when the body is dragged and the caller moves the points.
    std::optional<bool> DragHandleStep(CTarnImage& image, POINT screenPoint);
    // A drag that moves only point index (a label or table anchor), or the count points from index on (one
    // line of a figure), by the pointer's movement in image pixels since the last drag point: false when the
    // pointer cannot be converted.
    bool DragPointStep(CTarnImage& image, POINT screenPoint, std::size_t index, std::size_t count = 1);

    void* m_owner = nullptr;
    std::string m_id;
    std::string m_type;
    std::vector<POINT> m_points;
    int m_colorSet = 0;
    int m_state = kStateCreating;
    int m_dragHitCode = 0;
    int m_hoverHitCode = 0;
    POINT m_lastDragPoint{};
    bool m_alternateColor = false;
    bool m_selected = false;
    AnnotationPtr m_linked;
    std::string m_aliasType;
    int m_textMode = -1;
};

} // namespace mervok::tarn::annotation
