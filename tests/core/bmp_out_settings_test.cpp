// The bitmap-export presets: per-tool defaults, fixed depths, damaged values, profile round trips.
#include "core/bmp_out_settings.h"

#include "core/ini_store.h"

#include "support/test_data.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace glyfex::core;

namespace {

// Builds an in-memory store from LF-separated text and reads every preset leniently, with
// DefaultBmpOutPreset as the current preset; frameHeight defaults to a PAL frame and only matters
// for defaults that follow the frame height.
BmpOutPresets readText(const QString &text, int frameHeight = PalFrameHeight)
{
    IniStore store;
    store.setStrings(text.split(u'\n'));
    return readBmpOutPresets(store, DefaultBmpOutPreset, frameHeight);
}

} // namespace

TEST(BmpOutPresets, AFileWithoutPresetsGivesEachToolsDefaults)
{
    // Empty text has no sections, so every preset keeps its tool's defaults.
    const BmpOutPresets p = readText(QString());
    const BmpOutSettings &scenarist = p.presets[PresetSonicScenarist];
    EXPECT_EQ(scenarist.cropMinX, 720);
    EXPECT_EQ(scenarist.cropMinY, 574);
    EXPECT_EQ(scenarist.depth, BmpOutSettings::FourBits);
    EXPECT_EQ(scenarist.customColour, (std::array<uint32_t, 4>{0, 0xFFFFFF, 0xFF0000, 0x808080}));
    EXPECT_EQ(p.presets[PresetIAuthor].customColour, (std::array<uint32_t, 4>{0, 0xFFFFFF, 0, 0x808080}));
    EXPECT_EQ(p.presets[PresetIAuthor].cropMinX, 16);
    EXPECT_EQ(p.presets[PresetSpruceDvdMaestro].cropDivL, 8);
    EXPECT_EQ(p.presets[PresetSpruceDvdMaestro].cropDivT, 2);
    EXPECT_EQ(p.presets[PresetSonicDvdCreator].depth, BmpOutSettings::EightBits);
    // The default preset becomes current, and settings holds a copy of that preset.
    EXPECT_EQ(p.current, PresetSonicScenarist);
    EXPECT_TRUE(p.settings == scenarist);
    // An NTSC frame lowers the full-frame tools' minimum height with it.
    EXPECT_EQ(readText(QString(), 480).presets[PresetPinnacleImpression].cropMinY, 478);
}

TEST(BmpOutPresets, DepthIsReadOnlyWhereTheToolLetsTheUserChooseIt)
{
    // Preset 0 keeps four bits although the file asks for 8, and preset 2 keeps eight bits
    // although the file asks for 4, so those depths are fixed. Presets 1 and 3 take what the file
    // gives. The unreadable "abc" leaves preset 4 at four bits, and preset 5 has no section, so it
    // keeps its default.
    const BmpOutPresets p = readText(QStringLiteral("[BMPOUT 0]\nColors_BitPerPixel=8\n"
                                                    "[BMPOUT 1]\nColors_BitPerPixel=8\n"
                                                    "[BMPOUT 2]\nColors_BitPerPixel=4\n"
                                                    "[BMPOUT 3]\nColors_BitPerPixel=264\n"
                                                    "[BMPOUT 4]\nColors_BitPerPixel=abc\n"));
    EXPECT_EQ(p.presets[0].depth, BmpOutSettings::FourBits);
    EXPECT_EQ(p.presets[1].depth, BmpOutSettings::EightBits);
    EXPECT_EQ(p.presets[2].depth, BmpOutSettings::EightBits);
    EXPECT_EQ(p.presets[3].depth, BmpOutSettings::EightBits) << "264 keeps 8 in its low byte";
    EXPECT_EQ(p.presets[4].depth, BmpOutSettings::FourBits);
    EXPECT_EQ(p.presets[5].depth, BmpOutSettings::EightBits);
}

