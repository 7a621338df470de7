#include "quendra/value_conversion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "base/ascii_text.h"
#include "quendra/text_resources.h"
#include "text/conversion_error.h"
#include "text/date_template.h"
#include "text/format_text.h"
#include "text/number_text.h"

namespace quendra {
namespace {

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

// The hot results are written straight into `out`: building a variant on the stack and copying it whole
// stalls on every value (a wide read of narrow writes just made).
void SetPlainBits(ItemValue& out, VarType type, uint64_t bits) noexcept {
  const uint64_t head = static_cast<uint16_t>(type);  // the type, its reserved words zero
  char* const to = reinterpret_cast<char*>(&out.plain);
  constexpr std::size_t kUsed = 2 * sizeof(uint64_t);
  static_assert(sizeof out.plain >= kUsed);
#ifdef __SSE2__
  // One store, so the list's copy of the variant reads it back at once.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                   _mm_set_epi64x(static_cast<long long>(bits), static_cast<long long>(head)));
#else
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + sizeof head, &bits, sizeof bits);
#endif
  std::memset(to + kUsed, 0, sizeof out.plain - kUsed);  // the rest of a wider union (64-bit Windows)
  out.is_text = false;
}
void SetDouble(ItemValue& out, VarType type, double value) noexcept {
  SetPlainBits(out, type, std::bit_cast<uint64_t>(value));
}
void SetInt64(ItemValue& out, int64_t value) noexcept {
  SetPlainBits(out, VarType::Int64, static_cast<uint64_t>(value));
}
void SetInt32(ItemValue& out, int32_t value) noexcept {
  SetPlainBits(out, VarType::Int32, static_cast<uint32_t>(value));
}
void SetText(ItemValue& out, std::string_view text) noexcept {
  out.text = text;
  out.is_text = true;
}

QuendraVariant ConvertBoolean(std::string_view copy) {
  if (std::optional<double> number = ParseFloatText(copy, kDecimalSeparator)) {
    return Plain(OleVariant::from_bool(*number != 0));
  }
  if (SameTextAscii(copy, "True")) return Plain(OleVariant::from_bool(true));
  if (SameTextAscii(copy, "False")) return Plain(OleVariant::from_bool(false));
  throw ConversionError(Quoted(copy, "boolean"));
}

// Read in place, "." and "," alike; only a failure copies the text, to quote it with its marks made one.
double ConvertFloat(std::string_view text, std::string& scratch) {
  if (std::optional<double> value = ParseFloatPointOrComma(text)) return *value;
  scratch.assign(text);
  std::replace(scratch.begin(), scratch.end(), ',', kDecimalSeparator);
  throw ConversionError(Quoted(scratch, "floating point"));
}

// The module's log may be missing in a test, and a failing log must not make the conversion fail.
void Log(const ValueConversionContext& context, const std::string& message) noexcept {
  try {
    if (context.log) context.log(0, message);
  } catch (...) {
  }
}

template <typename Parse>
auto ConvertInteger(std::string_view copy, Parse parse) {
  auto value = parse(copy);
  if (!value) throw ConversionError(Quoted(copy, "integer"));
  return *value;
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
[[gnu::always_inline]] inline bool TryConvert(const ValueConversionContext& context, TParamDataType data_type,
                                              std::string_view text, std::string& scratch, ItemValue& out) {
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
        SetText(out, view);
        return true;
      }
      case kDataBoolean:
        // Not trimmed: " true" is no boolean.
        out = {ConvertBoolean(text), {}, false};
        return true;
      case kDataFloat:
        SetDouble(out, VarType::Double, ConvertFloat(TrimBlanks(text), scratch));
        return true;
      case kDataSmallint:
      case kDataWord:
      case kDataInteger:
      case kDataDWord:
      case kDataByte:
      case kDataShortint:
        // Every width reads as a signed 32-bit value; the declared width is not enforced.
        SetInt32(out, ConvertInteger(TrimBlanks(text), ParseInt32Text));
        return true;
      case kDataInt64:
        SetInt64(out, ConvertInteger(TrimBlanks(text), ParseInt64Text));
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
          SetDouble(out, VarType::Date, value);
          return true;
        } catch (const ConversionError& e) {
          // The value as read (trimmed) and the template as configured, not their upper-cased forms.
          Log(context, FormatText(context.texts.ErrDateTimeConvert, {trimmed, tmpl, e.what()}));
          return false;
        }
      }
      default:  // Memo, Bytes, Blob, Currency and unknown types: the text as it is
        SetText(out, text);
        return true;
    }
  } catch (const std::exception& e) {
    Log(context, FormatText(context.texts.ErrParamFormat, {e.what()}));
    return false;
  }
}

}  // namespace

ItemValue ConvertParamValue(const ValueConversionContext& context, std::optional<TParamDataType> data_type,
                            std::string_view text, std::string& scratch) {
  // One result object on every path, made in the caller's place: a copy of it would stall (see SetPlainBits).
  ItemValue result;
  try {
    if (data_type && TryConvert(context, *data_type, text, scratch, result)) return result;
  } catch (...) {
    // Out of memory while logging a failure: the value still goes out, as its text.
  }
  SetText(result, text);  // a text value reads only `text`
  return result;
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
