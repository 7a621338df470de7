// Trying settings on a sample: the sample goes through the same pipeline as a loaded instance's received data
// (RAW data map, cutting, Data packet map, filters, parse, rules, conversion), under a configuration that
// belongs to no instance, so settings not yet saved can be judged before they are. Nothing of a live
// instance, its clients or its settings store is read or changed.
//
// Threads: any thread; the call makes a data-source container whose client check timer belongs to it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/ole_variant.h"
#include "quendra/operator_texts.h"
#include "quendra/text_resources.h"
#include "settings/data_source_cfg.h"

namespace quendra {

// One value of one row, as the host would receive it.
struct SampleValue {
  int Row = 0;           // from 1, in the order the rows come
  std::string Name;      // the value's name
  std::string DataType;  // what the value is delivered as, a name of the data type list ("String" when a
                         // conversion failed and the text came through); "" for an empty value
  std::string Value;     // as text: numbers in plain decimal with ".", dates "YYYY-MM-DD HH:MM:SS"

  bool operator==(const SampleValue&) const = default;
};

struct SampleRun {
  std::vector<SampleValue> Values;
  // The settings check's warnings about the settings tried.
  std::vector<std::string> Warnings;
  // What the run logged, as the instance would have (a value that did not convert, a block that did not
  // parse, a filter expression that does not compile), each line as the log shows it without its title.
  std::vector<std::string> Log;
  std::size_t BlocksCut = 0;
  std::size_t BlocksAccepted = 0;  // cut and not dropped by a filter
};

// Runs `sample` through the pipeline under `settings`, a configuration made for the purpose (its hooks are
// replaced and its derived state built here; it is never loaded from or saved to a store). The data source
// is id 1 named "Sample", client 0. `texts` and `operator_texts` are the instance's message texts, in its
// language.
SampleRun RunSample(TDataSourceCfg& settings, std::string_view sample, const TTextResources& texts,
                    const TOperatorTexts& operator_texts);

// The name of the data type a value of variant type `type` is delivered as; "" for empty and null.
std::string DeliveredTypeName(const OleVariant& value);

}  // namespace quendra
