// Image sequences from the files up: the folder and script plans, picture times and codes, and whole runs recognised against their known text.
#include "sources/image_sequence.h"

#include "recognition/recognition_driver.h"
#include "recognition/scripted_answerer.h"
#include "sources/image_seq_script.h"
#include "sources/sequence_picture.h"
#include "subtitles/subtitle_store.h"
#include "support/sequence_pictures.h"
#include "support/sequence_road.h"
#include "support/test_data.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace glyfex;
using namespace glyfex::sources;

namespace {

// Gives a time as its formatted text, so the tests compare times against strings such as
// "00:00:00,280".
QString ms(const core::TimeCode &t)
{
    return core::formatTimeCode(t);
}

// Creates a one-byte file that is no picture; planning still succeeds on such files, so it goes by
// the file names alone.
void touch(const QString &path)
{
    test::writeBytes(path, QByteArray("x"));
}

TEST(SequencePlan, FolderTakesFilesOfTheExtensionFromTheChosenOne)
{
    // Three of the ".bmp" names differ in letter case, and two files carry other extensions, so
    // the plan's choices can be checked.
    QTemporaryDir dir;
    for (const char *name : {"b2.bmp", "A1.bmp", "c3.BMP", "d4.bmp", "e5.bmp", "notes.txt", "c3x.png"})
        touch(dir.filePath(QString::fromLatin1(name)));
    // A folder named like a picture would end the run if it were taken.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("c4.bmp")));
    // The chosen ".BMP" takes in the ".bmp" files as well, so extensions match whatever their
    // letter case; "notes.txt", "c3x.png" and the folder are left out.
    auto plan = planSequence(dir.filePath(QStringLiteral("c3.BMP")));
    ASSERT_TRUE(plan.ok()) << plan.error().message().toStdString();
    EXPECT_FALSE(plan->script);
    // The order ignores letter case: "A1.bmp" comes before "b2.bmp".
    EXPECT_EQ(plan->entries, (QStringList{"A1.bmp", "b2.bmp", "c3.BMP", "d4.bmp", "e5.bmp"}));
    EXPECT_EQ(plan->first, 2) << "starts at the third of five: three pictures are done";
    // The folder is absolute and ends with a slash, so an entry can be appended to it directly.
    EXPECT_EQ(plan->folder, QDir(dir.path()).absolutePath() + QLatin1Char('/'));
}

TEST(SequencePlan, ScriptResolvesBackslashesAndLetterCase)
{
    // The file on disk is "Subs/Line0001.bmp", while the script names it with a backslash and
    // other letter case.
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("Subs/Line0001.bmp")));
    test::writeBytes(dir.filePath(QStringLiteral("Script.TXT")), "FrameRate=25\r\n{10}{20}subs\\LINE0001.BMP\r\n{30}{40}gone.bmp");
    auto plan = planSequence(dir.filePath(QStringLiteral("Script.TXT")));
    ASSERT_TRUE(plan.ok()) << plan.error().message().toStdString();
    ASSERT_TRUE(plan->script);
    // Planning keeps the entry for "gone.bmp" even though no such file exists. Only the
    // "FrameRate=" line is not an entry.
    ASSERT_EQ(plan->entries.size(), 2);
    // The frame rate is kept as the text written after "FrameRate=".
    EXPECT_EQ(plan->frameRateText, QStringLiteral("25"));
    // "subs\LINE0001.BMP" resolves to the file that actually exists, with its own letter case.
    EXPECT_EQ(resolveScriptEntry(plan->folder, plan->entries[0]), plan->folder + QStringLiteral("Subs/Line0001.bmp"));
    // With no matching file, the entry resolves to the folder plus the name as written.
    EXPECT_EQ(resolveScriptEntry(plan->folder, plan->entries[1]), plan->folder + QStringLiteral("gone.bmp"));
}

