// The bitmap-export presets in the configuration or a profile file: sections "BMPOUT 0" to "BMPOUT 5".
#include "core/bmp_out_settings.h"

#include "core/config.h"
#include "core/file_read.h"
#include "core/ini_store.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace glyfex::core {

namespace {

// Only these tools let the user choose the depth, so only their sections hold it.
bool storesDepth(int preset)
{
    // readBmpOutPresets, writeBmpOutPresets and readBmpOutProfile all ask this, so for every other
    // preset Colors_BitPerPixel is neither read, written nor checked.
    return preset == PresetPhilipsSvcd || preset == PresetSonicScenarist || preset == PresetSpruceDvdMaestro;
}

// Preset 3 gives the section "BMPOUT 3"; the number is not padded.
QString sectionOf(int preset)
{
    return QStringLiteral("BMPOUT ") + QString::number(preset);
}

// The keys of one preset in the order of a new section, with defaults and ranges.
template <class V>
void visitPreset(const QString &s, BmpOutSettings &b, const BmpOutSettings &d, int frameHeight, V &v)
{
    // V is IniKeyReader, IniKeyWriter or ProfileChecker. Each call passes the section, the key,
    // the field to fill or write, its default from d and, for integers, the lowest and highest
    // value allowed.
    v.boolean(s, "Cropping_Enabled", b.croppingEnabled, d.croppingEnabled);
    v.integer(s, "Cropping_MinX", b.cropMinX, d.cropMinX, 1, 720);
    // Only this range depends on the caller. The highest MinY is the frameHeight passed in, and
    // writeBmpOutPresets passes PalFrameHeight.
    v.integer(s, "Cropping_MinY", b.cropMinY, d.cropMinY, 1, frameHeight);
    v.integer(s, "Cropping_DivX", b.cropDivX, d.cropDivX, 1, 32);
    v.integer(s, "Cropping_DivY", b.cropDivY, d.cropDivY, 1, 32);
    v.integer(s, "Cropping_XPosMode", b.cropXPosMode, d.cropXPosMode, 0, 2);
    v.integer(s, "Cropping_YPosMode", b.cropYPosMode, d.cropYPosMode, 0, 2);
    v.integer(s, "Cropping_PosShift.X", b.cropShiftX, d.cropShiftX, -720, 720);
    v.integer(s, "Cropping_PosShift.Y", b.cropShiftY, d.cropShiftY, -576, 576);
    v.integer(s, "Cropping_DivL", b.cropDivL, d.cropDivL, 1, 32);
    v.integer(s, "Cropping_DivT", b.cropDivT, d.cropDivT, 1, 32);
    v.boolean(s, "Colors_Custom", b.customColours, d.customColours);
    // Four colour and contrast pairs with keys suffixed 0 to 3. They alternate colour, contrast
    // for each index, so a new section lists them interleaved. Colours are 24-bit values up to
    // 0xFFFFFF and contrasts run 0 to 15.
    for (int i = 0; i < 4; ++i) {
        v.integer(s, "Colors_CustColor_" + QString::number(i), b.customColour[i], d.customColour[i], 0, 0xFFFFFF);
        v.integer(s, "Colors_CustContrast_" + QString::number(i), b.customContrast[i], d.customContrast[i], 0, 15);
    }
}

// The keys that follow Colors_BitPerPixel. Callers handle the depth between visitPreset and this
// walk, so in a new section the depth key sits between the two groups.
template <class V>
void visitPresetTail(const QString &s, BmpOutSettings &b, const BmpOutSettings &d, V &v)
{
    v.boolean(s, "Colors_Compress", b.compress, d.compress);
    v.boolean(s, "Positioning_Enabled", b.positioningEnabled, d.positioningEnabled);
    v.integer(s, "Positioning_XPosMode", b.posXMode, d.posXMode, 0, 3);
    v.integer(s, "Positioning_SetTo.X", b.posSetX, d.posSetX, 0, 719);
    v.integer(s, "Positioning_PosShift.X", b.posShiftX, d.posShiftX, -720, 720);
    v.integer(s, "Positioning_YPosMode", b.posYMode, d.posYMode, 0, 3);
    v.integer(s, "Positioning_SetTo.Y", b.posSetY, d.posSetY, 0, 575);
    v.integer(s, "Positioning_PosShift.Y", b.posShiftY, d.posShiftY, -576, 576);
}

// Kept outside the walks because only the storesDepth presets hold it and it maps to an enum
// rather than a plain field.
const QString BitPerPixel = QStringLiteral("Colors_BitPerPixel");

// Checks the keys a profile holds without changing anything: the first value that is no number or
// lies outside its field's range is remembered with its place.
struct ProfileChecker {
    // A reference, so the checker must not outlive the IniStore it inspects.
    const IniStore &store;
    // Stays empty until the first fault. readBmpOutProfile's loop stops as soon as it is set.
    QString problem;

