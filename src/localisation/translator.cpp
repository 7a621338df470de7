/*
 * Translates a component, and the components it owns, in place from translations loaded from
 * LanguageFile for a base and a target language. TranslateWith loads the file when the language
 * pair changes or after a release. It runs one pass under lock_ and then arms a timer, so the next
 * pass after kReleaseIntervalMs drops the translations first. A pass walks owned components, sets
 * reading direction and font charset, and translates the properties named in ComponentProperties,
 * including string lists and nested items. It honours skip tags and names. Depending on the save
 * mode, untranslated or unused texts are collected, and the destructor writes them to a file
 * beside the language file.
 */
#include "localisation/translator.h"

#include <vector>

#include "base/ascii_text.h"
#include "component/control.h"
#include "component/property_binding.h"
#include "localisation/custom_translators.h"
#include "platform/clock.h"
#include "platform/file_io.h"

namespace quendra {

namespace {

// A child with this tag, or a windowed control with this HelpContext, is skipped together with
// everything it owns.
constexpr int kTagSkipAll = 9999;
// The component itself is not translated, but what it owns still is.
constexpr int kTagSkipSelf = 9998;
// Neither the component itself nor its list items are translated, though what it owns is still
// walked.
constexpr int kTagOwnerTranslates = 9997;
// Tags 10000 to 10015 carry skip bits: tag 10005 gives bits 5, which skips hint and items.
constexpr int kTagSkipFirst = 10000;
constexpr int kTagSkipLast = 10015;
// An object property leading back into its owner must not walk forever.
constexpr int kMaxItemDepth = 8;
// File mode new tries this many numbered names before it gives up.
constexpr int kMaxNumberedNames = 1000;

bool IsComboBox(const TPersistent& object) {
  const TClassInfo& info = object.ClassInfo();
  return info.InheritsFrom("TCustomComboBox") || info.InheritsFrom("TComboBox");
}

// Lists whose items are fixed choices of the interface: drop-down lists and radio groups. A list box holds
// data and keeps its lines.
bool HasInterfaceItems(const TPersistent& object) {
  const TClassInfo& info = object.ClassInfo();
  return IsComboBox(object) || info.InheritsFrom("TCustomRadioGroup") || info.InheritsFrom("TRadioGroup");
}

// Controls whose "Text" is what the user typed or chose: never translated. Setting a combo box's text would
// also move its selection.
bool TextIsUserInput(const TPersistent& object) {
  const TClassInfo& info = object.ClassInfo();
  for (std::string_view name : {"TCustomEdit", "TEdit", "TSpinEdit", "TCustomMemo", "TMemo"})
    if (info.InheritsFrom(name)) return true;
  return IsComboBox(object);
}

// Bits 1 hint, 2 caption, 4 items, 8 strings of a tag in 10000..10015.
unsigned SkipBitsOf(const TComponent& component) {
  const int tag = component.Tag();
  return tag >= kTagSkipFirst && tag <= kTagSkipLast ? static_cast<unsigned>(tag - kTagSkipFirst) : 0u;
}

bool SkippedByTag(std::string_view property, unsigned bits) {
  // Property names compare without ASCII case, so "Caption" and "CAPTION" both fall under bit 2.
  return ((bits & 1u) && SameTextAscii(property, "hint")) ||
         ((bits & 2u) && SameTextAscii(property, "caption")) ||
         ((bits & 4u) && SameTextAscii(property, "items")) ||
         ((bits & 8u) && SameTextAscii(property, "strings"));
}

// Only texts with an ASCII letter or a byte from 128 up are collected, so "--" or "12:00" is not.
bool WorthCollecting(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || byte >= 128) return true;
  }
  return false;
}

// "[TForm]Options -> [TButton]btnOK": the owners from the outermost down to the component.
std::string ComponentPath(const TComponent* component) {
  std::vector<const TComponent*> chain;
  // A null component gives an empty path.
  for (; component != nullptr; component = component->Owner()) chain.push_back(component);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += " -> ";
    path += "[" + (*it)->ClassName() + "]" + (*it)->Name();
  }
  return path;
}