TEST(SequenceTimes, FolderNumbersAndScriptFrames)
{
    SequencePlan folder;
    // A folder picture's frame is the number in its name: 7, none, one too large for any time, and
    // 2.
    folder.entries = {QStringLiteral("pic0007.bmp"), QStringLiteral("nonumber.bmp"), QStringLiteral("x1234567890123456789.bmp"),
                      QStringLiteral("line0042.v2.bmp")};
    // Each case gives a picture, a frame rate in thousandths of a frame a second, and the expected
    // start and stop.
    const struct {
        int index;
        uint32_t fps;
        const char *start;
        const char *stop;
    } cases[] = {{0, 25000, "00:00:00,280", "00:00:00,320"},
                 {1, 25000, "00:00:00,000", "00:00:00,040"},
                 {0, 23976, "00:00:00,287", "00:00:00,328"}, // 41 whole milliseconds a frame
                 {0, 0, "00:00:00,280", "00:00:00,320"}};
    // At 25000, frame 7 starts at 7 x 40 = 280 ms and stops one frame later, at 320. A rate of 0
    // gives the same times as 25000.
    for (const auto &c : cases) {
        auto t = sequenceTimes(folder, c.index, c.fps);
        ASSERT_TRUE(t.ok());
        EXPECT_EQ(ms(t->start), QString::fromLatin1(c.start)) << c.index << " " << c.fps;
        EXPECT_EQ(ms(t->stop), QString::fromLatin1(c.stop)) << c.index << " " << c.fps;
    }
    // A number of nineteen digits gives no time at all, so this entry's time is refused rather
    // than wrapped.
    EXPECT_FALSE(sequenceTimes(folder, 2, 25000).ok()) << "a number beyond any time";
    EXPECT_EQ(trailingNumber(QStringLiteral("line0042.bmp")), 42);
    // Only the final run of digits before the extension counts, so "v2" gives 2, not 42.
    EXPECT_EQ(trailingNumber(QStringLiteral("line0042.v2.bmp")), 2) << "the digits just before the extension";

    SequencePlan script;
    script.script = true;
    script.entries = {QStringLiteral("a.bmp"), QStringLiteral("b.bmp")};
    // In a script, each entry has its own frames: 110 and 160 at 25 a second give 4.4 s and 6.4 s.
    script.startFrames = {110, -30};
    script.stopFrames = {160, 5};
    auto a = sequenceTimes(script, 0, 25000);
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(ms(a->start), QStringLiteral("00:00:04,400"));
    EXPECT_EQ(ms(a->stop), QStringLiteral("00:00:06,400"));
    // A start of -30 frames comes out as zero, not as a negative time.
    auto b = sequenceTimes(script, 1, 25000);
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(ms(b->start), QStringLiteral("00:00:00,000")) << "a negative delay starts at the video's start";
}

