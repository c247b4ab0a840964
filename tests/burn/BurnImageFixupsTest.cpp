/*
 * Checks how ApplyJobToImage brings the data of a study, its series and its image into a DICOM
 * element list, and how ForceModalityFromSopClass replaces the modality. The job tests hang XML on
 * the levels of a small tree, apply it to a list and read the tags back. Both functions change the
 * list in place, so each case starts from a fresh one.
 */
#include "burn/BurnImageFixups.h"
#include "common/xml/XMLTree.h"
#include "dicom/PrivateDictionary.h"
#include "dicom/toolkit/DicomTag.h"
#include "service/model/DImage.h"
#include "service/model/Series.h"
#include "service/model/Study.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace mervok::tarn;

namespace {

xmlcc::ElementPtr Xml(const std::string& text)
{
    xmlcc::XMLTree tree;
    // The expectation does not stop the test, so after a parse failure it goes on with whatever
    // root the tree has.
    EXPECT_TRUE(tree.Parse(text)) << text;
    return tree.GetRoot();
}

// Members are initialised in the order they are declared, and series needs study just as image
// needs series, so the order must stay. The destructor clears the tree while all three pointers
// are still held.
struct ImageTree {
    std::shared_ptr<Study> study = std::make_shared<Study>("P", "1.2.3", "http://h/");
    std::shared_ptr<Series> series = std::make_shared<Series>(study, "1.2.3.4");
    std::shared_ptr<DImage> image = std::make_shared<DImage>(series, "1.2.3.4.5");
    ~ImageTree() { study->ClearTree(); }
};

// High bit, study UID and descriptions are left out on purpose: the tests check whether they get
// added.
CElementList ImageList()
{
    CElementList list;
    list.PutText(tags::SopInstanceUid, "1.2.3.4.5");
    list.PutInteger(tags::Rows, 2);
    list.PutInteger(tags::Columns, 2);
    list.PutInteger(tags::BitsAllocated, 16);
    list.PutInteger(tags::BitsStored, 12);
    // 2 x 2 pixels of 16 bits take 8 bytes.
    const std::vector<std::uint8_t> pixels(8, 0);
    list.PutNativePixelData(pixels, 16);
    return list;
}

class BurnImageFixups : public ::testing::Test {
protected:
    // Runs before each test, so a test run alone also has the log and the private dictionary.
    void SetUp() override
    {
        StartProcessLog();
        RegisterPrivateDictionary();
    }
};

} // namespace

TEST_F(BurnImageFixups, OverridesApplyStudySeriesImageWithTheImageWinning)
{
    ImageTree tree;
    // Tag 0008103E, the series description, is set on all three levels and in the list itself, so
    // the result shows which one wins. The other two tags are set on one level each and must come
    // through.
    tree.study->dicomElement =
        Xml(R"(<dicom><tag element="0008103E" value="STUDY"/><tag element="00081030" value="D"/></dicom>)");
    // Here the tag number is part of the element's name instead of an attribute; both spellings
    // have to be read.
    tree.series->dicomElement =
        Xml(R"(<dicom><tag0008103E value="SERIES"/><tag element="00200011" value="4"/></dicom>)");
    tree.image->dicomElement = Xml(R"(<dicom><tag element="0008103E" value="IMAGE"/></dicom>)");
    CElementList list = ImageList();
    list.PutText(tags::SeriesDescription, "FILE");
    ApplyJobToImage(*tree.image, list);
    EXPECT_EQ(list.GetText(tags::SeriesDescription), "IMAGE");
    EXPECT_EQ(list.GetText(tags::StudyDescription), "D");
    EXPECT_EQ(list.GetInteger(tags::SeriesNumber), 4);

    // With the image's override gone the series value must win over the study's, which also proves
    // that the spelling with the number in the name is read.
    tree.image->dicomElement.reset();
    CElementList second = ImageList();
    ApplyJobToImage(*tree.image, second);
    EXPECT_EQ(second.GetText(tags::SeriesDescription), "SERIES");
}

