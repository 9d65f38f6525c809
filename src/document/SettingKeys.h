#pragma once

#include <QLatin1StringView>

// The keys of a simulation document's settings record and of the rows of its three lists. They
// are the document's interface: the file's reader and writer, the window, the batch tool, the runs
// and the engine all name a setting by them, and their texts never change.
namespace sorvane::SettingKeys {

inline constexpr QLatin1StringView modelPath{"modelPath"};
inline constexpr QLatin1StringView startDay{"startDay"};
inline constexpr QLatin1StringView stepsPerDay{"stepsPerDay"};
inline constexpr QLatin1StringView runLength{"runLength"};
inline constexpr QLatin1StringView reportStep{"reportStep"};
inline constexpr QLatin1StringView dimensions{"dimensions"};
// Read from the file and written back; nothing else uses it.
inline constexpr QLatin1StringView gcd{"GCD"};

// The three lists of rows.
inline constexpr QLatin1StringView outputs{"outputs"};
inline constexpr QLatin1StringView initializations{"initializations"};
inline constexpr QLatin1StringView steppers{"steppers"};

// The keys of a row.
inline constexpr QLatin1StringView portPath{"portPath"};
inline constexpr QLatin1StringView outputPath{"outputPath"};
inline constexpr QLatin1StringView coordinates{"coordinates"};
inline constexpr QLatin1StringView value{"value"};
inline constexpr QLatin1StringView start{"start"};
inline constexpr QLatin1StringView step{"step"};
inline constexpr QLatin1StringView stop{"stop"};

} // namespace sorvane::SettingKeys