TEST(SequencePictureCodes, PaletteIndicesAndColours)
{
    // Six pixels use palette indices 0 to 4 and 7; the gray colours show that the index decides
    // the code, not the colour.
    QImage indexed(6, 1, QImage::Format_Indexed8);
    indexed.setColorCount(8);
    for (int i = 0; i < 8; ++i)
        indexed.setColor(i, qRgb(i * 30, i * 30, i * 30));
    const uchar indices[] = {0, 1, 2, 3, 4, 7};
    std::copy(std::begin(indices), std::end(indices), indexed.scanLine(0));
    // The indices map as 0 to 0, 1 to 3, 2 to 2, 3 to 1, and 4 and 7 to 0.
    EXPECT_EQ(toCodeImage(indexed).bytes, (std::vector<uint8_t>{0, 3, 2, 1, 0, 0}))
        << "3 is text, above 3 background";

    // For colour pictures, only pure black is background: even red 1 becomes text code 1, as do
    // blue and white.
    QImage colour(4, 1, QImage::Format_RGB888);
    const QRgb pixels[] = {qRgb(0, 0, 0), qRgb(1, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    for (int x = 0; x < 4; ++x)
        colour.setPixel(x, 0, pixels[x]);
    EXPECT_EQ(toCodeImage(colour).bytes, (std::vector<uint8_t>{0, 1, 1, 1}));
    QImage withAlpha(1, 1, QImage::Format_ARGB32);
    withAlpha.setPixel(0, 0, qRgba(0, 0, 0, 255));
    EXPECT_EQ(toCodeImage(withAlpha).bytes, (std::vector<uint8_t>{0})) << "black with any alpha is background";
}

TEST(SequencePictureCodes, UnreadablePicturesNameTheirFile)
{
    // A text file, a folder and a missing file, each with a picture's name, must each fail.
    QTemporaryDir dir;
    test::writeBytes(dir.filePath(QStringLiteral("text.bmp")), "not a picture");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.bmp")));
    for (const char *name : {"text.bmp", "folder.bmp", "missing.bmp"}) {
        auto image = loadSequencePicture(dir.filePath(QString::fromLatin1(name)));
        ASSERT_FALSE(image.ok()) << name;
        // The error names the file as it was given in the name, not its full path, and always
        // carries a reason.
        EXPECT_EQ(image.error().where, QString::fromLatin1(name));
        EXPECT_FALSE(image.error().why.isEmpty()) << name;
    }
}

// A picture's bytes read as the file would be: the same picture, and the same refusal of a damaged header.
// A header that claims more than the file holds is refused before any decoding, with the reason; pictures
// whose pixels are legitimately short are still read.
TEST(SequencePictureCodes, BytesReadAsTheFileWouldBe)
{
    QTemporaryDir dir;
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(Qt::black);
    picture.setPixel(2, 1, qRgb(255, 255, 255));
    // Encodes the 5 x 3 picture, with its one white pixel, into memory in the given format.
    const auto saved = [&](const char *format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        EXPECT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, format)) << format;
        return bytes;
    };
    const QByteArray png = saved("PNG");
    const QByteArray bmp = saved("BMP");
    QByteArray beyondTheCap = bmp;
    // A BMP's width is the four little-endian bytes at offset 18.
    beyondTheCap.replace(18, 4, QByteArray("\x00\x00\x01\x00", 4)); // width 65536 in the header
    QByteArray pixelsPastTheEnd = bmp;
    // The four bytes at offset 10 give where the pixels start; 0x0186A0 is 100000.
    pixelsPastTheEnd.replace(10, 4, QByteArray("\xA0\x86\x01\x00", 4)); // pixels at byte 100000
    QByteArray hugeChunk = test::pngWithChunkBeyondItsEnd();
    // The PNG's first chunk after the header has its length at byte 33: 8 signature bytes plus the
    // 25-byte IHDR chunk.
    hugeChunk.replace(33, 4, QByteArray("\xFF\xFF\xFF\xF0", 4)); // beyond PNG's own limit of 2^31 - 1
    QImage grayPicture = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray gray;
    QBuffer grayBuffer(&gray);
    ASSERT_TRUE(grayBuffer.open(QIODevice::WriteOnly) && grayPicture.save(&grayBuffer, "PGM"));
    ASSERT_TRUE(gray.startsWith("P5"));
    // Writes a palette copy with run-length compression; it must still be read even though its
    // pixels take fewer bytes than 5 x 3.
    ASSERT_TRUE(test::writePaletteCopy(picture, dir.filePath(QStringLiteral("rle.bmp")), 3, 0, true).ok());
    QFile rleFile(dir.filePath(QStringLiteral("rle.bmp")));
    ASSERT_TRUE(rleFile.open(QIODevice::ReadOnly));
    const QByteArray runLength = rleFile.readAll();
    const struct {
        const char *name;
        QByteArray bytes;
        // An empty refusal, as for "cut.png", matches any reason, since every string contains "".
        const char *refusal; // nullptr: read
    } cases[] = {
        {"line0001.png", png, nullptr},
        {"line0002.bmp", bmp, nullptr},
        {"named_as_bmp.bmp", png, nullptr}, // the content decides, as for a file
        {"wide.bmp", beyondTheCap, "larger than any subtitle picture"},
        {"cut.png", png.left(40), ""},
        {"chunk_beyond_the_end.png", test::pngWithChunkBeyondItsEnd(), "tEXt chunk at byte 33 claims 2030043136 bytes"},
        {"chunk_beyond_the_format.png", hugeChunk, "claims 4294967280 bytes"},
        {"header_cut.bmp", bmp.left(30), "header of 54 bytes does not fit"},
        {"pixels_past_the_end.bmp", pixelsPastTheEnd, "pixels start at byte 100000"},
        {"pixels_cut.bmp", bmp.left(bmp.size() - 17), "5 x 3 pixels need 48 bytes, the file holds 31"}, // rows of 15 + 1
        {"last_row_unpadded.bmp", bmp.left(bmp.size() - 1), "need 48 bytes, the file holds 47"},
        {"pixels_cut.pgm", gray.left(gray.size() - 1), "need 15 bytes, the file holds 14"},
        {"plain_pixels_cut.pbm", QByteArray("P1\n# a comment\n8 8\n0101"), "need 64 bytes"},
        // Run-length pixels are shorter than the picture.
        {"run_length.bmp", runLength, nullptr},
        {"line0003.pgm", gray, nullptr},
    };
    // Each case is decoded both from its written file and from its bytes. The two must agree on
    // success and on the exact reason.
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        test::writeBytes(dir.filePath(name), c.bytes);
        auto fromFile = loadSequencePicture(dir.filePath(name));
        auto fromBytes = decodeSequencePicture(c.bytes, name);
        // The message shows the reason whenever decoding from bytes fails.
        ASSERT_EQ(fromBytes.ok(), c.refusal == nullptr) << c.name << (fromBytes ? "" : ": " + fromBytes.error().message().toStdString());
        ASSERT_EQ(fromFile.ok(), fromBytes.ok()) << c.name;
        if (c.refusal) {
            EXPECT_EQ(fromBytes.error().where, name);
            EXPECT_TRUE(fromBytes.error().why.contains(QLatin1String(c.refusal))) << fromBytes.error().message().toStdString();
            EXPECT_EQ(fromBytes.error().why, fromFile.error().why) << c.name;
            continue;
        }
        EXPECT_EQ(toCodeImage(*fromBytes).bytes, toCodeImage(*fromFile).bytes) << c.name;
        // The single white pixel at column 2 of row 1 is byte 1 x 5 + 2 = 7 of the 15 codes;
        // everything else is background.
        EXPECT_EQ(toCodeImage(*fromBytes).bytes, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})) << c.name;
    }
}