std::optional<std::int64_t> CurrentItemIndex(TPersistent& object) {
  const PropertyInfo* info = object.FindProperty("ItemIndex");
  // Only an integer ItemIndex is read; a missing one, or any failure while reading it, gives none.
  if (info == nullptr || info->Kind != PropertyKind::Integer) return std::nullopt;
  try {
    return ValueToInteger(info->Get(object));
  } catch (...) {
    return std::nullopt;
  }
}

void RestoreItemIndex(TPersistent& object, std::optional<std::int64_t> index) {
  // Nothing is written when no index was saved or the index did not change; a failure to write is
  // ignored.
  if (!index || CurrentItemIndex(object) == index) return;
  try {
    object.SetOrdProp("ItemIndex", *index);
  } catch (...) {
  }
}

// "quendra.lng.new" -> "quendra.lng.1.new": the number goes before the last extension.
std::string NumberedName(const std::string& name, int number) {
  // A dot before the last slash is not an extension: "dir.x\lang" gives "dir.x\lang.1".
  const std::size_t dot = name.find_last_of('.');
  const std::size_t slash = name.find_last_of("\\/");
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::size_t at = has_extension ? dot : name.size();
  return name.substr(0, at) + "." + std::to_string(number) + name.substr(at);
}

}  // namespace

const TClassInfo& TWtransl::StaticClass() {
  // TComponent's class info is given as the parent, and the two fields can be reached by name.
  static const TClassInfo info{"TWtransl",
                               &TComponent::StaticClass(),
                               {
                                   binding::Field("ComponentProperties", &TWtransl::ComponentProperties),
                                   binding::Field("LanguageFile", &TWtransl::LanguageFile),
                               }};
  return info;
}

TWtransl::TWtransl() = default;

TWtransl::~TWtransl() {
  try {
    // Collected texts are written only here, so collection lasts for the object's whole life.
    WriteCollectedTexts();
  } catch (...) {
    // Collected texts are a help for translators; losing them must not break the module's destruction.
  }
}

TWtransl::FileState TWtransl::State() {
  // The state is returned as a copy taken under the lock.
  std::lock_guard lock(lock_);
  return state_;
}

std::string TWtransl::ReadFileLanguage() const {
  return ReadDefaultLanguage(LanguageFile);
}

void TWtransl::ReleaseTranslations() {
  // This is also called from ReleaseIfDue while lock_ is held, and the pass calls methods that
  // lock it again. So lock_ must let the same thread lock it again.
  std::lock_guard lock(lock_);
  translations_.Clear();
  // With loaded_ false, the next pass reloads the file even for the same language pair.
  loaded_ = false;
  loaded_key_.clear();
  state_.Count = 0;
  release_armed_ = false;
}

void TWtransl::ReleaseIfDue() {
  // Release happens only when a pass starts, never on a timer of its own.
  if (release_armed_ && platform::tick_count() - armed_at_ >= kReleaseIntervalMs) ReleaseTranslations();
}

int TWtransl::LoadLanguageFile(const std::string& base, const std::string& target) {
  // -1 means no file: no name, not present, unreadable, or nothing read. 0 means a file without
  // blocks.
  if (LanguageFile.empty() || !platform::file_exists(LanguageFile)) return -1;
  std::optional<std::string> text;
  try {
    text = platform::read_whole_file(LanguageFile);
  } catch (...) {
    return -1;
  }
  if (!text) return -1;
  ParsedLanguageFile file = ParseLanguageFile(*text, base, target);
  // Old translations are cleared only after the new text was read.
  translations_.Clear();
  state_.Encoding = file.Encoding;
  state_.Direction = file.Direction;
  state_.Charset = file.Charset;
  // The thread's locale is not changed: conversions on other threads must not see another decimal
  // separator halfway through. The number is kept for whoever needs it.
  state_.Locale = file.Locale;
  // Save and file modes change only when the file names them; otherwise the earlier setting stays.
  if (file.Save) state_.Save = *file.Save;
  if (file.File) state_.File = *file.File;
  for (const LanguageFileBlock& block : file.Blocks) {
    translations_.Add(block.Source, block.Translation);
    // In Unused mode every source is a candidate, and WriteCollectedTexts later drops the ones a
    // lookup met.
    if (state_.Save == SaveMode::Unused) collected_.insert(block.Source);
  }
  return static_cast<int>(file.Blocks.size());
}

