#include "burn/dialog/HeadlessBurnView.h"

#include "common/Log.h"

namespace burn {

void HeadlessBurnView::Open(std::shared_ptr<CBurnDialogEvents> events)
{
    std::lock_guard lock(m_mutex);
    m_events = std::move(events);
}

void HeadlessBurnView::Show(const BurnDialogControls& controls)
{
    if (m_closing)
        return;

    const bool ready = controls.start.enabled && controls.close.enabled && controls.start.text == "START";
    const bool retry = controls.start.enabled && controls.start.text == "BURN";
    const bool over = controls.close.enabled && !controls.cancel.enabled;
    if (ready && !m_started) {
        m_started = true;
        Post(BurnDialogEvent::Kind::Start);
    } else if (ready || retry) {
        // Nobody is there to correct the path or insert a disc: the job ends here.
        LogMessage("ERROR: CDBurn job not carried out: %s", controls.status.c_str());
        m_closing = true;
        Post(BurnDialogEvent::Kind::Cancel);
    } else if (over) {
        m_closing = true;
        Post(BurnDialogEvent::Kind::Close);
    }
}

void HeadlessBurnView::MessageBox(const std::string&, const std::string&)
{
    // Answered with OK at once; the dialog has logged its text.
}

void HeadlessBurnView::Close()
{
    std::lock_guard lock(m_mutex);
    m_events.reset();
}

void HeadlessBurnView::Post(BurnDialogEvent::Kind kind)
{
    std::lock_guard lock(m_mutex);
    if (m_events)
        m_events->Post(BurnDialogEvent(kind));
}

} // namespace burn