// One frame for the whole sequence, from what its first pictures show: a whole frame by its height, a
// picture cropped from an HD frame by a line no DVD frame holds or a width beyond a DVD frame's, where a
// picture exactly as wide as a DVD frame shows neither. Cropped DVD pictures stay as they are.
TEST(SequenceFrame, ChosenOnceFromWhatThePicturesShow)
{
    // The answer is the number of rows of the chosen frame, with 0 when the pictures keep their
    // own size.
    const struct {
        const char *name;
        // From "cropped_dvd_pictures" and "cropped_hd_narrow_short_line_then_a_tall_one": a 45-row
        // line in a narrow picture leaves DVD size, while a 56-row one settles on 1080.
        std::vector<SequencePictureShape> pictures; // width, height, tallest text run
        int frameRows;
    } cases[] = {
        {"no_picture", {}, 0},
        {"dvd_frames", {{720, 576, 30}, {720, 576, 24}}, 0},
        {"cropped_dvd_pictures", {{280, 48, 20}, {360, 60, 28}, {500, 100, 45}}, 0},
        {"dvd_wide_picture_with_a_line_too_tall", {{720, 160, 53}}, 0},
        {"whole_1080_frames", {{1920, 1080, 50}}, 1080},
        {"whole_720_frame", {{1280, 720, 40}}, 720},
        {"cropped_hd_lines", {{1500, 137, 56}}, 1080},
        {"cropped_hd_line_of_90_rows", {{900, 94, 90}}, 1080},
        {"cropped_hd_wide_short_line", {{1200, 60, 44}}, 1080},
        {"cropped_hd_narrow_short_line_then_a_tall_one", {{300, 50, 44}, {600, 120, 56}}, 1080},
        {"cropped_hd_line_taller_than_90_rows", {{1100, 60, 56}, {1800, 150, 128}}, 2160},
        {"first_settling_picture_decides", {{1920, 1080, 50}, {720, 576, 30}}, 1080},
        // A DVD frame's width is no DVD picture when the others are cut from an HD frame.
        {"one_720_wide_among_cropped_hd_pictures", {{1500, 137, 56}, {720, 60, 44}, {900, 94, 52}}, 1080},
        {"720_wide_first_then_a_wide_cropped_hd_one", {{720, 60, 44}, {1200, 60, 44}}, 1080},
        {"720_wide_line_beyond_90_rows_once_hd", {{1100, 60, 56}, {720, 150, 128}}, 2160},
        {"only_720_wide_pictures", {{720, 60, 44}, {720, 160, 53}, {720, 150, 128}}, 0},
    };
    // SCOPED_TRACE puts the case's name on any failure inside the loop.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sequenceFrameRows(c.pictures), c.frameRows);
    }
}

