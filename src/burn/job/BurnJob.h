// A burn job: the studies, series and images its job XML lists, the options and DICOMDIR state of the file set
// it becomes, and the image load thread that prepares that file set. The burn dialog's controller derives from it
// and receives the job's progress through Notify; no window code lives here.
#pragma once

#include "burn/ImageLoadThread.h"
#include "dicom/dicomdir/ElemListDicomDir.h"

#include <memory>
#include <string>
#include <vector>

class Study;
class DImage;

namespace mervok::tarn {

// The progress messages a job's workers send through Notify (the numbers of the window messages they stand for).
enum BurnMessage : int {
    kBurnMessageImageProgress = 1027, // code: index of the image now being fetched, from 0
    kBurnMessageImagesDone = 1028,    // every image and report of the job is in the output folder
    kBurnMessageJobOver = 1029,       // code: 1 canceled, 2 stored to folder, 3 error, 4 may be retried, other finished
    kBurnMessageStartRecording = 1030,
    kBurnMessageStatusText = 1031, // text: the status line
    kBurnMessagePrepareFailed = 1033,
};

class ccd_burn_dlg_interface {
public:
    ccd_burn_dlg_interface();
    // Stops the image load thread before any job data goes. A derived class whose Notify the thread may still call
    // must call StopImageLoad() in its own destructor first.
    virtual ~ccd_burn_dlg_interface();
    ccd_burn_dlg_interface(const ccd_burn_dlg_interface&) = delete;
    ccd_burn_dlg_interface& operator=(const ccd_burn_dlg_interface&) = delete;

    // Receives one progress message of the job; may be called from any thread and must return at once.
    virtual void Notify(int messageId, int code, std::string text) = 0;
    // A failure the user must be told of beyond the status line (a window shows it, without blocking the
    // caller); called from the load thread. Without a window it is an ERROR line of the log.
    virtual void ShowFailureMessage(const std::string& text);

    // Loads the job XML from url and parses it; true when both succeeded and the job is whole.
    bool LoadJob(const std::string& url);
    // Parses job XML into the study and image lists; url is the job URL, read only for its "series=" and
    // "images=" filters. False when the text is not well-formed, or when the job is malformed (a series or image
    // without UID, an image without URL): then the lists are left empty, so no partial job is ever burned.
    bool parse_xml(const std::string& xml, const std::string& url);
    // Empties both lists (the tree of each study is released).
    void ClearJob();

    // Reads and writes the options file "TarnCDBurn.xml" under the install root's cfg folder.
    void LoadBurnOptions();
    void SaveBurnOptions();

    // Starts the image load thread (a finished earlier run is released first); StopImageLoad interrupts it and
    // waits for it to end. After a stop the thread sends no further message.
    void StartImageLoad();
    void StopImageLoad();

    const int messageIds[9] = {1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033};
    CCDBurnImageLoadThread loadThread;
    std::string jobUrl;
    TElemListDicomDir options; // rootFolder is the output folder of the file set
    std::vector<std::shared_ptr<Study>> studies;
    std::vector<std::shared_ptr<DImage>> images; // every image of the job in document order
};

} // namespace mervok::tarn