bool TWtransl::TranslateWith(std::string_view language, std::optional<std::string_view> base,
                             const std::function<void()>& pass) {
  std::lock_guard lock(lock_);
  language_ = std::string(language);
  // Without a base given, the BaseLanguage property is used.
  base_ = std::string(base.value_or(BaseLanguage));
  ReleaseIfDue();
  // The release stays disarmed for the length of the pass; ArmOnExit arms it again at the end,
  // also when the pass throws.
  release_armed_ = false;
  // A separator keeps "EN"+"DE" apart from "END"+"E".
  const std::string key = base_ + '\n' + language_;
  if (!loaded_ || key != loaded_key_) {
    // loaded_ is set before loading, so a failed load is not retried for the same pair until a
    // release.
    loaded_ = true;
    loaded_key_ = key;
    state_.Count = LoadLanguageFile(base_, language_);
  }
  // Without translations and without a save mode there is nothing to do, so the pass is not run
  // and false is returned.
  if (state_.Save == SaveMode::None && state_.Count <= 0) return false;
  struct ArmOnExit {
    TWtransl& self;
    ~ArmOnExit() {
      self.release_armed_ = true;
      self.armed_at_ = platform::tick_count();
    }
  } arm{*this};
  pass();
  return true;
}

bool TWtransl::TranslateComponent(std::string_view language, TComponent& component,
                                  std::optional<std::string_view> base) {
  return TranslateWith(language, base, [this, &component] {
    // The top component's tag is checked only for kTagSkipSelf; its owned components go through
    // WalkOwned's checks.
    if (component.Tag() != kTagSkipSelf) TranslateOne(component);
    WalkOwned(component);
  });
}

bool TWtransl::TranslateComponent(std::string_view language, std::string& text,
                                  std::optional<std::string_view> base) {
  // TranslateText locks lock_ again inside the pass.
  return TranslateWith(language, base, [this, &text] { text = TranslateText(text); });
}

std::string TWtransl::TranslateText(std::string_view text) {
  std::lock_guard lock(lock_);
  const TextLookup found = LookupAndCollect(text, {});
  // An unmatched text comes back unchanged.
  return found.Found ? found.Translation : std::string(text);
}

TextLookup TWtransl::LookupAndCollect(std::string_view text, std::string_view property_name) {
  TextLookup found = translations_.Lookup(text, state_.Encoding);
  switch (state_.Save) {
    case SaveMode::Untranslated:
      // The escaped form is stored, so control characters appear as "%XX" in the written file.
      if (!found.Found && WorthCollecting(found.Escaped)) collected_.insert(found.Escaped);
      break;
    case SaveMode::UntranslatedWithPath:
      if (!found.Found && WorthCollecting(found.Escaped)) {
        const std::string path = ComponentPath(current_);
        // Example: "[TForm]Options -> [TButton]btnOK.Caption=OK"; without a current component only
        // the text is stored.
        collected_.insert(path.empty() ? found.Escaped
                                       : path + "." + std::string(property_name) + "=" + found.Escaped);
      }
      break;
    case SaveMode::Unused:
      // Kept apart from the sources, which a later reload of the file adds again.
      if (found.Found) used_sources_.insert(found.Source);
      // The escaped looked-up text is recorded too, so a collected source equal to a text met here
      // is not written either.
      used_sources_.insert(found.Escaped);
      break;
    case SaveMode::None:
    case SaveMode::All:
      break;
  }
  return found;
}

