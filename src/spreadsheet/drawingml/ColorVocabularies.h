#pragma once
// DrawingML colour vocabularies: the colour transform names, the 140 preset
// colours and the scheme (theme) colour names. The tables are the single
// source for the chart colour reader and for the start-up vocabularies, which
// build their own dictionaries from them in the order given here.

#include "common/base/ColorValue.h"

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

// Position of the DrawingML transform element name in ColorTransformNames.
enum class TColorTransformation : std::uint8_t {
    Red, RedMod, RedOff,
    Green, GreenMod, GreenOff,
    Blue, BlueMod, BlueOff,
    Hue, HueMod, HueOff,
    Sat, SatMod, SatOff,
    Lum, LumMod, LumOff,
    Shade, Tint, Gray, Comp, Inv, Gamma, InvGamma,
};

inline constexpr std::size_t ColorTransformationCount = 25;

// The transform element names in code order ("alpha", "alphaMod" and
// "alphaOff" are not transforms of the list).
extern const std::array<QStringView, ColorTransformationCount> ColorTransformNames;

QString ColorTransformationToText(TColorTransformation t);
// Case-sensitive lookup of a transform element name.
std::optional<TColorTransformation> FindColorTransformation(QStringView name);

struct TPresetColorEntry {
    QStringView name;
    TColor color;
};

inline constexpr std::size_t PresetColorCount = 140;

// The preset colours ("val" of "prstClr") in the order the start-up
// vocabularies insert them.
extern const std::array<TPresetColorEntry, PresetColorCount> PresetColorTable;

// Case-sensitive lookup of a preset colour name.
std::optional<TColor> FindPresetColor(QStringView name);

// Scheme colour names in theme-index order: "dk1" 0 ... "bg2" 15.
extern const std::array<QStringView, 16> SchemeColorNames;

// Theme index of a scheme colour name; nothing for any other text.
std::optional<int> FindSchemeColorIndex(QStringView name);
