/*
 * Feeds successive states of the dialog's controls to a view that acts without a user, and reads
 * back the events it posts to the queue given to Open. A ready dialog yields one Start, and the
 * state shown after that decides between Close and Cancel. The view remembers what it has posted,
 * so the order of Show calls matters and a repeated state must add nothing.
 */
#include "burn/dialog/HeadlessBurnView.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

using burn::BurnDialogControls;
using burn::BurnDialogEvent;
using Kind = burn::BurnDialogEvent::Kind;

namespace {

class HeadlessBurnViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartProcessLog();
        view.Open(events);
    }
    // The events the view posted so far.
    std::vector<Kind> Posted()
    {
        // The marker goes in behind the view's events and ends the loop, so a view that posted
        // nothing gives an empty list. This relies on first-in, first-out order and on the view
        // not posting PathEdited itself.
        std::vector<Kind> kinds;
        events->Post(BurnDialogEvent(Kind::PathEdited));
        for (;;) {
            const std::optional<BurnDialogEvent> event = events->Wait();
            if (!event || event->kind == Kind::PathEdited)
                break;
            kinds.push_back(event->kind);
        }
        return kinds;
    }
    static BurnDialogControls Ready()
    {
        BurnDialogControls controls;
        controls.status = "XML Loaded. Click Start to Intiate Burn Process";
        return controls;
    }
    static BurnDialogControls Running()
    {
        BurnDialogControls controls = Ready();
        controls.close.enabled = false;
        controls.start.enabled = false;
        return controls;
    }

    std::shared_ptr<burn::CBurnDialogEvents> events = std::make_shared<burn::CBurnDialogEvents>();
    burn::HeadlessBurnView view;
};

} // namespace

TEST_F(HeadlessBurnViewTest, StartsOnceWhenReadyAndClosesWhenTheJobIsOver)
{
    view.Show(Ready());
    EXPECT_EQ(Posted(), std::vector<Kind>{Kind::Start});
    view.Show(Running());
    EXPECT_TRUE(Posted().empty());

    BurnDialogControls over = Running();
    over.status = "Storing to Disk Done";
    over.close.enabled = true;
    over.cancel.enabled = false;
    over.start.text = "BURN DUPLICATE";
    view.Show(over);
    view.Show(over);
    EXPECT_EQ(Posted(), std::vector<Kind>{Kind::Close}) << "closed once";
}

TEST_F(HeadlessBurnViewTest, ARefusedStartOrARetryEndsTheJobInsteadOfWaitingForAUser)
{
    struct Case {
        const char* name;
        BurnDialogControls second;
    };
    // Once Start is posted, an enabled start button means the job wants a user: here it offers
    // BURN again, in the other case the dialog is back at Ready.
    BurnDialogControls retry = Running();
    retry.start = {true, "BURN"};
    retry.status = "No Disc Found - Please Insert Disc - Try Again";
    for (const Case& c : {Case{"refused path", Ready()}, Case{"retry", retry}}) {
        burn::HeadlessBurnView fresh;
        auto queue = std::make_shared<burn::CBurnDialogEvents>();
        fresh.Open(queue);
        LogCapture log;
        fresh.Show(Ready());
        fresh.Show(c.second);
        fresh.Show(c.second);
        EXPECT_EQ(queue->Wait()->kind, Kind::Start) << c.name;
        EXPECT_EQ(queue->Wait()->kind, Kind::Cancel) << c.name;
        // A second Cancel would sit ahead of this marker and be returned first.
        queue->Post(BurnDialogEvent(Kind::PathEdited));
        EXPECT_EQ(queue->Wait()->kind, Kind::PathEdited) << c.name << ": one cancel only";
        EXPECT_EQ(log.Count("ERROR: CDBurn job not carried out"), 1) << c.name;
    }
}