// A 10 x 5 PNG whose text chunk claims 2 GB: the reader refuses it without the decoder taking that memory
// (its peak grows by a few MB at most), as a file of a sequence and as bytes.
TEST(SequencePictureCodes, ChunkClaimingGigabytesCostsNoMemory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("line0001.png"));
    test::writeBytes(path, test::pngWithChunkBeyondItsEnd());
    // The peak is measured before and after both reads, so the 32 MB limit covers the file and the
    // bytes together.
    const int64_t before = test::peakMemoryKb();
    auto fromFile = loadSequencePicture(path);
    auto fromBytes = decodeSequencePicture(test::pngWithChunkBeyondItsEnd(), QStringLiteral("line0001.png"));
    const int64_t grown = test::peakMemoryKb() - before;
    EXPECT_FALSE(fromFile.ok());
    EXPECT_FALSE(fromBytes.ok());
    EXPECT_LT(grown, 32 * 1024) << "KB more at the peak";
}

using test::SequenceRoad;

// Builds the known text of each picture from the chosen one on, keyed by its start time.
std::vector<recognition::TruthEntry> truthOf(const SequencePlan &plan, uint32_t fps, const QStringList &texts)
{
    std::vector<recognition::TruthEntry> truth;
    // Pictures after the texts have none (a picture without text).
    for (int i = plan.first; i < plan.entries.size() && i - plan.first < texts.size(); ++i) {
        auto t = sequenceTimes(plan, i, fps);
        EXPECT_TRUE(t.ok());
        truth.push_back({t->start, {texts[i - plan.first]}});
    }
    return truth;
}

// Teaches a matrix on the run, then runs again with it: the second run must ask nothing. A spaceWidth of 0
// keeps the default.
void recogniseTwice(const SequencePlan &plan, uint32_t fps, const QStringList &texts, int spaceWidth = 0)
{
    // One matrix serves both runs: the first run fills it through the teacher's answers, and the
    // second run reads with it.
    recognition::CharMatrix matrix;
    recognition::GroundTruthAnswerer teacher(truthOf(plan, fps, texts));
    SequenceRoad first(matrix, &teacher);
    if (spaceWidth > 0)
        first.driver.options().match.settings.spaceWidth = spaceWidth;
    auto done = runSequence(plan, fps, first.driver, first);
    ASSERT_TRUE(done.ok()) << done.error().message().toStdString();
    EXPECT_EQ(first.texts(), texts);
    EXPECT_EQ(teacher.unanswerable(), 0);
    // At least one glyph must be asked in the first run, or the second run would prove nothing.
    EXPECT_GT(first.driver.glyphsAsked(), 0);

    // No answers are pushed to this answerer, so any question in the second run would count as a
    // violation.
    recognition::ScriptedAnswerer nobody(first.control);
    SequenceRoad second(matrix, &nobody);
    if (spaceWidth > 0)
        second.driver.options().match.settings.spaceWidth = spaceWidth;
    done = runSequence(plan, fps, second.driver, second);
    ASSERT_TRUE(done.ok()) << done.error().message().toStdString();
    EXPECT_EQ(second.texts(), texts);
    EXPECT_EQ(second.driver.questionsAsked(), 0);
    EXPECT_TRUE(nobody.violations().isEmpty());
    // Each stored subtitle's start and stop must equal the times the plan gives its picture,
    // counted from plan.first.
    for (int i = 0; i < second.store.count(); ++i) {
        auto t = sequenceTimes(plan, plan.first + i, fps);
        EXPECT_EQ(second.store.subs[size_t(i)].start, t->start) << i;
        EXPECT_EQ(second.store.subs[size_t(i)].stop, t->stop) << i;
    }
}

