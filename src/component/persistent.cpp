/*
 * Implements the run-time property table: conversions between the PropertyValue alternatives,
 * lookup of published properties along a class's parent chain, and the typed accessors of
 * TPersistent. Each TPersistent accessor resolves the name through ClassInfo().Find into a
 * PropertyRef, which calls the PropertyInfo's Get, Set or Object function on the instance. An
 * unknown name, a missing accessor or a kind mismatch throws EPropertyError. The conversion
 * helpers let a value of one alternative be read as another, parsing text with ParseInteger and
 * ParseFloat.
 */
#include "component/persistent.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "base/ascii_text.h"
#include "component/text_numbers.h"

namespace quendra {

// Integers pass through. Doubles are rounded half away from zero by llround, so 2.5 gives 3 and
// -2.5 gives -3. Text goes through ParseInteger, so "0x10" or "$10" give 16.
std::int64_t ValueToInteger(const PropertyValue& v) {
  if (const auto* n = std::get_if<std::int64_t>(&v)) return *n;
  if (const auto* d = std::get_if<double>(&v)) {
    // Detect and prevent out-of-range conversion: a double beyond int64 is undefined behaviour to cast.
    if (!std::isfinite(*d) || std::fabs(*d) >= 9.2e18)
      throw EPropertyError("Floating value out of integer range");
    return std::llround(*d);
  }
  if (const auto* s = std::get_if<std::string>(&v)) {
    if (auto n = ParseInteger(*s)) return *n;
    throw EPropertyError("'" + *s + "' is not a valid integer value");
  }
  // An empty (monostate) value reads as 0 instead of throwing.
  return 0;
}

// Text goes through ParseFloat, which also takes a comma as decimal point, so "1,5" gives 1.5. An
// int64 beyond 2^53 converts to the nearest double, so low digits may not survive.
double ValueToFloat(const PropertyValue& v) {
  if (const auto* n = std::get_if<std::int64_t>(&v)) return static_cast<double>(*n);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* s = std::get_if<std::string>(&v)) {
    if (auto d = ParseFloat(*s)) return *d;
    throw EPropertyError("'" + *s + "' is not a valid floating point value");
  }
  return 0.0;
}

// FloatToText writes the shortest text that reads back as the same double, so 0.1 gives "0.1". An
// empty value gives an empty string.
std::string ValueToText(const PropertyValue& v) {
  if (const auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
  if (const auto* d = std::get_if<double>(&v)) return FloatToText(*d);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

TClassInfo::TClassInfo(std::string name, const TClassInfo* parent, std::vector<PropertyInfo> properties)
    : name_(std::move(name)), parent_(parent), properties_(std::move(properties)) {}

const PropertyInfo* TClassInfo::Find(std::string_view name) const {
  // Derived classes first, so a class may republish an ancestor's name with other behaviour.
  for (const TClassInfo* c = this; c != nullptr; c = c->parent_) {
    for (const PropertyInfo& p : c->properties_) {
      // The match ignores ASCII case, so "caption" finds "Caption".
      if (SameTextAscii(p.Name, name)) return &p;
    }
  }
  return nullptr;
}

// Collects the chain from this class up to the root, then walks it root first, so ancestors'
// properties come before derived ones and each class keeps its declaration order.
std::vector<const PropertyInfo*> TClassInfo::AllProperties() const {
  std::vector<const TClassInfo*> chain;
  for (const TClassInfo* c = this; c != nullptr; c = c->parent_) chain.push_back(c);
  std::vector<const PropertyInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const PropertyInfo& p : (*it)->properties_) {
      // Keeps an entry only if Find resolves its name to this very entry. When a derived class
      // republishes a name, the ancestor's entry is skipped and the name appears once, at the
      // derived class's position.
      if (Find(p.Name) == &p) out.push_back(&p);
    }
  }
  return out;
}

// The class's own name matches too, so every class inherits from itself.
bool TClassInfo::InheritsFrom(std::string_view class_name) const {
  for (const TClassInfo* c = this; c != nullptr; c = c->parent_) {
    if (SameTextAscii(c->name_, class_name)) return true;
  }
  return false;
}

const TClassInfo& TPersistent::StaticClass() {
  // The root publishes nothing and has no parent, which ends every chain walk. The function-local
  // static is built once, on the first call.
  static const TClassInfo info{"TPersistent", nullptr, {}};
  return info;
}

const PropertyInfo& TPersistent::Property(std::string_view name) const {
  const PropertyInfo* p = FindProperty(name);
  if (p == nullptr)
    throw EPropertyError("Property " + std::string(name) + " does not exist in " + ClassName());
  return *p;
}

