// The burn dialog's message queue: what its workers report and what the user does reach the dialog's
// thread only as events posted here, one after the other. The view and the workers may keep the queue after
// the dialog has ended; what they post then is dropped.
#pragma once

#include "burn/disc/DiscRecordingSink.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace burn {

struct BurnDialogEvent {
    enum class Kind {
        JobMessage,        // message, code, text: the job's progress protocol
        RecordingProgress, // code: the recording's action, progress
        Start,             // START (also BURN)
        Close,             // Close: ends the dialog with OK
        Cancel,            // Cancel, Escape or the close box
        CheckClicked,      // control, code: the box's new check state (0 or 1)
        ListSelected,      // control, code: the selected index
        PathEdited,        // text: the disk path field's text
        Browsed,           // items, text: the picker's chosen entries and the folder it showed
    };
    BurnDialogEvent() = default;
    explicit BurnDialogEvent(Kind kind) : kind(kind) {}
    // One of the job's messages.
    static BurnDialogEvent JobMessage(int message, int code, std::string text)
    {
        BurnDialogEvent event(Kind::JobMessage);
        event.message = message;
        event.code = code;
        event.text = std::move(text);
        return event;
    }
    // A user action on a control.
    static BurnDialogEvent OnControl(Kind kind, int control, int code, std::string text = {})
    {
        BurnDialogEvent event(kind);
        event.control = control;
        event.code = code;
        event.text = std::move(text);
        return event;
    }

    Kind kind = Kind::JobMessage;
    int message = 0;
    int control = 0;
    int code = 0;
    std::string text;
    std::vector<std::string> items;
    burn_progress_t progress;
};

class CBurnDialogEvents {
public:
    // From any thread; dropped once the queue is closed.
    void Post(BurnDialogEvent event);
    // The next event, waiting as long as none is queued; an interruption point of boost.thread. Empty once
    // the queue is closed.
    std::optional<BurnDialogEvent> Wait();
    // Ends the queue: queued events are dropped and no more are taken.
    void Close();
    bool IsClosed() const;

private:
    mutable boost::mutex m_mutex;
    boost::condition_variable m_condition;
    std::deque<BurnDialogEvent> m_events;
    bool m_closed = false;
};

} // namespace burn