// Three short lines shared by the recognition runs.
const QStringList kTexts{QStringLiteral("Hello world"), QStringLiteral("Quiet night"), QStringLiteral("Bring the map")};

TEST(SequenceRecognition, FfmpegColourPicturesInAFolder)
{
    QTemporaryDir dir;
    // A picture before the chosen one is not read.
    ASSERT_TRUE(test::drawTextBmp24(dir.filePath(QStringLiteral("line0001.bmp")), QStringLiteral("Skipped")).ok());
    // The files are line0010, line0035 and line0060, so at 25 a second the texts start at 400,
    // 1400 and 2400 ms.
    for (int i = 0; i < kTexts.size(); ++i) {
        auto made = test::drawTextBmp24(dir.filePath(QStringLiteral("line%1.bmp").arg(i * 25 + 10, 4, 10, QLatin1Char('0'))),
                                        kTexts[i]);
        ASSERT_TRUE(made.ok()) << made.error().message().toStdString();
    }
    // A picture without text adds nothing.
    ASSERT_TRUE(test::drawTextBmp24(dir.filePath(QStringLiteral("line0090.bmp")), QString()).ok());
    auto plan = planSequence(dir.filePath(QStringLiteral("line0010.bmp")));
    ASSERT_TRUE(plan.ok());
    // "line0001.bmp" sorts before the chosen file, so the chosen one has index 1.
    EXPECT_EQ(plan->first, 1);
    recogniseTwice(*plan, 25000, kTexts);
}

TEST(SequenceRecognition, PalettePicturesThroughAScript)
{
    QTemporaryDir colours;
    QTemporaryDir dir;
    // The script adds Delay=100 to every entry's frames. At 29.970, entry 1's frame 60 thus starts
    // at 160.
    QByteArray script("FrameRate=29.970\r\nPalette=0,1,2,3\r\nDelay=100\r\n");
    for (int i = 0; i < kTexts.size(); ++i) {
        const QString source = colours.filePath(QStringLiteral("c%1.bmp").arg(i));
        ASSERT_TRUE(test::drawTextBmp24(source, kTexts[i]).ok());
        // Index 3 is the text; index 7 specks on the top row are no text and must not become any. Every
        // other picture is run-length compressed.
        const QString name = QStringLiteral("Pics/Sub_%1.bmp").arg(i);
        // mkpath is repeated on each pass; the folder must exist before the copy is written into
        // "Pics".
        QDir(dir.path()).mkpath(QStringLiteral("Pics"));
        auto written = test::writePaletteCopy(QImage(source), dir.filePath(name), 3, 7, i % 2 == 1);
        ASSERT_TRUE(written.ok()) << written.error().message().toStdString();
        const std::vector<uint8_t> bytes = test::readBytes(dir.filePath(name));
        ASSERT_GT(bytes.size(), 34u);
        // Byte 30 is the low byte of the BMP info header's compression field: 14 file-header bytes
        // plus 16. The value 1 means BI_RLE8.
        EXPECT_EQ(bytes[30], i % 2 == 1 ? 1 : 0) << "biCompression: BI_RLE8 or none";
        // Each entry lasts 45 frames, and entries start 60 frames apart; the path uses a backslash
        // and other letter case than the file.
        script += QStringLiteral("{%1}{%2}pics\\SUB_%3.BMP\r\n").arg(i * 60).arg(i * 60 + 45).arg(i).toUtf8();
    }
    test::writeBytes(dir.filePath(QStringLiteral("seq.txt")), script);
    auto plan = planSequence(dir.filePath(QStringLiteral("seq.txt")));
    ASSERT_TRUE(plan.ok());
    // The frame-rate text "29.970" becomes 29970 thousandths.
    const uint32_t fps = sequenceFrameRateX1000(*plan->frameRateText);
    EXPECT_EQ(fps, 29970u);
    EXPECT_EQ(plan->startFrames[1], 160);
    recogniseTwice(*plan, fps, kTexts);
}