TEST_F(BurnImageFixups, StudyUidComesFromTheJobOnlyWhenTheFileHasNone)
{
    ImageTree tree;
    CElementList without = ImageList();
    ApplyJobToImage(*tree.image, without);
    EXPECT_EQ(without.GetText(tags::StudyInstanceUid), "1.2.3");

    // A tag that is present but empty counts as missing.
    CElementList empty = ImageList();
    empty.PutText(tags::StudyInstanceUid, "");
    ApplyJobToImage(*tree.image, empty);
    EXPECT_EQ(empty.GetText(tags::StudyInstanceUid), "1.2.3");

    CElementList own = ImageList();
    own.PutText(tags::StudyInstanceUid, "9.9");
    ApplyJobToImage(*tree.image, own);
    EXPECT_EQ(own.GetText(tags::StudyInstanceUid), "9.9");
}

TEST_F(BurnImageFixups, AnnotationsOfAllLevelsGoIntoOneElementStudyFirst)
{
    ImageTree tree;
    CElementList none = ImageList();
    // An annotations element without any annotation child must not produce the tag.
    tree.study->annotationsElement = Xml("<annotations><other/></annotations>");
    ApplyJobToImage(*tree.image, none);
    EXPECT_FALSE(none.Has(tags::TarnAnnotation));

    // The series has no annotations here and is passed over. The result is compared as exact text,
    // so order, nested children and the way the XML is written all matter.
    tree.study->annotationsElement = Xml(R"(<annotations><annotation id="s1"/><annotation id="s2"/></annotations>)");
    tree.image->annotationsElement = Xml(R"(<annotations><annotation id="i1"><p x="1"/></annotation></annotations>)");
    CElementList list = ImageList();
    ApplyJobToImage(*tree.image, list);
    EXPECT_EQ(
        list.GetText(tags::TarnAnnotation),
        R"(<annotations><annotation id="s1"/><annotation id="s2"/><annotation id="i1"><p x="1"/></annotation></annotations>)");
}

TEST_F(BurnImageFixups, HighBitIsAddedOnlyForImagesWithPixelsAndBitsStored)
{
    ImageTree tree;
    LogCapture log;
    CElementList list = ImageList();
    ApplyJobToImage(*tree.image, list);
    // Bits are counted from zero, so 12 stored bits put the high bit at 11.
    EXPECT_EQ(list.GetInteger(tags::HighBit), 11);
    EXPECT_EQ(log.Count("WARNING: No (0028,0102) Adding it"), 1);

    // A high bit already in the list is kept, even though 15 is not the 11 that 12 stored bits
    // would give.
    CElementList kept = ImageList();
    kept.PutInteger(tags::HighBit, 15);
    ApplyJobToImage(*tree.image, kept);
    EXPECT_EQ(kept.GetInteger(tags::HighBit), 15);

    CElementList noPixels;
    noPixels.PutInteger(tags::BitsStored, 12);
    ApplyJobToImage(*tree.image, noPixels);
    EXPECT_FALSE(noPixels.Has(tags::HighBit));
}

TEST_F(BurnImageFixups, ForcedModalityFollowsTheSopClass)
{
    struct Case {
        bool force;
        std::string sopClass;
        std::optional<std::string> modality;
        std::optional<std::string> expected;
    };
    // The standard UID of CT Image Storage.
    const std::string ct = "1.2.840.10008.5.1.4.1.1.2";
    // In order: a forced change, the option off, no modality to replace, a SOP class that gives no
    // modality, and a modality that is already right. An empty expected value means the tag must
    // still be absent, not that it is blank.
    const std::vector<Case> cases{
        {true, ct, "OT", "CT"},
        {false, ct, "OT", "OT"},
        {true, ct, std::nullopt, std::nullopt},
        {true, "1.2.3.4.5.6", "OT", "OT"},
        {true, ct, "CT", "CT"},
    };
    for (const Case& c : cases) {
        TElemListDicomDir options;
        options.forceSopClass = c.force;
        FileMetaInfo meta;
        // The SOP class is given only in the file meta information; the element list holds none.
        meta.mediaStorageSopClass = c.sopClass;
        CElementList list;
        if (c.modality)
            list.PutText(tags::Modality, *c.modality);
        ForceModalityFromSopClass(options, list, meta);
        EXPECT_EQ(list.GetText(tags::Modality), c.expected) << c.sopClass << " " << c.modality.value_or("-");
    }
}
