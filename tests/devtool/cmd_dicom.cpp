// Subcommands over the DICOM layer: the file-meta reader, element look-ups, frame decoding and conversion.
#include "DevtoolCommand.h"

#include "common/Log.h"
#include "common/Paths.h"
#include "common/TarnException.h"
#include "dicom/FileMetaReader.h"
#include "dicom/PrivateDictionary.h"
#include "dicom/codec/FrameEncoders.h"
#include "dicom/pixel/PixelData.h"
#include "dicom/toolkit/DecimalText.h"
#include "dicom/toolkit/DicomFile.h"
#include "dicom/toolkit/TransferSyntax.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

using namespace mervok::tarn;

namespace {

// Chooses the VRs that ValueText reads as numbers. Texts that spell numbers, such as DS and IS,
// are not among them and are printed as stored.
bool IsBinaryNumberVR(const std::string& vr)
{
    return vr == "US" || vr == "SS" || vr == "UL" || vr == "SL" || vr == "FL" || vr == "FD";
}

// The value of an element as text: texts as they are, binary numbers joined by "\", other binary values by size.
std::string ValueText(const CElementList& list, const ElementInfo& element)
{
    if (IsBinaryNumberVR(element.vr)) {
        std::string text;
        // Two US values 1 and 2 give "1\2", and an element without values gives an empty text.
        for (unsigned long i = 0; i < list.ValueCount(element.tag); ++i) {
            if (i > 0)
                text += '\\';
            // Going through double loses nothing for the integer VRs, which have at most 32 bits.
            // The cast to long long then prints them without a fraction; FL and FD keep theirs.
            double value = list.GetDouble(element.tag, i).value_or(0);
            text += (element.vr == "FL" || element.vr == "FD") ? FormatDecimalString(value)
                                                               : std::to_string(static_cast<long long>(value));
        }
        return text;
    }
    // Bulk data is shown by its size only, which keeps a dump readable when it reaches the pixel
    // data.
    if (element.vr == "OB" || element.vr == "OW" || element.vr == "UN" || element.vr == "OF" || element.vr == "OD" ||
        element.vr == "OL")
        return "<" + std::to_string(element.length) + " bytes>";
    return list.GetText(element.tag).value_or("");
}

void Dump(const CElementList& list)
{
    // Items are walked through views, so look every element up in the list that holds it.
    std::vector<CElementList> holders{list};
    std::vector<std::pair<DicomTag, std::size_t>> itemCursor;
    list.ForEach([&](const ElementInfo& element) {
        // Entry d is the list that holds the elements of depth d. An element at depth 1 keeps two
        // entries, so back() is its own holder; an item at depth 1 keeps one, because its own list
        // is pushed on top below. Trimming also drops the lists of items already left.
        holders.resize(static_cast<std::size_t>(element.depth) + (element.isItem ? 0 : 1));
        std::string indent(static_cast<std::size_t>(element.depth) * 2, ' ');
        if (element.isItem) {
            auto& [sequence, index] = itemCursor.back();
            holders.push_back(holders[static_cast<std::size_t>(element.depth) - 1].Item(sequence, index++));
            std::cout << indent << "(FFFE,E000) na (Item)\n";
            return;
        }
        const CElementList& holder = holders.back();
        if (element.isSequence) {
            // For a sequence, length is the number of items, not of bytes.
            std::cout << indent << element.tag.ToString() << " " << element.vr << " (Sequence with " << element.length
                      << " items)\n";
            itemCursor.resize(static_cast<std::size_t>(element.depth));
            itemCursor.emplace_back(element.tag, 0);
            return;
        }
        std::cout << indent << element.tag.ToString() << " " << element.vr << " " << ValueText(holder, element) << "\n";
    });
}

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        TARN_THROW("unable to open [" + path + "]");
    // Reads to the end of the stream; an empty file gives an empty vector, not an error.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Common frame of the commands below: sets up the log and the private dictionary before run, and
// turns an exception into a line on stderr and exit code 1. The commands return 2 for a wrong
// argument count before they get here, so such a call does no set-up.
int Guarded(const std::function<int()>& run)
{
    try {
        LogInit(GetLogPath(GetModulePath()).c_str(), nullptr);
        RegisterPrivateDictionary();
        return run();
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << "\n";
        return 1;
    }
}

TARN_DEVTOOL_COMMAND("meta-read",
                     "[--dump] <file>  (reads the file into memory, then its meta information and data set)",
                     [](const auto& args) {
                         // The flag counts only in first place. "--dump" alone is one argument
                         // where two are needed, so it gives 2 instead of being taken for a file
                         // name.
                         bool dump = !args.empty() && args[0] == "--dump";
                         if (args.size() != (dump ? 2u : 1u))
                             return 2;
                         return Guarded([&] {
                             auto bytes = ReadBytes(args.back());
                             CElementList list;
                             FileMetaInfo meta;
                             // A false result does not stop the output: the meta fields and, with
                             // --dump, the list are still printed as far as the reader filled
                             // them, and only the exit code tells scripts of the failure.
                             bool ok = ReadFileMetaInfo(bytes.data(), bytes.size(), list, meta);
                             std::cout << "result " << (ok ? "true" : "false") << "\n";
                             std::cout << "version " << meta.version << "\n";
                             std::cout << "(0002,0002) UI " << meta.mediaStorageSopClass << "\n";
                             std::cout << "(0002,0003) UI " << meta.mediaStorageSopInstance << "\n";
                             std::cout << "(0002,0010) UI " << meta.transferSyntax << "\n";
                             std::cout << "(0002,0012) UI " << meta.implementationClassUid << "\n";
                             std::cout << "(0002,0013) SH " << meta.implementationVersionName << "\n";
                             if (dump)
                                 Dump(list);
                             return ok ? 0 : 1;
                         });
                     });

TARN_DEVTOOL_COMMAND("elem-get", "<file> <gggg,eeee>  (prints the element's VR and value)", [](const auto& args) {
    if (args.size() != 2)
        return 2;
    return Guarded([&] {
        // Parse gives an empty result for text that is not a tag. Throwing here lets Guarded
        // report it, with exit code 1 rather than the usage code 2.
        auto tag = DicomTag::Parse(args[1]);
        if (!tag)
            TARN_THROW("not a tag [" + args[1] + "]");
        CDicomFile file = CDicomFile::Load(args[0]);
        const CElementList& list = file.Dataset();
        // Without this check a missing element would print an empty line, just like one that is
        // present with no value.
        if (!list.Has(*tag)) {
            std::cerr << "no element " << tag->ToString() << "\n";
            return 1;
        }
        // Filled by hand with the three fields ValueText reads: tag, vr and length. The length is
        // used only for the VRs printed by size and is 0 when there are no bytes to get.
        ElementInfo element;
        element.tag = *tag;
        element.vr = list.VR(*tag);
        element.length = list.GetBytes(*tag).value_or(std::vector<std::uint8_t>()).size();
        std::cout << ValueText(list, element) << "\n";
        return 0;
    });
});

TARN_DEVTOOL_COMMAND("decode",
                     "<file> <frame|all> <out.raw>  (decodes one frame or every frame one after another; "
                     "prints width height channels bits)",
                     [](const auto& args) {
                         if (args.size() != 3)
                             return 2;
                         return Guarded([&] {
                             CDicomFile file = CDicomFile::Load(args[0]);
                             dcm_pixdata_t pixels(file.Meta(), file.Dataset());
                             pixels._throw();
                             // Has to run before frames is used below: the size of that list sets
                             // the last frame for "all".
                             pixels.parse(false);
                             std::ofstream out(args[2], std::ios::binary);
                             const bool all = args[1] == "all";
                             // A single frame is the range from n to n, counted from 0. For "all"
                             // with 3 frames the range is 0 to 2; with none the last is -1 and the
                             // loop does not run. Text that is no number makes std::stoi throw,
                             // which Guarded reports.
                             const int first = all ? 0 : std::stoi(args[1]);
                             const int last = all ? static_cast<int>(pixels.frames.size()) - 1 : first;
                             CPixelImage image;
                             for (int n = first; n <= last; ++n) {
                                 // The same image object is used for each frame, so only one
                                 // decoded frame is held at a time.
                                 pixels.getFrame(n, image, dcm_pixdata_t::filter_t{}, dcm_pixdata_t::J2K_IPP_OPENJPEG);
                                 // Decoded rows are packed, so the buffer is the raw frame.
                                 out.write(reinterpret_cast<const char*>(image.Data()),
                                           static_cast<std::streamsize>(image.ByteSize()));
                             }
                             // Checked once after the loop: a stream that failed to open or to
                             // write stays failed, so this also catches an output path that could
                             // not be opened.
                             if (!out)
                                 TARN_THROW("unable to write [" + args[2] + "]");
                             // One line for the whole run, describing the last frame decoded.
                             std::cout << image.Width() << " " << image.Height() << " " << image.Channels() << " "
                                       << image.Precision() << "\n";
                             return 0;
                         });
                     });

// The target transfer syntaxes of convert and the encoder that makes each one's frames.
struct ConvertTarget {
    const char* name;
    const char* transferSyntax;
    // The encoders share this signature, so the loop in convert needs no case per format. The
    // coded frame comes back in the first argument.
    void (*encode)(std::vector<std::uint8_t>&, const CPixelImage&, bool, int);
};
// The first entry is the default of convert, so native has to stay at the front. A new target
// needs a row here and its name in the usage text.
constexpr ConvertTarget kConvertTargets[] = {
    {"native", ts::ExplicitLittle, imageToRaw},
    {"jpeg-lossless", ts::JpegLosslessSv1, imageToJPEGBuffer},
    {"j2k-lossless", ts::Jpeg2000Lossless, imageToJpeg2000Buffer},
};

TARN_DEVTOOL_COMMAND("convert",
                     "[--to native|jpeg-lossless|j2k-lossless] <in> <out>  (rewrites the file with its "
                     "frames decoded and encoded again; native explicit VR little endian by default)",
                     [](const auto& args) {
                         const ConvertTarget* target = &kConvertTargets[0];
                         std::vector<std::string> files;
                         for (std::size_t i = 0; i < args.size(); ++i) {
                             // "--to" takes effect only when a value follows. As the last argument
                             // it is counted among the files, so "in out --to" makes three names
                             // and ends with 2.
                             if (args[i] == "--to" && i + 1 < args.size()) {
                                 const std::string& name = args[++i];
                                 // Cleared before the search so that an unknown name can be told
                                 // from the default and is refused instead of being converted to
                                 // native.
                                 target = nullptr;
                                 for (const auto& candidate : kConvertTargets)
                                     if (name == candidate.name)
                                         target = &candidate;
                                 if (target == nullptr) {
                                     std::cerr << "unknown target [" << name << "]\n";
                                     return 2;
                                 }
                             } else {
                                 files.push_back(args[i]);
                             }
                         }
                         if (files.size() != 2)
                             return 2;
                         return Guarded([&] {
                             CDicomFile file = CDicomFile::Load(files[0]);
                             FileMetaInfo meta = file.Meta();
                             CElementList& list = file.Dataset();
                             // A data set without pixel data skips all of the frame work and is
                             // only saved in the new transfer syntax.
                             if (list.Has(tags::PixelData)) {
                                 dcm_pixdata_t reader(meta, list);
                                 reader._throw();
                                 reader.parse(false);
                                 // As the uncompressed cache does: native frames of a multi-frame image go through a spool file.
                                 std::vector<std::uint8_t> bytes;
                                 std::unique_ptr<dcm_pixdata_t> spooled;
                                 // Both conditions are needed: a single native frame or 30 JPEG
                                 // frames are collected in bytes, while 30 native frames go to a
                                 // file beside the output, named like it with ".ptmp" added.
                                 if (reader.frames.size() > 1 && IsNativeTransferSyntax(target->transferSyntax))
                                     spooled =
                                         std::make_unique<dcm_pixdata_t>(files[1] + ".ptmp", target->transferSyntax);
                                 else
                                     spooled = std::make_unique<dcm_pixdata_t>(bytes, target->transferSyntax);
                                 dcm_pixdata_t& writer = *spooled;
                                 writer._throw();
                                 CPixelImage image;
                                 std::vector<std::uint8_t> frame;
                                 // Decodes, encodes and adds one frame at a time, reusing image
                                 // and frame, so the decoded frames never have to fit in memory
                                 // together.
                                 for (std::size_t i = 0; i < reader.frames.size(); ++i) {
                                     reader.getFrame(static_cast<int>(i), image, dcm_pixdata_t::filter_t{},
                                                     dcm_pixdata_t::J2K_IPP_OPENJPEG);
                                     target->encode(frame, image, true, 100);
                                     // Frames of one image code to about the same size: room for all of them at once.
                                     if (i == 0 && spooled->spoolPath.empty())
                                         bytes.reserve((frame.size() + 16) * reader.frames.size() * 5 / 4);
                                     writer.addFrame(frame);
                                 }
                                 // The frames were coded again but still show the same image, so
                                 // the writer takes over the reader's description of it before add
                                 // is called.
                                 writer.info = reader.info;
                                 // add is given the same list the reader was built on, so it comes
                                 // after the last getFrame, and before Save, which writes that
                                 // list.
                                 writer.add(list, &meta);
                                 CDicomFile::Save(list, files[1], target->transferSyntax);
                                 return 0;
                             }
                             CDicomFile::Save(list, files[1], target->transferSyntax);
                             return 0;
                         });
                     });

} // namespace
