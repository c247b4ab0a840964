/*
 * Checks what a reply from the on-call URL leads to. Text beginning with "off" clears the URL, a
 * tarnoncall document adds its study URLs to the list, and unparsable text or another root is just
 * logged. HandleOnCallReply gets the URL that was asked together with the reply, so a late answer
 * cannot switch off a newer URL.
 */
#include "service/oncall/OnCall.h"

#include "service/status/StudyFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

TEST(OnCallReply, OffSwitchesCheckingOffUnlessTheUrlChangedMeanwhile)
{
    StudyFixture fixture;
    SetOnCallURL("http://h/oncall");
    HandleOnCallReply("http://h/oncall", "offline for the night");
    EXPECT_EQ(GetOnCallURL(), "");

    SetOnCallURL("http://h/new");
    HandleOnCallReply("http://h/old", "off");
    EXPECT_EQ(GetOnCallURL(), "http://h/new");
    SetOnCallURL("");
}

TEST(OnCallReply, StudiesAreListedOnceUntilTheStudyWithoutUrl)
{
    StudyFixture fixture;
    LogCapture log;
    const std::string reply = "<tarnoncall><study url=\"http://h/1.xml\"/><study url=\"http://h/2.xml\"/>"
                              "<study/><study url=\"http://h/3.xml\"/></tarnoncall>";
    HandleOnCallReply("http://h/oncall", reply);
    HandleOnCallReply("http://h/oncall", reply);
    // The second reply logs its URLs again but adds no rows. 3.xml is missing because reading
    // stops at the study without a url.
    EXPECT_EQ(StudyFixture::ListedUrls(), (std::vector<std::string>{"http://h/1.xml", "http://h/2.xml"}));
    EXPECT_EQ(log.Count("ERROR: Invalid XML Returned By OnCall Modules\n"), 2);
    EXPECT_EQ(log.Count("INFO: Adding URL http://h/1.xml"), 2);
}

TEST(OnCallReply, UnparsableAndForeignDocumentsAddNothing)
{
    StudyFixture fixture;
    LogCapture log;
    HandleOnCallReply("u", "<<<");
    HandleOnCallReply("u", "<tarnprefetch><study url=\"http://h/x.xml\"/></tarnprefetch>");
    EXPECT_TRUE(StudyFixture::ListedUrls().empty());
    EXPECT_EQ(log.Count("ERROR: Parsing OnCall Return\n<<<"), 1);
    EXPECT_EQ(log.Count("ERROR: Invalid XML Returned By OnCall Modules\n<tarnprefetch>"), 1);
}