TEST(BmpOutPresets, ValuesOutsideTheirFieldsRangeTakeTheDefault)
{
    // Each row writes one key into preset 1 and pulls one field out as an int through a
    // non-capturing lambda that converts to a plain function pointer. An expected value that
    // differs from the written one is preset 1's default. 576 and -576 are accepted edges, and $10
    // is read as hex 16. 66256 is 65536 + 720, so its low 16 bits give 720, which is in range. 260
    // is 256 + 4, so its low byte gives 4.
    const struct {
        const char *line;
        int (*field)(const BmpOutSettings &);
        int expected;
    } rows[] = {
        {"Cropping_DivX=0", [](const BmpOutSettings &b) { return int(b.cropDivX); }, 8},
        {"Cropping_DivY=256", [](const BmpOutSettings &b) { return int(b.cropDivY); }, 2},
        {"Cropping_DivL=0", [](const BmpOutSettings &b) { return int(b.cropDivL); }, 1},
        {"Cropping_DivT=33", [](const BmpOutSettings &b) { return int(b.cropDivT); }, 1},
        {"Cropping_MinX=721", [](const BmpOutSettings &b) { return int(b.cropMinX); }, 16},
        {"Cropping_MinY=577", [](const BmpOutSettings &b) { return int(b.cropMinY); }, 50},
        {"Cropping_MinY=576", [](const BmpOutSettings &b) { return int(b.cropMinY); }, 576},
        {"Cropping_MinX=66256", [](const BmpOutSettings &b) { return int(b.cropMinX); }, 720}, // its low 16 bits
        {"Cropping_DivX=260", [](const BmpOutSettings &b) { return int(b.cropDivX); }, 4},       // its low byte
        {"Cropping_XPosMode=3", [](const BmpOutSettings &b) { return int(b.cropXPosMode); }, 1},
        {"Cropping_PosShift.X=-721", [](const BmpOutSettings &b) { return b.cropShiftX; }, 0},
        {"Cropping_PosShift.Y=-576", [](const BmpOutSettings &b) { return b.cropShiftY; }, -576},
        {"Colors_CustContrast_1=16", [](const BmpOutSettings &b) { return int(b.customContrast[1]); }, 15},
        {"Colors_CustColor_2=-1", [](const BmpOutSettings &b) { return int(b.customColour[2]); }, 0xFF0000},
        {"Positioning_XPosMode=4", [](const BmpOutSettings &b) { return int(b.posXMode); }, 0},
        {"Positioning_SetTo.X=720", [](const BmpOutSettings &b) { return b.posSetX; }, 0},
        {"Positioning_SetTo.Y=575", [](const BmpOutSettings &b) { return b.posSetY; }, 575},
        {"Positioning_PosShift.Y=$10", [](const BmpOutSettings &b) { return b.posShiftY; }, 16},
    };
    for (const auto &row : rows) {
        // A failing row is reported together with the key line that caused it.
        SCOPED_TRACE(row.line);
        // The section header limits the key to preset 1, so the other presets stay at their
        // defaults.
        const BmpOutPresets p = readText(QStringLiteral("[BMPOUT 1]\n") + QString::fromLatin1(row.line));
        EXPECT_EQ(row.field(p.presets[1]), row.expected);
    }
}

TEST(BmpOutPresets, AProfileRoundTripsAndKeepsTheOtherSections)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("profile.ini"));
    // A non-preset section with CRLF line ends is written first, so the test can check that saving
    // leaves it in place.
    glyfex::test::writeBytes(path, "[CONFIG]\r\nActivePage=20\r\n");

    // The test starts from the defaults and changes nearly every field of one preset, so the round
    // trip covers booleans, negative shifts, colour and contrast arrays, and the depth.
    BmpOutPresets p = readText(QString());
    BmpOutSettings &b = p.presets[PresetSpruceDvdMaestro];
    b.croppingEnabled = false;
    b.cropMinX = 100;
    b.cropShiftY = -12;
    b.customColours = true;
    b.customColour = {1, 2, 3, 0xFFFFFF};
    b.customContrast = {15, 0, 7, 1};
    b.depth = BmpOutSettings::EightBits;
    b.compress = true;
    b.positioningEnabled = true;
    b.posXMode = 3;
    b.posSetX = 719;
    b.posYMode = 2;
    b.posShiftX = -720;
    // The current settings are not part of a profile.
    p.settings.cropMinX = 333;
    // Only the presets are saved. The 333 put into settings must not reach the file or come back
    // from it.
    ASSERT_TRUE(saveBmpOutPresets(path, p).ok());

    // Loading with PresetSpruceDvdMaestro as current makes settings a copy of that preset. That is
    // why it equals the edited b and not the changed p.settings.
    const auto back = loadBmpOutPresets(path, PresetSpruceDvdMaestro);
    ASSERT_TRUE(back.ok());
    for (int n = 0; n < BmpOutPresetCount; ++n)
        EXPECT_TRUE(back->presets[n] == p.presets[n]) << "preset " << n;
    EXPECT_TRUE(back->settings == b);
    const auto store = IniStore::open(path);
    EXPECT_EQ(store->readString(QStringLiteral("CONFIG"), QStringLiteral("ActivePage")), QStringLiteral("20"));
    // Preset 0's depth, which reading ignores, is not written at all. Preset 4's depth is written
    // as "8".
    EXPECT_FALSE(store->valueExists(QStringLiteral("BMPOUT 0"), QStringLiteral("Colors_BitPerPixel")));
    EXPECT_EQ(store->readString(QStringLiteral("BMPOUT 4"), QStringLiteral("Colors_BitPerPixel")), QStringLiteral("8"));
}

