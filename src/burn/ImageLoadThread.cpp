#include "burn/ImageLoadThread.h"

#include "burn/job/BurnJob.h"

namespace mervok::tarn {

CCDBurnImageLoadThread::~CCDBurnImageLoadThread()
{
    Stop();
}

void CCDBurnImageLoadThread::Start()
{
    if (m_worker.joinable())
        m_worker.join();
    m_running = true;
    m_worker = boost::thread([this] {
        thread_f(this);
        m_running = false;
    });
}

void CCDBurnImageLoadThread::Stop()
{
    if (!m_worker.joinable())
        return;
    m_worker.interrupt();
    m_worker.join();
}

bool CCDBurnImageLoadThread::IsRunning() const
{
    return m_running;
}

void CCDBurnImageLoadThread::thread_f(CCDBurnImageLoadThread* self)
{
    if (self && self->job)
        self->job->Notify(kBurnMessagePrepareFailed, 0, {});
}

} // namespace mervok::tarn
