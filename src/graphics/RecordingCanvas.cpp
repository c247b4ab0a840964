/*
 * Records drawing calls instead of painting them. Each Do method appends a copy of the call it is
 * handed to m_calls and, where it returns a status, reports Ok; the pens, paths and images passed
 * alongside are ignored, so only what the call itself holds is kept. CallsOf and Texts filter that
 * list in recording order and return copies.
 */
#include "graphics/RecordingCanvas.h"

namespace mervok::tarn::graphics {

std::vector<DrawCall> RecordingCanvas::CallsOf(CallKind kind) const
{
    std::vector<DrawCall> out;
    for (const DrawCall& c : m_calls) {
        if (c.kind == kind) {
            out.push_back(c);
        }
    }
    return out;
}

std::vector<std::string> RecordingCanvas::Texts() const
{
    std::vector<std::string> out;
    for (const DrawCall& c : m_calls) {
        if (c.kind == CallKind::DrawString) {
            out.push_back(c.text);
        }
    }
    return out;
}

Status RecordingCanvas::DoStroke(const DrawCall& call, const Pen&, const Path&)
{
    m_calls.push_back(call);
    return Status::Ok;
}

Status RecordingCanvas::DoFill(const DrawCall& call, const Brush&, const Path&)
{
    m_calls.push_back(call);
    return Status::Ok;
}

Status RecordingCanvas::DoFillRegion(const DrawCall& call, const Brush&, const Region&)
{
    m_calls.push_back(call);
    return Status::Ok;
}

Status RecordingCanvas::DoDrawString(const DrawCall& call, const Font&, const Brush&, const RectF&, const StringFormat&)
{
    m_calls.push_back(call);
    return Status::Ok;
}

Status RecordingCanvas::DoDrawImage(const DrawCall& call, const Bitmap&, const RectF&, const RectF&,
                                    const ImageAttributes*)
{
    m_calls.push_back(call);
    return Status::Ok;
}

void RecordingCanvas::DoClear(Color color)
{
    // Only a colour arrives here, so the record is built on the spot: the colour as a solid brush,
    // with the transform current at this moment.
    DrawCall call;
    call.kind = CallKind::Clear;
    call.brush = Brush::Solid(color);
    call.transform = State().transform;
    m_calls.push_back(call);
}

} // namespace mervok::tarn::graphics