namespace {

// Property throws for an unknown name, so a PropertyRef built here always has both Instance and
// Info set. The const_cast lets const getters share this helper with setters, because PropertyRef
// holds a non-const instance.
PropertyRef RefOf(const TPersistent& self, std::string_view name) {
  return PropertyRef{const_cast<TPersistent*>(&self), &self.Property(name)};
}

// Requires the exact kind; no conversion between kinds is tried here.
void ExpectKind(const PropertyRef& ref, PropertyKind kind) {
  if (ref.Kind() != kind) throw EPropertyError("Property " + ref.Info->Name + " is of another kind");
}

}  // namespace

PropertyValue TPersistent::GetProp(std::string_view name) const {
  return RefOf(*this, name).Get();
}
void TPersistent::SetProp(std::string_view name, const PropertyValue& value) {
  RefOf(*this, name).Set(value);
}

// Refuses any kind but Text, even though ValueToText could render an integer.
std::string TPersistent::GetStrProp(std::string_view name) const {
  const PropertyRef ref = RefOf(*this, name);
  ExpectKind(ref, PropertyKind::Text);
  return ValueToText(ref.Get());
}

void TPersistent::SetStrProp(std::string_view name, std::string_view value) {
  const PropertyRef ref = RefOf(*this, name);
  ExpectKind(ref, PropertyKind::Text);
  ref.Set(std::string(value));
}

// No kind check: any readable property converts. A Text property holding "42" gives 42, and text
// that is no number throws.
std::int64_t TPersistent::GetOrdProp(std::string_view name) const {
  return ValueToInteger(GetProp(name));
}
// The integer is handed on unchanged; converting it to the property's own form is left to its Set
// function.
void TPersistent::SetOrdProp(std::string_view name, std::int64_t value) {
  SetProp(name, value);
}
double TPersistent::GetFloatProp(std::string_view name) const {
  return ValueToFloat(GetProp(name));
}
void TPersistent::SetFloatProp(std::string_view name, double value) {
  SetProp(name, value);
}

// Booleans are Enumeration properties, and any nonzero ordinal reads as true, not only 1.
bool TPersistent::GetBoolProp(std::string_view name) const {
  const PropertyRef ref = RefOf(*this, name);
  ExpectKind(ref, PropertyKind::Enumeration);
  return ValueToInteger(ref.Get()) != 0;
}

void TPersistent::SetBoolProp(std::string_view name, bool value) {
  const PropertyRef ref = RefOf(*this, name);
  ExpectKind(ref, PropertyKind::Enumeration);
  ref.Set(std::int64_t{value ? 1 : 0});
}

std::string TPersistent::GetEnumProp(std::string_view name) const {
  return RefOf(*this, name).EnumName();
}
void TPersistent::SetEnumProp(std::string_view name, std::string_view value_name) {
  RefOf(*this, name).SetEnumName(value_name);
}

TPersistent* TPersistent::GetObjectProp(std::string_view name) {
  return RefOf(*this, name).Object();
}

// A property without a getter cannot be read, so every read path through Get throws for it.
PropertyValue PropertyRef::Get() const {
  if (!Info->Get) throw EPropertyError("Property " + Info->Name + " cannot be read");
  return Info->Get(*Instance);
}

void PropertyRef::Set(const PropertyValue& value) const {
  if (!Info->Set) throw EPropertyError("Property " + Info->Name + " is read-only");
  Info->Set(*Instance, value);
}

// Both checks are needed: the kind must be Object and the accessor must be present.
TPersistent* PropertyRef::Object() const {
  if (Info->Kind != PropertyKind::Object || !Info->Object) {
    throw EPropertyError("Property " + Info->Name + " is not an object");
  }
  return Info->Object(*Instance);
}

std::string PropertyRef::EnumName() const {
  if (Info->Kind != PropertyKind::Enumeration)
    throw EPropertyError("Property " + Info->Name + " is not an enumeration");
  const std::int64_t n = ValueToInteger(Get());
  // An ordinal outside EnumNames gives its number as text instead of throwing: 5 with the two
  // names {"False", "True"} gives "5", and -1 gives "-1".
  if (n < 0 || static_cast<std::size_t>(n) >= Info->EnumNames.size()) return std::to_string(n);
  return Info->EnumNames[static_cast<std::size_t>(n)];
}

void PropertyRef::SetEnumName(std::string_view value_name) const {
  if (Info->Kind != PropertyKind::Enumeration)
    throw EPropertyError("Property " + Info->Name + " is not an enumeration");
  // The first name that matches without regard to ASCII case wins, and its index is stored as the
  // ordinal. For example "true" against {"False", "True"} stores 1.
  for (std::size_t i = 0; i < Info->EnumNames.size(); ++i) {
    if (SameTextAscii(Info->EnumNames[i], value_name)) {
      Set(static_cast<std::int64_t>(i));
      return;
    }
  }
  throw EPropertyError("Invalid property element: " + std::string(value_name));
}

}  // namespace quendra