void TWtransl::TranslateProperty(TPersistent& object, const PropertyInfo& info) {
  if (info.Kind == PropertyKind::Text) {
    if (!info.Writable()) return;
    const std::string value = ValueToText(info.Get(object));
    const TextLookup found = LookupAndCollect(value, info.Name);
    // The property is written only when its translation differs.
    if (found.Found && found.Translation != value) info.Set(object, found.Translation);
    return;
  }
  if (info.Kind != PropertyKind::Object || !info.Object) return;
  TPersistent* value = info.Object(object);
  if (value == nullptr) return;
  // Each line of a string list is looked up and replaced on its own.
  if (auto* list = dynamic_cast<TStringList*>(value)) {
    for (std::size_t i = 0; i < list->Count(); ++i) {
      const TextLookup found = LookupAndCollect((*list)[i], info.Name);
      if (found.Found && found.Translation != (*list)[i]) (*list)[i] = found.Translation;
    }
    return;
  }
  // A component met as a property value is someone else's: its owner's walk translates it.
  if (dynamic_cast<TComponent*>(value) != nullptr) return;
  // Only entries registered without a property name are found here, and such a handler replaces
  // the generic walk of the value's properties.
  if (const CustomTranslator custom = FindCustomTranslator(*value, false)) {
    custom(*this, *value);
    return;
  }
  // Any other object has its named properties translated through TranslateItem, within that
  // method's depth limit.
  TranslateItem(*value);
}

void TWtransl::TranslateProperties(TPersistent& object, unsigned skip_bits) {
  // For edits, spin edits, memos and combo boxes the "text" property is skipped whatever
  // ComponentProperties lists.
  const bool skip_text = TextIsUserInput(object);
  // Only properties named in ComponentProperties are tried, in the order they are listed there.
  for (const std::string& name : ComponentProperties.Lines()) {
    if (SkippedByTag(name, skip_bits) || (skip_text && SameTextAscii(name, "text"))) continue;
    const PropertyInfo* info = object.FindProperty(name);
    if (info == nullptr) continue;
    try {
      TranslateProperty(object, *info);
    } catch (...) {
      // One property that cannot be translated keeps its text; the others are still tried.
    }
  }
  // After the named properties, an entry registered with a property name for the object's class
  // may translate more; its failure is ignored.
  if (const CustomTranslator custom = FindCustomTranslator(object, true)) {
    try {
      custom(*this, object);
    } catch (...) {
    }
  }
}

void TWtransl::TranslateItem(TPersistent& item) {
  std::lock_guard lock(lock_);
  // Depth grows through TranslateItem -> TranslateProperty -> TranslateItem; at 8 levels deep the
  // item is left as it is.
  if (item_depth_ >= kMaxItemDepth) return;
  ++item_depth_;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{item_depth_};
  // Nested items take no skip bits from any tag.
  TranslateProperties(item, 0);
}

void TWtransl::ApplyDirectionAndFonts(TPersistent& object) {
  // BiDiMode is set to the enum's numeric value, and only when the file gave a direction.
  if (state_.Direction != ReadingDirection::None) {
    if (const PropertyInfo* info = object.FindProperty("BiDiMode"); info != nullptr && info->Writable()) {
      try {
        info->Set(object, static_cast<std::int64_t>(state_.Direction));
      } catch (...) {
      }
    }
  }
  for (std::string_view name : {"FocusFont", "Font"}) {
    const PropertyInfo* info = object.FindProperty(name);
    if (info == nullptr || info->Kind != PropertyKind::Object || !info->Object) continue;
    TPersistent* font = info->Object(object);
    // Fonts of class TUniFont are left alone, and so is a font already using the symbol charset.
    if (font == nullptr || font->ClassInfo().InheritsFrom("TUniFont")) continue;
    try {
      // Any failure reading or writing the charset leaves the font as it is.
      if (font->GetOrdProp("Charset") != kSymbolCharset) font->SetOrdProp("Charset", state_.Charset);
    } catch (...) {
    }
  }
}

void TWtransl::TranslateOne(TComponent& component) {
  const TComponent* outer = current_;
  // current_ names the component for path collection; the outer one is put back afterwards, which
  // keeps nested calls right.
  current_ = &component;
  ApplyDirectionAndFonts(component);
  // For drop-down lists and radio groups the selected index is saved and restored, so translating
  // their properties leaves the selection where it was.
  const std::optional<std::int64_t> index =
      HasInterfaceItems(component) ? CurrentItemIndex(component) : std::nullopt;
  TranslateProperties(component, SkipBitsOf(component));
  RestoreItemIndex(component, index);
  current_ = outer;
}