// The first pictures are read once to choose the frame and handed on as read; those after them are read as
// they come: every picture once, in order, from the chosen one on.
TEST(SequenceRun, PicturesPastTheLookAheadFollowInOrder)
{
    QTemporaryDir dir;
    // Five pictures more than the look-ahead, so some pictures are read only as the run reaches
    // them.
    constexpr int kPictures = kFrameLookAhead + 5;
    // Words three blanks apart: the digits of "17" stand 6 pixels apart at this size.
    auto made = test::drawNumberedBmps24(dir.filePath(QStringLiteral("pic%04d.bmp")), QStringLiteral("Line   "), kPictures);
    ASSERT_TRUE(made.ok()) << made.error().message().toStdString();
    auto plan = planSequence(dir.filePath(QStringLiteral("pic0003.bmp")));
    ASSERT_TRUE(plan.ok());
    QStringList texts;
    for (int n = 3; n <= kPictures; ++n)
        texts << QStringLiteral("Line %1").arg(n);
    // A space width of 10 lets the three-blank gap read as one space, while the digits, 6 pixels
    // apart, stay together.
    recogniseTwice(*plan, 25000, texts, 10);
}

TEST(SequenceRun, EndsAtAnEmptyEntryOrAPictureThatCannotBeRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(test::drawTextBmp24(dir.filePath(QStringLiteral("a.bmp")), QStringLiteral("Hello")).ok());
    // The second entry of "s.txt" names no file at all.
    test::writeBytes(dir.filePath(QStringLiteral("s.txt")), "{1}{2}a.bmp\n{3}{4}\n{5}{6}a.bmp\n");
    test::writeBytes(dir.filePath(QStringLiteral("t.txt")), "{1}{2}a.bmp\n{3}{4}missing.bmp\n{5}{6}a.bmp\n");
    recognition::CharMatrix matrix;
    // The one known text, "Hello", is all that both runs need.
    recognition::GroundTruthAnswerer teacher({{core::TimeCode{}, {QStringLiteral("Hello")}}});

    auto quiet = planSequence(dir.filePath(QStringLiteral("s.txt")));
    ASSERT_TRUE(quiet.ok());
    SequenceRoad road(matrix, &teacher);
    auto done = runSequence(*quiet, 25000, road.driver, road);
    ASSERT_TRUE(done.ok());
    // The run's result is the number of pictures done: one, before the empty entry.
    EXPECT_EQ(*done, 1) << "an empty entry ends the sequence quietly";

    auto broken = planSequence(dir.filePath(QStringLiteral("t.txt")));
    ASSERT_TRUE(broken.ok());
    SequenceRoad second(matrix, &teacher);
    done = runSequence(*broken, 25000, second.driver, second);
    ASSERT_FALSE(done.ok());
    // A failing picture is named by its entry, and the run returns that error instead of a count.
    EXPECT_EQ(done.error().where, QStringLiteral("missing.bmp"));
    EXPECT_EQ(second.store.count(), 1) << "what came before the fault stays";
}