    void note(const QString &section, const QString &key, const QString &why)
    {
        // Later faults are dropped, so the message always names the first bad key in walk order.
        if (problem.isEmpty())
            problem = QStringLiteral("[%1] %2: %3").arg(section, key, why);
    }
    // The key's number, or nothing when the key is missing or (noted) no number.
    std::optional<int> number(const QString &section, const QString &name)
    {
        // A missing key is not a fault, since reading later falls back to the preset's default.
        if (!store.valueExists(section, name))
            return std::nullopt;
        // Two different defaults tell a number from text that only parses to the default.
        const int v = store.readInteger(section, name, 0);
        // For example, the text "abc" reads as 0 with default 0 and as 1 with default 1, so the
        // two reads differ and it is reported. "12" reads 12 both times and passes.
        if (v != store.readInteger(section, name, 1)) {
            // Only the first 40 characters of the stored text are quoted, which keeps the message
            // short for long junk values.
            note(section, name, QStringLiteral("\"%1\" is not a number").arg(store.readString(section, name).left(40)));
            return std::nullopt;
        }
        return v;
    }
    template <class Key>
    void check(const QString &section, const Key &key, int lowest, int highest)
    {
        // Key may be a character literal or a QString. It is converted once so the lookup and the
        // message use the same name.
        const QString name = QString(key);
        const auto v = number(section, name);
        // A missing or non-numeric key yields no value, so no range message is added on top of the
        // number message.
        if (v && (*v < lowest || *v > highest))
            note(section, name, QStringLiteral("%1 is outside %2..%3").arg(*v).arg(lowest).arg(highest));
    }
    template <class Key>
    void boolean(const QString &section, const Key &key, bool, bool)
    {
        // Booleans must be stored as 0 or 1. A stored 2 is reported as "2 is outside 0..1".
        check(section, key, 0, 1);
    }
    template <class Key, class T>
    void integer(const QString &section, const Key &key, T, T, int lowest, int highest, StoredAs = StoredAs::Whole)
    {
        check(section, key, lowest, highest);
    }
};

// The largest profile read: six sections of a few dozen short lines need far less.
constexpr qint64 kMaxProfileSize = 256 * 1024;

} // namespace

void followFrameHeight(BmpOutPresets &presets, int frameHeight)
{
    // A frame height of 0 counts as PAL.
    const bool pal = frameHeight == 0 || frameHeight == PalFrameHeight;
    const auto follow = [pal](BmpOutSettings &b) {
        // These branches move the full-frame minimum height (frame height minus 2, as
        // defaultBmpOutPreset sets it) from one standard to the other. Values outside the tested
        // bands stay unchanged.
        if (!pal && b.cropMinY >= PalFrameHeight - 2)
            b.cropMinY = NtscFrameHeight - 2;
        else if (pal && b.cropMinY >= NtscFrameHeight - 2 && b.cropMinY <= NtscFrameHeight)
            b.cropMinY = PalFrameHeight - 2;
    };
    for (BmpOutSettings &b : presets.presets)
        follow(b);
    // The working copy is adjusted as well as each stored preset, so it keeps matching the preset
    // it came from.
    follow(presets.settings);
}

int exportFrameHeight(int sourceHeight, bool ntsc)
{
    // Heights up to PalFrameHeight pass through unchanged. Only taller sources are replaced by the
    // standard that ntsc selects.
    if (sourceHeight <= PalFrameHeight)
        return sourceHeight;
    return ntsc ? NtscFrameHeight : PalFrameHeight;
}

BmpOutSettings defaultBmpOutPreset(int preset, int frameHeight)
{
    BmpOutSettings b;
    // These presets crop to the whole frame by default: width 720 and height frameHeight minus 2.
    const bool fullFrame = preset == PresetSonicDvdCreator || preset == PresetSonicScenarist
        || preset == PresetPinnacleImpression;
    if (fullFrame) {
        b.cropMinX = 720;
        b.cropMinY = uint16_t(frameHeight - 2);
    }
    // The Spruce preset aligns the crop's left edge to 8 pixels and its top edge to 2 lines; the
    // others keep the struct's own values.
    if (preset == PresetSpruceDvdMaestro) {
        b.cropDivL = 8;
        b.cropDivT = 2;
    }
    if (preset == PresetIAuthor)
        b.customColour[2] = 0x000000;
    return b;
}

BmpOutPresets readBmpOutPresets(const IniStore &store, int current, int frameHeight)
{
    BmpOutPresets result;
    const IniKeyReader reader{store};
    for (int n = 0; n < BmpOutPresetCount; ++n) {
        // Each preset starts from its own defaults, so keys missing from its section keep them.
        const BmpOutSettings d = defaultBmpOutPreset(n, frameHeight);
        BmpOutSettings &b = result.presets[n];
        b = d;
        const QString s = sectionOf(n);
        visitPreset(s, b, d, frameHeight, reader);
        if (storesDepth(n)) {
            // 8 bits (in the low byte, as the byte field keeps it) or 4 bits; anything else is the default 4 bits.
            b.depth = uint8_t(store.readInteger(s, BitPerPixel, 4)) == 8 ? BmpOutSettings::EightBits
                                                                         : BmpOutSettings::FourBits;
        }
        visitPresetTail(s, b, d, reader);
    }
    // These tools take one depth only.
    result.presets[PresetIAuthor].depth = BmpOutSettings::FourBits;
    result.presets[PresetSonicDvdCreator].depth = BmpOutSettings::EightBits;
    result.presets[PresetPinnacleImpression].depth = BmpOutSettings::EightBits;
    // An index outside 0..BmpOutPresetCount-1 falls back to DefaultBmpOutPreset. settings then
    // becomes a copy of that preset, taken after the fixed depths above are applied.
    result.current = current >= 0 && current < BmpOutPresetCount ? current : DefaultBmpOutPreset;
    result.settings = result.presets[result.current];
    return result;
}

