#include "quendra/value_conversion.h"

#include <cmath>
#include <exception>

#include "base/ascii_text.h"
#include "quendra/text_resources.h"
#include "text/conversion_error.h"
#include "text/date_template.h"
#include "text/format_text.h"
#include "text/number_text.h"

namespace quendra {
namespace {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

// Built with append: g++ 12 at -O3 reports a false -Wrestrict for the operator+ chain.
std::string Quoted(std::string_view text, std::string_view what) {
  std::string reason;
  reason.reserve(text.size() + what.size() + 26);
  reason.append(1, '\'').append(text).append("' is not a valid ").append(what).append(" value");
  return reason;
}

// Decimal marks are read as "." whatever the process locale says, so the outcome never depends on
// the host's regional settings or on another thread.
constexpr char kDecimalSeparator = '.';

QuendraVariant Plain(const OleVariant& value) {
  return value.raw();  // numbers, dates and booleans own nothing
}

// The hot types made in place, without an OleVariant in between.
QuendraVariant PlainDouble(VarType type, double value) {
  QuendraVariant v{};
  v.Type = static_cast<uint16_t>(type);
  v.Value.Double = value;
  return v;
}
QuendraVariant PlainInt64(int64_t value) {
  QuendraVariant v{};
  v.Type = static_cast<uint16_t>(VarType::Int64);
  v.Value.Int64 = value;
  return v;
}
QuendraVariant PlainInt32(int32_t value) {
  QuendraVariant v{};
  v.Type = static_cast<uint16_t>(VarType::Int32);
  v.Value.Int32 = value;
  return v;
}

QuendraVariant ConvertBoolean(std::string_view copy) {
  if (std::optional<double> number = ParseFloatText(copy, kDecimalSeparator)) {
    return Plain(OleVariant::from_bool(*number != 0));
  }
  if (EqualsIgnoringAsciiCase(copy, "True")) return Plain(OleVariant::from_bool(true));
  if (EqualsIgnoringAsciiCase(copy, "False")) return Plain(OleVariant::from_bool(false));
  throw ConversionError(Quoted(copy, "boolean"));
}

// Read in place; only a text with a comma is copied (into `scratch`) to have its marks rewritten.
QuendraVariant ConvertFloat(std::string_view text, std::string& scratch) {
  if (text.find(',') != std::string_view::npos) {
    scratch.assign(text);
    for (char& c : scratch) {
      if (c == '.' || c == ',') c = kDecimalSeparator;
    }
    text = scratch;
  }
  std::optional<double> value = ParseFloatText(text, kDecimalSeparator);
  if (!value) throw ConversionError(Quoted(text, "floating point"));
  return PlainDouble(VarType::Double, *value);
}

// The module's log may be missing in a test, and a failing log must not make the conversion fail.
void Log(const ValueConversionContext& context, const std::string& message) noexcept {
  try {
    if (context.log) context.log(0, message);
  } catch (...) {
  }
}

template <typename Parse, typename Make>
QuendraVariant ConvertInteger(std::string_view copy, Parse parse, Make make) {
  auto value = parse(copy);
  if (!value) throw ConversionError(Quoted(copy, "integer"));
  return make(*value);
}

// 0 date, 1 time, 2 date and time: the order of Templates.
int TemplateIndex(TParamDataType data_type) {
  return data_type == kDataDate ? 0 : data_type == kDataTime ? 1 : 2;
}

const std::string& TemplateFor(const ValueConversionSettings& settings, TParamDataType data_type) {
  const std::string* templates[] = {&settings.FmtDate_Text, &settings.FmtTime_Text,
                                    &settings.FmtDateTime_Text};
  return *templates[TemplateIndex(data_type)];
}

}  // namespace

namespace {

// The strict conversion into `out`; false after logging the reason. A text result may live in `scratch`.
bool TryConvert(const ValueConversionContext& context, TParamDataType data_type, std::string_view text,
                std::string& scratch, ItemValue& out) {
  const ValueConversionSettings& settings = context.settings;
  try {
    switch (data_type) {
      case kDataString: {
        std::string_view view = text;
        if (settings.StringVariablesMap != nullptr && !settings.StringVariablesMap->IsIdentity()) {
          scratch = settings.StringVariablesMap->Translate(text);
          view = scratch;
        }
        if (settings.LeftTrim_Checked) view = TrimLeftBlanks(view);
        if (settings.RightTrim_Checked) view = TrimRightBlanks(view);
        out = ItemValue::Text(view);
        return true;
      }
      case kDataBoolean:
        // Not trimmed: " true" is no boolean.
        out = {ConvertBoolean(text), {}, false};
        return true;
      case kDataFloat:
        out = {ConvertFloat(TrimBlanks(text), scratch), {}, false};
        return true;
      case kDataSmallint:
      case kDataWord:
      case kDataInteger:
      case kDataDWord:
      case kDataByte:
      case kDataShortint:
        // Every width reads as a signed 32-bit value; the declared width is not enforced.
        out = {ConvertInteger(TrimBlanks(text), ParseInt32Text, PlainInt32), {}, false};
        return true;
      case kDataInt64:
        out = {ConvertInteger(TrimBlanks(text), ParseInt64Text, PlainInt64), {}, false};
        return true;
      case kDataDate:
      case kDataTime:
      case kDataDateTime: {
        const std::string& tmpl = TemplateFor(settings, data_type);
        const std::string_view trimmed = TrimBlanks(text);
        try {
          // The clock is read only when a part of it is used.
          const bool use_now = settings.chkUseNowDate_Checked || settings.chkUseNowTime_Checked;
          const platform::LocalDateTime now =
              use_now ? platform::CurrentLocalDateTime() : platform::LocalDateTime{};
          double value = 0;
          if (settings.Templates && settings.Locale) {
            value = settings.Templates[TemplateIndex(data_type)].Read(trimmed, settings.chkUseNowDate_Checked,
                                                                      settings.chkUseNowTime_Checked, now);
          } else {
            const platform::LocaleInfo& locale =
                settings.Locale ? *settings.Locale
                                : LocaleDataForLcid(LocaleIdFromSetting(settings.spLocaleID_Value));
            value = DateTimeFromTemplate(tmpl, locale, trimmed, settings.chkUseNowDate_Checked,
                                         settings.chkUseNowTime_Checked, now);
          }
          out = {PlainDouble(VarType::Date, value), {}, false};
          return true;
        } catch (const ConversionError& e) {
          // The value as read (trimmed) and the template as configured, not their upper-cased forms.
          Log(context, FormatText(context.texts.ErrDateTimeConvert, {trimmed, tmpl, e.what()}));
          return false;
        }
      }
      default:  // Memo, Bytes, Blob, Currency and unknown types: the text as it is
        out = ItemValue::Text(text);
        return true;
    }
  } catch (const std::exception& e) {
    Log(context, FormatText(context.texts.ErrParamFormat, {e.what()}));
    return false;
  }
}

}  // namespace

bool TryFormatParamValue(const ValueConversionContext& context, TParamDataType data_type,
                         std::string_view text, OleVariant& out) {
  std::string scratch;
  ItemValue value;
  if (!TryConvert(context, data_type, text, scratch, value)) return false;
  try {
    out = value.ToVariant();
  } catch (const std::exception& e) {
    Log(context, FormatText(context.texts.ErrParamFormat, {e.what()}));
    return false;
  }
  return true;
}

ItemValue ConvertParamValue(const ValueConversionContext& context, std::optional<TParamDataType> data_type,
                            std::string_view text, std::string& scratch) {
  ItemValue result;
  try {
    if (data_type && TryConvert(context, *data_type, text, scratch, result)) return result;
  } catch (...) {
    // Out of memory while logging a failure: the value still goes out, as its text.
  }
  return ItemValue::Text(text);
}

OleVariant FormatParamValue(const ValueConversionContext& context, std::optional<TParamDataType> data_type,
                            std::string_view text) {
  std::string scratch;
  return ConvertParamValue(context, data_type, text, scratch).ToVariant();
}

ConversionSnapshot::ConversionSnapshot(const TDataSourceCfg& cfg) {
  static_cast<TSettingValues&>(settings_) = cfg;
  string_map_ = cfg.TranslationTable(TDataSourceCfg::kStringVariablesTable);
  settings_.StringVariablesMap = string_map_.get();
  // Locale data lives as long as the process.
  settings_.Locale = &LocaleDataForLcid(LocaleIdFromSetting(cfg.spLocaleID_Value));
  templates_[0] = CompiledDateTemplate(settings_.FmtDate_Text, *settings_.Locale);
  templates_[1] = CompiledDateTemplate(settings_.FmtTime_Text, *settings_.Locale);
  templates_[2] = CompiledDateTemplate(settings_.FmtDateTime_Text, *settings_.Locale);
  settings_.Templates = templates_;
}

std::int32_t LocaleIdFromSetting(double value) {
  if (!std::isfinite(value)) return 0;
  double truncated = std::trunc(value);
  if (truncated < -2147483648.0 || truncated > 2147483647.0) return 0;
  return static_cast<std::int32_t>(truncated);
}

}  // namespace quendra