// Done again after a pause, a picture is read again from its file: an edit made while the run waited counts.
TEST(SequenceRun, APictureDoneAgainIsReadAgainFromItsFile)
{
    QTemporaryDir dir;
    // Two pictures both drawn as "Hi"; the first is redrawn as "Hot" once the first question
    // comes.
    const QString first = dir.filePath(QStringLiteral("p0001.bmp"));
    ASSERT_TRUE(test::drawTextBmp24(first, QStringLiteral("Hi")).ok());
    ASSERT_TRUE(test::drawTextBmp24(dir.filePath(QStringLiteral("p0002.bmp")), QStringLiteral("Hi")).ok());
    auto plan = planSequence(first);
    ASSERT_TRUE(plan.ok());
    recognition::CharMatrix matrix;
    SequenceRoad run(matrix);
    recognition::ScriptedAnswerer answers(run.control);
    // The user pauses at the first question and corrects the picture before going on.
    struct EditsThenAnswers : recognition::GlyphAsker {
        recognition::GlyphAsker *answers = nullptr;
        QString picture;
        bool edited = false;
        recognition::GlyphAnswer askGlyph(const recognition::GlyphQuestion &q) override
        {
            // std::exchange returns the old flag and sets it, so the redraw happens only on the
            // first call.
            if (!std::exchange(edited, true))
                EXPECT_TRUE(test::drawTextBmp24(picture, QStringLiteral("Hot")).ok());
            return answers->askGlyph(q);
        }
    } user;
    user.answers = &answers;
    user.picture = first;
    run.forward.to = &user;
    // The answers are a pause, then H, o and t for the redrawn "Hot", then i for "Hi", whose H is
    // already known.
    answers.push({recognition::AnswerCode::Pause, {}});
    for (const char *c : {"H", "o", "t", "i"})
        answers.push({recognition::AnswerCode::Ok, QString::fromLatin1(c)});
    auto done = runSequence(*plan, 25000, run.driver, run);
    ASSERT_TRUE(done.ok());
    // The pause rewinds once, and the text of the first picture comes from the edited file.
    EXPECT_EQ(run.rewinds, 1);
    EXPECT_EQ(run.texts(), (QStringList{"Hot", "Hi"}));
    // Every pushed answer must be used, which proves the redrawn picture was asked about.
    EXPECT_TRUE(answers.scriptDone());
    EXPECT_TRUE(answers.violations().isEmpty()) << answers.violations().join(QLatin1Char(';')).toStdString();
}

TEST(SequenceRun, APictureGivenUpByAQuestionIsDoneAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(test::drawTextBmp24(dir.filePath(QStringLiteral("p0001.bmp")), QStringLiteral("Hi")).ok());
    ASSERT_TRUE(test::drawTextBmp24(dir.filePath(QStringLiteral("p0002.bmp")), QStringLiteral("Hi")).ok());
    auto plan = planSequence(dir.filePath(QStringLiteral("p0001.bmp")));
    ASSERT_TRUE(plan.ok());
    recognition::CharMatrix matrix;
    SequenceRoad run(matrix);
    recognition::ScriptedAnswerer pausing(run.control);
    // Questions go through the road's forwarder to the pausing answerer.
    run.forward.to = &pausing;
    pausing.push({recognition::AnswerCode::Pause, {}});
    // After the pause, "H" and "i" are enough for both pictures, since the second one is read with
    // what the first taught.
    for (const char *c : {"H", "i"})
        pausing.push({recognition::AnswerCode::Ok, QString::fromLatin1(c)});
    auto done = runSequence(*plan, 25000, run.driver, run);
    ASSERT_TRUE(done.ok());
    EXPECT_EQ(run.rewinds, 1);
    // The paused picture is shown twice, and the run then goes on to the next one.
    EXPECT_EQ(run.shown, (QStringList{"p0001.bmp", "p0001.bmp", "p0002.bmp"}));
    EXPECT_EQ(run.texts(), (QStringList{"Hi", "Hi"}));
    EXPECT_TRUE(pausing.violations().isEmpty()) << pausing.violations().join(QLatin1Char(';')).toStdString();
}

} // namespace