void writeBmpOutPresets(IniStore &store, const BmpOutPresets &presets)
{
    const IniKeyWriter writer{store};
    for (int n = 0; n < BmpOutPresetCount; ++n) {
        // The walk takes non-const references, so a copy is made. It also serves as its own
        // default.
        BmpOutSettings b = presets.presets[n];
        const QString s = sectionOf(n);
        // The frame height only sets cropMinY's range in the walk; writing always passes the PAL
        // height.
        visitPreset(s, b, b, PalFrameHeight, writer);
        if (storesDepth(n))
            store.writeInteger(s, BitPerPixel, b.depth == BmpOutSettings::EightBits ? 8 : 4);
        visitPresetTail(s, b, b, writer);
    }
}

// Reads without validating, unlike loadBmpOutProfile. Keys that cannot be used fall back to the
// reader's handling.
Result<BmpOutPresets> loadBmpOutPresets(const QString &path, int current, int frameHeight)
{
    auto store = IniStore::open(path);
    if (!store)
        return store.error();
    return readBmpOutPresets(*store, current, frameHeight);
}

Result<BmpOutPresets> readBmpOutProfile(const IniStore &store, int current, int frameHeight)
{
    // what heads every error message and where names the store's file.
    const QString what = QStringLiteral("The bitmap settings profile cannot be loaded");
    const QString where = store.fileName();
    bool anySection = false;
    ProfileChecker checker{store, {}};
    // The loop stops at the first fault, because only one problem is reported.
    for (int n = 0; n < BmpOutPresetCount && checker.problem.isEmpty(); ++n) {
        const QString s = sectionOf(n);
        // A missing or empty section is skipped. It is neither checked nor counted, and reading
        // later gives that preset its defaults.
        if (store.readSection(s).isEmpty())
            continue;
        anySection = true;
        // The checker ignores b and d, but the walk's signature needs both.
        BmpOutSettings b = defaultBmpOutPreset(n, frameHeight);
        const BmpOutSettings d = b;
        visitPreset(s, b, d, frameHeight, checker);
        if (storesDepth(n)) {
            const auto depth = checker.number(s, BitPerPixel);
            // Only 4 and 8 are depths. A stored 16 is reported as "16 is neither 4 nor 8".
            if (depth && *depth != 4 && *depth != 8)
                checker.note(s, BitPerPixel, QStringLiteral("%1 is neither 4 nor 8").arg(*depth));
        }
        visitPresetTail(s, b, d, checker);
    }
    // A bad value is reported before a missing section, though both stop the load.
    if (!checker.problem.isEmpty())
        return makeError(what, where, checker.problem);
    if (!anySection)
        return makeError(what, where, QStringLiteral("it holds no [BMPOUT 0] to [BMPOUT 5] section"));
    // After checking passes, the same store is read again, this time into real presets.
    return readBmpOutPresets(store, current, frameHeight);
}

Result<BmpOutPresets> loadBmpOutProfile(const QString &path, int current, int frameHeight)
{
    const QString what = QStringLiteral("The bitmap settings profile cannot be loaded");
    const QString where = QDir::toNativeSeparators(path);
    // Testing existence first gives a missing file its own message, separate from read failures.
    if (!QFileInfo::exists(path))
        return makeError(what, where, QStringLiteral("there is no such file"));
    // The lambda builds the message used when the file exceeds kMaxProfileSize, quoting both
    // sizes.
    const auto bytes = readPlainFile(path, kMaxProfileSize, what, [&](qint64 size) {
        return makeError(what, where,
                         QStringLiteral("it is %1 bytes long, more than a profile can be (%2)").arg(size).arg(kMaxProfileSize));
    });
    if (!bytes)
        return bytes.error();
    // The bytes are parsed with the path attached, so later errors and fileName refer to it.
    auto store = IniStore::fromBytes(*bytes, path);
    if (!store)
        return store.error();
    return readBmpOutProfile(*store, current, frameHeight);
}

Result<void> saveBmpOutPresets(const QString &path, const BmpOutPresets &presets)
{
    auto store = openSettingsForSave(path);
    if (!store)
        return store.error();
    writeBmpOutPresets(*store, presets);
    // The presets go into the store first, and updateFile's result becomes the save's outcome.
    return store->updateFile();
}

} // namespace glyfex::core
