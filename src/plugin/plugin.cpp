/*
 * Implements the per-instance base of a module. Construction records the library's version, file
 * name and folder, and makes a translator from a registered factory. Language state sits under one
 * recursive lock, so ApplyLanguage can run inside ChangeLanguage. Dialog placement centres a form
 * on the owner window and compares it with the last saved bounds.
 */
#include "plugin/plugin.h"

#include <cstdio>
#include <filesystem>

#include "platform/clock.h"

namespace quendra {

namespace {

std::atomic<TranslatorFactory> g_translator_factory{nullptr};

std::string FormatVersion(const std::array<uint16_t, 4>& v) {
  // {4, 2, 1, 310} gives "4.2.1 build 310".
  return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + " build " +
         std::to_string(v[3]);
}

}  // namespace

void RegisterTranslatorFactory(TranslatorFactory factory) {
  g_translator_factory.store(factory);
}

TzelPlugin::TzelPlugin(PPluginCallRec) {
  // The library file does not change while loaded: read its version once.
  static const std::string version_text = [] {
    try {
      return FormatVersion(platform::own_file_version());
    } catch (...) {
      // A failure to read the version leaves the text empty rather than failing construction.
      return std::string();
    }
  }();
  version_text_ = version_text;
  const std::string path = platform::own_module_path();
  const auto slash = path.find_last_of("\\/");
  // With "C:\mods\reader.dll" the file name is "reader.dll" and the folder is "C:\mods\"; a path
  // without a separator gives an empty folder.
  module_file_name_ = slash == std::string::npos ? path : path.substr(slash + 1);
  // The module folder always ends in a backslash, as the settings and dialog code expect on every platform.
  module_dir_ = slash == std::string::npos ? std::string() : path.substr(0, slash) + "\\";

  if (TranslatorFactory factory = g_translator_factory.load()) {
    // The language file is the library path with its extension replaced, here
    // "C:\mods\reader.lng".
    std::string language_file = std::filesystem::path(path).replace_extension(".lng").string();
    translator_ = factory(language_file);
    // An empty file language replaces the default "EN", and then ApplyLanguage and ChangeLanguage
    // do nothing.
    if (translator_ && translator_->HasLanguageFile()) language_ = translator_->ReadFileLanguage();
  }
}

TzelPlugin::~TzelPlugin() {
  parser_items_text_.clear();
  parser_items_.Clear();
}

void TzelPlugin::AfterConstruction() {
  if (translator_ && translator_->HasLanguageFile()) ApplyLanguage();
}

TModuleTypes TzelPlugin::ModuleStateSet() const {
  uint8_t bits = 0;
  for (int t = 0; t < kModuleTypeCount; ++t)
    if (module_state_[t].load()) bits |= static_cast<uint8_t>(1u << t);
  return TModuleTypes::from_bits(bits);
}

// ---- language ----

std::string TzelPlugin::Language() const {
  std::lock_guard lock(language_mutex_);
  return language_;
}

bool TzelPlugin::LanguageApplied() const {
  std::lock_guard lock(language_mutex_);
  return language_applied_;
}

std::string TzelPlugin::LanguageOrNone() {
  std::lock_guard lock(language_mutex_);
  if (language_.empty()) language_ = "NONE";
  return language_;
}

void TzelPlugin::SetLanguage(std::string code) {
  std::lock_guard lock(language_mutex_);
  language_ = std::move(code);
}

void TzelPlugin::UseTranslator(std::unique_ptr<PluginTranslator> translator) {
  std::lock_guard lock(language_mutex_);
  translator_ = std::move(translator);
}

void TzelPlugin::TranslateComponentTexts() {
  std::lock_guard lock(language_mutex_);
  if (language_.empty()) language_ = "NONE";
  if (translator_) translator_->TranslateModule(*this, language_, "EN");
}

void TzelPlugin::ApplyLanguage() {
  std::lock_guard lock(language_mutex_);
  if (language_applied_ || language_.empty()) return;
  // MarkApplied sets the flag when ApplyLanguage leaves, even by an exception, so a language is
  // translated at most once until ChangeLanguage clears the flag.
  struct MarkApplied {
    bool& flag;
    ~MarkApplied() { flag = true; }
  } mark{language_applied_};
  TranslateComponentTexts();
}

void TzelPlugin::ChangeLanguage(const std::string& code) {
  {
    std::lock_guard lock(language_mutex_);
    // An empty or unchanged code is ignored, as is any change while no language is set.
    if (code.empty() || language_.empty() || code == language_) return;
    language_ = code;
    language_applied_ = false;
    ApplyLanguage();
  }
  try {
    // The handler runs after the language lock is released; anything it throws is swallowed.
    if (OnChangeLanguage) OnChangeLanguage(*this);
  } catch (...) {
  }
}

// ---- dialog placement ----

bool TzelPlugin::CenterOnOwner(platform::WindowRect& form) const {
  platform::WindowRect owner;
  const platform::WindowHandle owner_form = owner_form_.load();
  if (!owner_form || !platform::get_window_rect(owner_form, owner)) return false;
  const int32_t width = form.right - form.left, height = form.bottom - form.top;
  // An 800x600 owner at (100,100) and a 400x300 form give left 300 and top 250; the form's size is
  // kept.
  form.left = owner.left + ((owner.right - owner.left) - width) / 2;
  form.top = owner.top + ((owner.bottom - owner.top) - height) / 2;
  form.right = form.left + width;
  form.bottom = form.top + height;
  return true;
}

void TzelPlugin::SaveDialogBounds(const platform::WindowRect& form) {
  std::lock_guard lock(placement_mutex_);
  dialog_bounds_ = form;
}

bool TzelPlugin::DialogBoundsChanged(const platform::WindowRect& form) const {
  platform::WindowRect b;
  {
    std::lock_guard lock(placement_mutex_);
    b = dialog_bounds_;
  }
  // All-zero bounds mean none were saved.
  if (!owner_form_.load() || (b.left == 0 && b.top == 0 && b.right == 0 && b.bottom == 0)) return false;
  return form.left != b.left || form.top != b.top || form.right != b.right || form.bottom != b.bottom;
}

}  // namespace quendra