void TWtransl::TranslateListItems(TComponent& list) {
  // Bit 4 of the tag leaves the items untranslated.
  if (SkipBitsOf(list) & 4u) return;
  const PropertyInfo* info = list.FindProperty("Items");
  if (info == nullptr) return;
  const TComponent* outer = current_;
  current_ = &list;
  const std::optional<std::int64_t> index = CurrentItemIndex(list);
  try {
    TranslateProperty(list, *info);
  } catch (...) {
  }
  RestoreItemIndex(list, index);
  current_ = outer;
}

void TWtransl::WalkOwned(TComponent& owner) {
  // Children are visited in their ownership order, each with everything it owns before the next.
  for (std::size_t i = 0; i < owner.ComponentCount(); ++i) {
    TComponent& child = owner.Components(i);
    const int tag = child.Tag();
    const auto* windowed = dynamic_cast<const TWinControl*>(&child);
    // Skipped along with everything it owns: tag 9999, a name starting with "__", or a windowed
    // control whose HelpContext is -1 or 9999.
    if (tag == kTagSkipAll || child.Name().starts_with("__") ||
        (windowed != nullptr && (windowed->HelpContext == -1 || windowed->HelpContext == kTagSkipAll)))
      continue;
    if (tag != kTagSkipSelf && tag != kTagOwnerTranslates) TranslateOne(child);
    // A name with one leading "_" is translated itself, but neither its owned components nor its
    // list items are.
    if (child.Name().starts_with("_")) continue;
    WalkOwned(child);
    // List items are translated after the owned components, with the selection kept;
    // kTagOwnerTranslates leaves them out.
    if (tag != kTagOwnerTranslates && HasInterfaceItems(child)) TranslateListItems(child);
  }
}

void TWtransl::WriteCollectedTexts() {
  std::lock_guard lock(lock_);
  std::vector<std::string> texts;
  for (const std::string& text : collected_) {
    if (text.empty()) continue;
    // In Unused mode a source met in a lookup is not written.
    if (state_.Save == SaveMode::Unused && used_sources_.contains(text)) continue;
    texts.push_back(text);
  }
  // Nothing is written without texts or without a language file name.
  if (texts.empty() || LanguageFile.empty()) return;

  const std::string first_name = LanguageFile + (state_.Save == SaveMode::Unused ? ".unused" : ".new");
  std::string name = first_name;
  if (state_.File == FileMode::New) {
    // Example: when "quendra.lng.new" exists, "quendra.lng.1.new", "quendra.lng.2.new" and so on
    // are tried. When all of .1 to .1000 are taken too, nothing is written.
    for (int number = 1; platform::file_exists(name); ++number) {
      if (number > kMaxNumberedNames) return;
      name = NumberedName(first_name, number);
    }
  }
  std::string out;
  // Append mode adds to an existing file. A missing file, or any other mode, starts afresh with
  // the header and replaces whatever was there.
  const bool append = state_.File == FileMode::Append && platform::file_exists(name);
  if (append) {
    out = platform::read_whole_file(name).value_or(std::string());
  } else {
    // A file made afresh always starts with its languages, also when it replaces an older one.
    out += "[Languages]\r\n";
    out += "$" + base_ + " = #1\r\n";
    out += "$" + language_ + " = #2 (Default)\r\n";
    // The "Default" line is what ReadDefaultLanguage reads back from the [Languages] section.
    out += "Default = " + language_ + "\r\n";
    out += "\r\n";
  }
  for (const std::string& text : texts) {
    // Each text becomes a block in the parser's format with an empty translation line;
    // ParseLanguageFile ignores such a block until a translator fills it in.
    out += base_ + ":>" + text + "\r\n";
    out += language_ + ":>\r\n";
    out += "\r\n";
  }
  out += "\r\n";
  platform::write_file_atomically(name, out);
}

}  // namespace quendra
