// The image load thread of a burn job: turns the job's images (from the viewer cache or downloaded) into a DICOM
// file set in the job's output folder, adds the study reports, and reports progress through the job's Notify.
#pragma once

#include <boost/thread/thread.hpp>

namespace mervok::tarn {

class ccd_burn_dlg_interface;

class CCDBurnImageLoadThread {
public:
    CCDBurnImageLoadThread() = default;
    virtual ~CCDBurnImageLoadThread();
    CCDBurnImageLoadThread(const CCDBurnImageLoadThread&) = delete;
    CCDBurnImageLoadThread& operator=(const CCDBurnImageLoadThread&) = delete;

    virtual const char* GetClassName() const { return "CCDBurnImageLoadThread"; }

    // Starts thread_f on a new thread (a finished earlier one is released). Stop interrupts and joins.
    void Start();
    void Stop();

    // The run: every image of the job into the file set, then the study records' modality and the reports, then
    // kBurnMessageImagesDone; kBurnMessagePrepareFailed when it ends early. May be called on the caller's thread.
    static void thread_f(CCDBurnImageLoadThread* self);

    ccd_burn_dlg_interface* job = nullptr; // never owned

private:
    boost::thread m_worker;
};

} // namespace mervok::tarn
