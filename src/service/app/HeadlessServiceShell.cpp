/*
 * Runs the service's main thread without a display: requests to the user become log lines, and
 * RunMainLoop sleeps until PostQuit or the stop signal's descriptor wakes it.
 */
#include "service/app/HeadlessServiceShell.h"

#include "common/Log.h"
#include "common/TarnException.h"

#include <cerrno>
#include <cstdint>
#include <iostream>
#include <poll.h>
#include <sys/eventfd.h>

HeadlessServiceShell::HeadlessServiceShell() : m_quitEvent(::eventfd(0, EFD_CLOEXEC))
{
    if (!m_quitEvent)
        TARN_THROW("Unable to create the main loop's quit event");
}

void HeadlessServiceShell::ShowErrorMessageBox(const std::string& text)
{
    LogMessage("ERROR: %s", text.c_str());
    std::cerr << text << std::endl;
}

void HeadlessServiceShell::CreateMainWindow(CTarnViewerLocalSettings&)
{
    LogMessage("WARNING: No system tray available, running without a tray icon");
}

void HeadlessServiceShell::PostQuit()
{
    // Adds to the event's counter, which nothing here reads back, so a quit posted before
    // RunMainLoop starts still ends it.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_quitEvent.Get(), &one, sizeof one);
}

void HeadlessServiceShell::PostShowInterface()
{
    LogMessage("INFO: Interface requested, no display");
}

void HeadlessServiceShell::RunMainLoop(int stopSignalFd)
{
    pollfd waits[2] = {{m_quitEvent.Get(), POLLIN, 0}, {stopSignalFd, POLLIN, 0}};
    for (;;) {
        // A negative stopSignalFd leaves the quit event as the only thing waited for.
        const int ready = ::poll(waits, stopSignalFd >= 0 ? 2 : 1, -1);
        if (ready > 0)
            return;
        // An interrupted poll isn't an end request, so the loop waits again.
        if (ready < 0 && errno != EINTR)
            TARN_THROW(boost::format("The main loop's wait failed (errno %d)") % errno);
    }
}
