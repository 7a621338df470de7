// Turning the text of a selected element or attribute value into the variant the host receives,
// by the data type of the rule that selected it.
//
// Never fails and never drops a value: a text that does not convert is logged (message type 0) and
// delivered as the text it came in as. Keeps no state; the settings are read at each call, so a
// reloaded configuration applies from the next value on. Any number of threads may convert at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/ole_variant.h"
#include "common/params_list.h"
#include "platform/locale_info.h"
#include "settings/data_source_cfg.h"
#include "text/date_template.h"
#include "text/param_data_type.h"
#include "text/translation_table.h"

namespace quendra {

class TTextResources;

// The configuration's setting values that the conversion reads (trimming, templates, locale), and what is
// made from them once.
struct ValueConversionSettings : TSettingValues {
  // The "String variables" map; nullptr leaves texts unchanged. Borrowed: it must outlive the call.
  const TzelTranslationTable* StringVariablesMap = nullptr;
  // The locale data of spLocaleID_Value when the caller has looked it up already (for a whole block, say);
  // nullptr: looked up at each date conversion.
  const platform::LocaleInfo* Locale = nullptr;
  // The three templates compiled for Locale, when the caller has done so for many values; nullptr: read
  // at each date conversion.
  const CompiledDateTemplate* Templates = nullptr;  // date, time, date and time
};

// The settings as one immutable whole, made from the configuration when its settings load (the templates
// compiled, the locale looked up, the String variables map held): packets read it without copying a field.
class ConversionSnapshot {
 public:
  explicit ConversionSnapshot(const TDataSourceCfg& cfg);
  ConversionSnapshot(const ConversionSnapshot&) = delete;
  ConversionSnapshot& operator=(const ConversionSnapshot&) = delete;
  const ValueConversionSettings& settings() const { return settings_; }

 private:
  ValueConversionSettings settings_;
  std::shared_ptr<const TzelTranslationTable> string_map_;
  CompiledDateTemplate templates_[3];
};

// The module's log operation: a message type (0 failure) and the message.
using ConversionLog = std::function<void(int message_type, const std::string& message)>;

// What one conversion needs; all borrowed for the length of the call.
struct ValueConversionContext {
  const ValueConversionSettings& settings;
  const TTextResources& texts;
  const ConversionLog& log;
};

// The value for the host: with no rule (`data_type` empty) the text unchanged; otherwise the
// converted value, or the text as it came in when the conversion failed. Always a value.
OleVariant FormatParamValue(const ValueConversionContext& context, std::optional<TParamDataType> data_type,
                            std::string_view text);

// FormatParamValue for the walk: the value as a list stores it, a number read in place or the text to be
// widened where it goes. A text the conversion made (a translated String value) is kept in `scratch`, so the
// result is valid until `scratch` changes.
ItemValue ConvertParamValue(const ValueConversionContext& context, std::optional<TParamDataType> data_type,
                            std::string_view text, std::string& scratch);

// `spLocaleID_Value` as the locale ID the template reader gets: truncated toward zero; a value
// beyond 32 bits (or not a number) gives 0, which no platform accepts, so the current locale is used.
std::int32_t LocaleIdFromSetting(double value);

}  // namespace quendra