// The same blocked path is tried for both loading and saving.
TEST(BmpOutPresets, AnUnreadableProfileIsAnError)
{
    QTemporaryDir dir;
    // A folder where the profile should be: it cannot be read as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("profile.ini")));
    // A directory cannot be opened as a profile, so the load reports an error and does not hand
    // back defaults.
    const auto loaded = loadBmpOutPresets(dir.filePath(QStringLiteral("profile.ini")), 0);
    EXPECT_FALSE(loaded.ok());
    const auto saved = saveBmpOutPresets(dir.filePath(QStringLiteral("profile.ini")), readText(QString()));
    ASSERT_FALSE(saved.ok());
    // The save is what failed, and it says so.
    EXPECT_TRUE(saved.error().message().startsWith(QStringLiteral("Cannot write settings file"))) << qPrintable(saved.error().message());
}

namespace {

// The store is named profile.ini so that error messages can be checked for the file name. A parse
// failure from fromBytes is returned as it is. Otherwise the strict profile reader runs with
// PresetSpruceDvdMaestro as current.
glyfex::core::Result<BmpOutPresets> readProfileText(const QByteArray &text)
{
    auto store = IniStore::fromBytes(text, QStringLiteral("profile.ini"));
    if (!store)
        return store.error();
    return readBmpOutProfile(*store, PresetSpruceDvdMaestro);
}

} // namespace

// Unlike the lenient reader, which falls back to defaults, the profile reader refuses the whole
// file at its first bad value. The message names the section and the key, and gives the value with
// its allowed range or the reason it is not a number.
TEST(BmpOutProfile, IsTakenWholeOrRefusedWithItsPlace)
{
    struct Case {
        const char *text;
        const char *error; // empty: accepted
    };
    // Hex in both $ and 0x forms is accepted. A file needs at least one section from BMPOUT 0 to
    // BMPOUT 5. The colour case checks only the start of its message, without the section or the
    // upper bound.
    const Case cases[] = {
        {"[BMPOUT 2]\nCropping_MinX=100\n", ""},
        {"[BMPOUT 2]\nCropping_MinX=$10\nColors_CustColor_3=0xFFFFFF\n", ""},
        {"[BMPOUT 2]\nCropping_MinX=0\n", "[BMPOUT 2] Cropping_MinX: 0 is outside 1..720"},
        {"[BMPOUT 5]\nPositioning_PosShift.Y=-577\n", "[BMPOUT 5] Positioning_PosShift.Y: -577 is outside -576..576"},
        {"[BMPOUT 0]\nColors_CustColor_1=16777216\n", "Colors_CustColor_1: 16777216 is outside"},
        {"[BMPOUT 1]\nColors_Compress=yes\n", "[BMPOUT 1] Colors_Compress: \"yes\" is not a number"},
        {"[BMPOUT 1]\nColors_Compress=2\n", "outside 0..1"},
        {"[BMPOUT 4]\nColors_BitPerPixel=16\n", "16 is neither 4 nor 8"},
        {"[Glyfex]\nLanguage=English\n", "no [BMPOUT 0] to [BMPOUT 5] section"},
    };
    for (const Case &c : cases) {
        const auto read = readProfileText(c.text);
        // An empty error string marks a case that must be accepted.
        if (!*c.error) {
            ASSERT_TRUE(read.ok()) << c.text << read.error().message().toStdString();
            EXPECT_EQ(read->current, PresetSpruceDvdMaestro);
            continue;
        }
        ASSERT_FALSE(read.ok()) << c.text;
        EXPECT_TRUE(read.error().message().contains(QLatin1String(c.error))) << read.error().message().toStdString();
        // Every refusal also names the file it came from.
        EXPECT_TRUE(read.error().message().contains(QStringLiteral("profile.ini"))) << read.error().message().toStdString();
    }
}

TEST(BmpOutProfile, MissingOrOversizedFilesAreRefused)
{
    QTemporaryDir dir;
    EXPECT_FALSE(loadBmpOutProfile(dir.filePath(QStringLiteral("none.ini")), 0).ok());
    const QString big = dir.filePath(QStringLiteral("big.ini"));
    // 300 * 1024 semicolons after a valid header make the file too large, so the refusal comes
    // from the file's size and not from its content.
    glyfex::test::writeBytes(big, "[BMPOUT 0]\n" + QByteArray(300 * 1024, ';'));
    const auto read = loadBmpOutProfile(big, 0);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().message().contains(QStringLiteral("more than a profile can be"))) << read.error().message().toStdString();
}
